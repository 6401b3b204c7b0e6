#pragma once

#include <QDialog>
#include <QString>

#include "ui_UserDeleteDialog.h"

// Yes/no confirmation of a user deletion, run with exec().
class UserDeleteDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UserDeleteDialog(QWidget* parent = nullptr);
    ~UserDeleteDialog() override;

    void SwitchLanguage(QString language);

private:
    Ui_UserDeleteDialog ui;
};
