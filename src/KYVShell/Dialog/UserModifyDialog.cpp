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
    // Does nothing yet.
}

void UserModifyDialog::ResetUserInfoTable(bool)
{
    // Does nothing yet.
}

void UserModifyDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
}
