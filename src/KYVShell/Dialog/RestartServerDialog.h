#pragma once

#include <QDialog>
#include <QString>

#include "ui_RestartServerDialog.h"

// Asks whether the caster service is to be restarted.
class RestartServerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RestartServerDialog(QWidget* parent = nullptr);
    ~RestartServerDialog() override;

    void SwitchLanguage(QString language);

signals:
    void RestartServiceSignal();

private:
    Ui_RestartServerDialog ui;
};
