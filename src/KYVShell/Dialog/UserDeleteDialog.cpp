#include "UserDeleteDialog.h"

UserDeleteDialog::UserDeleteDialog(QWidget* parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    setModal(true);
    setFixedSize(size());
}

UserDeleteDialog::~UserDeleteDialog() = default;

void UserDeleteDialog::SwitchLanguage(QString)
{
    ui.retranslateUi(this);
}
