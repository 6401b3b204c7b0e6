#include "UpdStationModifyDialog.h"

UpdStationModifyDialog::UpdStationModifyDialog(QWidget* parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    setModal(true);
    setFixedSize(size());
}

UpdStationModifyDialog::~UpdStationModifyDialog() = default;

void UpdStationModifyDialog::SetUpdClientInfo(const UpdClientInfoMsg::ClientInfo&)
{
    // Filled by the dialog issue.
}
