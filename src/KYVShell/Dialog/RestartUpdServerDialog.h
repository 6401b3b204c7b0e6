#pragma once

#include <QDialog>
#include <QString>

#include "ui_RestartUpdServerDialog.h"

// Asks whether the UPD server is to be restarted.
class RestartUpdServerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RestartUpdServerDialog(QWidget* parent = nullptr);
    ~RestartUpdServerDialog() override;


signals:
    void RestartUpdServerSignal();

private:
    Ui_RestartUpdServerDialog ui;
};
