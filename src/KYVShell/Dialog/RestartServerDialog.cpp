/*
 * A fixed-size modal yes/no dialog. No closes it, while yes only emits RestartServiceSignal and
 * leaves the dialog open for the receiver to close.
 */
#include "RestartServerDialog.h"

#include "ui_RestartServerDialog.h"

RestartServerDialog::RestartServerDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::RestartServerDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setFixedSize(size());
    connect(ui->m_RestartNoBtn, SIGNAL(clicked()), this, SLOT(close()));
    connect(ui->m_RestartYesBtn, SIGNAL(clicked()), this, SIGNAL(RestartServiceSignal()));
}

RestartServerDialog::~RestartServerDialog() = default;

void RestartServerDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
}
