#include "UserModifyDialog.h"

UserModifyDialog::UserModifyDialog(QWidget* parent)
    : QDialog(parent)
{
    ui.setupUi(this);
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
    ui.retranslateUi(this);
}
