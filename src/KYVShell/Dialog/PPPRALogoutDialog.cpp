#include "PPPRALogoutDialog.h"

#include "ui_PPPRALogoutDialog.h"

PPPRALogoutDialog::PPPRALogoutDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::PPPRALogoutDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setFixedSize(size());
}

PPPRALogoutDialog::~PPPRALogoutDialog() = default;

void PPPRALogoutDialog::SetConfirmButtonEnabled(bool)
{
    // Does nothing yet.
}

void PPPRALogoutDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
}
