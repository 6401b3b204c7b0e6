#include "PPPRAAddStationDialog.h"

PPPRAAddStationDialog::PPPRAAddStationDialog(QWidget* parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    setModal(true);
    setFixedSize(size());
}

PPPRAAddStationDialog::~PPPRAAddStationDialog() = default;

void PPPRAAddStationDialog::SwitchLanguage(QString)
{
    ui.retranslateUi(this);
}
