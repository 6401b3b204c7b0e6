/*
 * Asks for confirmation of a PPP-RA logout. The yes button stays disabled until
 * SetConfirmButtonEnabled turns it on, and it passes its click on as EmitPPPRALogOutSignal. The no
 * button closes the dialog.
 */
#include "PPPRALogoutDialog.h"

#include "ui_PPPRALogoutDialog.h"

PPPRALogoutDialog::PPPRALogoutDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::PPPRALogoutDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(tr("退出登录"));
    setFixedSize(size());
    // Enabled by the window while a PPP-RA login holds.
    ui->m_LoginOutYesBtn->setEnabled(false);
    connect(ui->m_LoginOutYesBtn, SIGNAL(clicked()), this, SIGNAL(EmitPPPRALogOutSignal()));
    connect(ui->m_LoginOutNoBtn, SIGNAL(clicked()), this, SLOT(close()));
}

PPPRALogoutDialog::~PPPRALogoutDialog() = default;

void PPPRALogoutDialog::SetConfirmButtonEnabled(bool enabled)
{
    ui->m_LoginOutYesBtn->setEnabled(enabled);
}

void PPPRALogoutDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
    setWindowTitle(tr("退出登录"));
}
