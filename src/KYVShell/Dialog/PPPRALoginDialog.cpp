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
    // Does nothing yet.
}

void PPPRALoginDialog::SetIp(QString)
{
    // Does nothing yet.
}

void PPPRALoginDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
}
