#include "RestartUpdServerDialog.h"

RestartUpdServerDialog::RestartUpdServerDialog(QWidget* parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    setModal(true);
    setFixedSize(size());
    connect(ui.m_RestartNoBtn, SIGNAL(clicked()), this, SLOT(close()));
    connect(ui.m_RestartYesBtn, SIGNAL(clicked()), this, SIGNAL(RestartUpdServerSignal()));
}

RestartUpdServerDialog::~RestartUpdServerDialog() = default;
