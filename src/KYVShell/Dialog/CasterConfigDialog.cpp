#include "CasterConfigDialog.h"

#include "ui_CasterConfigDialog.h"

CasterConfigDialog::CasterConfigDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CasterConfigDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setFixedSize(size());
}

CasterConfigDialog::~CasterConfigDialog() = default;

void CasterConfigDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
}

void CasterConfigDialog::SetConfigServiceInfoSlot(ServiceOpMsg::ConfigServiceInfo)
{
    // Does nothing yet.
}

void CasterConfigDialog::ShowConfigServiceHintMsg(QString)
{
    // Does nothing yet.
}
