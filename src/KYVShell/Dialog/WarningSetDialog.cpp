#include "WarningSetDialog.h"

#include "ui_WarningSetDialog.h"

WarningSetDialog::WarningSetDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::WarningSetDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setFixedSize(size());
}

WarningSetDialog::~WarningSetDialog() = default;

void WarningSetDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
}

void WarningSetDialog::SetWarningConfigInfoSlot(ServiceOpMsg::WarningConfigInfo)
{
    // Does nothing yet.
}

void WarningSetDialog::ShowWarningSetHintMsg(QString)
{
    // Does nothing yet.
}
