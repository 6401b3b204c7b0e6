#include "UserRegisterDialog.h"

#include "ui_UserRegisterDialog.h"

UserRegisterDialog::UserRegisterDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::UserRegisterDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setFixedSize(size());
}

UserRegisterDialog::~UserRegisterDialog() = default;

void UserRegisterDialog::SetUserTypeIndex(int)
{
    // Does nothing yet.
}

void UserRegisterDialog::DisplayRoleCombox(int)
{
    // Does nothing yet.
}

void UserRegisterDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
}

void UserRegisterDialog::ShowUserRegisterHintMsg(bool)
{
    // Does nothing yet.
}

void UserRegisterDialog::QuitRegisterDialog()
{
    // Does nothing yet.
}
