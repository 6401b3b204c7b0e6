#include "UPDAlgorithmConfigDialog.h"

#include "ui_UPDAlgorithmConfigDialog.h"

UPDAlgorithmConfigDialog::UPDAlgorithmConfigDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::UPDAlgorithmConfigDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setFixedSize(size());
}

UPDAlgorithmConfigDialog::~UPDAlgorithmConfigDialog() = default;

void UPDAlgorithmConfigDialog::SetUpdCalculateInfo(UpdClientInfoMsg::GetUpdCalculateParaResponse*)
{
    // Does nothing yet.
}

void UPDAlgorithmConfigDialog::ProcessSaveConfigFlag(QString)
{
    // Does nothing yet.
}
