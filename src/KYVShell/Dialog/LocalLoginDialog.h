#pragma once

#include <QDialog>
#include <QString>

#include "ui_LocalLoginDialog.h"

// Local login; built at start-up, never shown in this build.
class LocalLoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LocalLoginDialog(QWidget* parent = nullptr);
    ~LocalLoginDialog() override;

    void SwitchLanguage();

private:
    Ui_LocalLoginDialog ui;
};
