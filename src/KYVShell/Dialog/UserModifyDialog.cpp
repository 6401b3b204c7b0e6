#include "UserModifyDialog.h"

#include "ui_UserModifyDialog.h"

UserModifyDialog::UserModifyDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::UserModifyDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setFixedSize(size());
}

UserModifyDialog::~UserModifyDialog() = default;

void UserModifyDialog::SetUserInfo(const UserOpMsg::UserInfo&)
{
    // Filled by the dialog issue.
}

void UserModifyDialog::ResetUserInfoTable(bool)
{
    // Filled by the dialog issue.
}

void UserModifyDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
}
