#include "UserDeleteDialog.h"

#include "ui_UserDeleteDialog.h"

UserDeleteDialog::UserDeleteDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::UserDeleteDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setFixedSize(size());
}

UserDeleteDialog::~UserDeleteDialog() = default;

void UserDeleteDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
}
