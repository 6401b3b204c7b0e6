#include "PPPRALogoutDialog.h"

PPPRALogoutDialog::PPPRALogoutDialog(QWidget* parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    setModal(true);
    setFixedSize(size());
}

PPPRALogoutDialog::~PPPRALogoutDialog() = default;

void PPPRALogoutDialog::SetConfirmButtonEnabled(bool)
{
    // Filled by the dialog issue.
}

void PPPRALogoutDialog::SwitchLanguage(QString)
{
    ui.retranslateUi(this);
}
