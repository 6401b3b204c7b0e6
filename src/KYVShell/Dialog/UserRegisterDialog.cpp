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
    // Filled by the dialog issue.
}

void UserRegisterDialog::DisplayRoleCombox(int)
{
    // Filled by the dialog issue.
}

void UserRegisterDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
}

void UserRegisterDialog::ShowUserRegisterHintMsg(bool)
{
    // Filled by the dialog issue.
}

void UserRegisterDialog::QuitRegisterDialog()
{
    // Filled by the dialog issue.
}
