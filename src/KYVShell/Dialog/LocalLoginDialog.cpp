#include "LocalLoginDialog.h"

LocalLoginDialog::LocalLoginDialog(QWidget* parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    setModal(true);
    setFixedSize(size());
}

LocalLoginDialog::~LocalLoginDialog() = default;

void LocalLoginDialog::SwitchLanguage()
{
    ui.retranslateUi(this);
}
