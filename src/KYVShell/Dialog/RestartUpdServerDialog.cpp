/*
 * The same yes/no dialog for the UPD server. No closes it, yes emits RestartUpdServerSignal
 * without closing it, and it has no language switch.
 */
#include "RestartUpdServerDialog.h"

#include "ui_RestartUpdServerDialog.h"

RestartUpdServerDialog::RestartUpdServerDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::RestartUpdServerDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setFixedSize(size());
    connect(ui->m_RestartNoBtn, SIGNAL(clicked()), this, SLOT(close()));
    connect(ui->m_RestartYesBtn, SIGNAL(clicked()), this, SIGNAL(RestartUpdServerSignal()));
}

RestartUpdServerDialog::~RestartUpdServerDialog() = default;
