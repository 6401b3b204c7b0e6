#include "UpdStationRegisterDialog.h"

UpdStationRegisterDialog::UpdStationRegisterDialog(QWidget* parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    setModal(true);
    setFixedSize(size());
}

UpdStationRegisterDialog::~UpdStationRegisterDialog() = default;

void UpdStationRegisterDialog::SwitchLanguage(QString)
{
    ui.retranslateUi(this);
}
