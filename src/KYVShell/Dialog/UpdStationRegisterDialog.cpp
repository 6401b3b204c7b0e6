/*
 * Registers a new UPD station. The shared form is read into a ClientInfoRequest with one station,
 * which is sent through RegisterUpdClientInfoSignal with no client id set.
 */
#include "UpdStationRegisterDialog.h"

#include "UpdStationForm.h"
#include "ui_UpdStationRegisterDialog.h"

UpdStationRegisterDialog::UpdStationRegisterDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::UpdStationRegisterDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(tr("AddUpdClientInfo"));
    setFixedSize(size());
    AddStationComboItems(UpdStationFields::Of(*ui), "UpdStationRegisterDialog");
    connect(ui->m_quitPushButton, SIGNAL(clicked()), this, SLOT(close()));
    connect(ui->m_registerButton, SIGNAL(clicked()), this, SLOT(RegisterUpdClientInfoSlot()));
}

UpdStationRegisterDialog::~UpdStationRegisterDialog() = default;

void UpdStationRegisterDialog::SwitchLanguage(QString)
{
    // retranslateUi leaves the edits and the combo items as they are.
    ui->retranslateUi(this);
    // Set again after retranslateUi so that the title is this class's translation, as the
    // constructor set it.
    setWindowTitle(tr("AddUpdClientInfo"));
}

void UpdStationRegisterDialog::RegisterUpdClientInfoSlot()
{
    UpdClientInfoMsg::ClientInfoRequest request;
    // A failed check has already shown its warning; nothing is sent, and the form keeps what was
    // typed.
    if (!ReadStationForm(UpdStationFields::Of(*ui), this, "UpdStationRegisterDialog", request.add_client_info()))
        return;
    emit RegisterUpdClientInfoSignal(request);
}
