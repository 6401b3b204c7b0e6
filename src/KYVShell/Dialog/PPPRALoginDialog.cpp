#include "PPPRALoginDialog.h"

#include "ui_PPPRALoginDialog.h"

PPPRALoginDialog::PPPRALoginDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::PPPRALoginDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setFixedSize(size());
}

PPPRALoginDialog::~PPPRALoginDialog() = default;

void PPPRALoginDialog::SetPort(int)
{
    // Filled by the dialog issue.
}

void PPPRALoginDialog::SetIp(QString)
{
    // Filled by the dialog issue.
}

void PPPRALoginDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
}
