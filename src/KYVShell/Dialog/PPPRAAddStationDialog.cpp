#include "PPPRAAddStationDialog.h"

#include "ui_PPPRAAddStationDialog.h"

PPPRAAddStationDialog::PPPRAAddStationDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::PPPRAAddStationDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setFixedSize(size());
}

PPPRAAddStationDialog::~PPPRAAddStationDialog() = default;

void PPPRAAddStationDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
}
