#include "UpdStationRegisterDialog.h"

#include "ui_UpdStationRegisterDialog.h"

UpdStationRegisterDialog::UpdStationRegisterDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::UpdStationRegisterDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setFixedSize(size());
}

UpdStationRegisterDialog::~UpdStationRegisterDialog() = default;

void UpdStationRegisterDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
}
