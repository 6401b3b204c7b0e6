#pragma once

#include <QDialog>
#include <QString>

#include "ui_PPPRALogoutDialog.h"

// Confirms a PPP-RA logout.
class PPPRALogoutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PPPRALogoutDialog(QWidget* parent = nullptr);
    ~PPPRALogoutDialog() override;

    void SetConfirmButtonEnabled(bool enabled);
    void SwitchLanguage(QString language);

signals:
    void EmitPPPRALogOutSignal();

private:
    Ui_PPPRALogoutDialog ui;
};
