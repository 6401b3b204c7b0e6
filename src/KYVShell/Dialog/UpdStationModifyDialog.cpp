/*
 * Edits one UPD station. SetUpdClientInfo remembers the station's id and fills the shared form.
 * The Modify button then reads the form into a ClientInfoRequest with one station and sends it
 * through ModifyUpdClientInfoSignal.
 */
#include "UpdStationModifyDialog.h"

#include "UpdStationForm.h"
#include "ui_UpdStationModifyDialog.h"

UpdStationModifyDialog::UpdStationModifyDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::UpdStationModifyDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(tr("ModifyUpdClientInfo"));
    setFixedSize(size());
    AddStationComboItems(UpdStationFields::Of(*ui), "UpdStationModifyDialog");
    connect(ui->m_ModifyButton, SIGNAL(clicked()), this, SLOT(ModifyClientInfoRequest()));
    connect(ui->m_quitPushButton, SIGNAL(clicked()), this, SLOT(close()));
}

UpdStationModifyDialog::~UpdStationModifyDialog() = default;

void UpdStationModifyDialog::SetUpdClientInfo(const UpdClientInfoMsg::ClientInfo& info)
{
    m_ClientId = info.client_id();
    FillStationForm(UpdStationFields::Of(*ui), info);
}

void UpdStationModifyDialog::ModifyClientInfoRequest()
{
    UpdClientInfoMsg::ClientInfoRequest request;
    UpdClientInfoMsg::ClientInfo* info = request.add_client_info();
    // When a check fails, the request is dropped together with its empty entry, and the dialog
    // stays open.
    if (!ReadStationForm(UpdStationFields::Of(*ui), this, "UpdStationModifyDialog", info))
        return;
    // The form has no id field, so the id comes from the last call to SetUpdClientInfo.
    info->set_client_id(m_ClientId);
    emit ModifyUpdClientInfoSignal(request);
}
