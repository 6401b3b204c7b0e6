#include "UpdStationModifyDialog.h"

#include "ui_UpdStationModifyDialog.h"

UpdStationModifyDialog::UpdStationModifyDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::UpdStationModifyDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setFixedSize(size());
}

UpdStationModifyDialog::~UpdStationModifyDialog() = default;

void UpdStationModifyDialog::SetUpdClientInfo(const UpdClientInfoMsg::ClientInfo&)
{
    // Does nothing yet.
}
