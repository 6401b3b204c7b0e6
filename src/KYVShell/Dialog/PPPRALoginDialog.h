#pragma once

#include <QDialog>
#include <QString>

#include "ui_PPPRALoginDialog.h"

// Collects the PPP-RA service's login values.
class PPPRALoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PPPRALoginDialog(QWidget* parent = nullptr);
    ~PPPRALoginDialog() override;

    void SetPort(int port);
    void SetIp(QString ip);
    void SwitchLanguage(QString language);

signals:
    void EmitPPPRALoginSignal(QString ip, int port, QString user, QString password);

private:
    Ui_PPPRALoginDialog ui;
};
