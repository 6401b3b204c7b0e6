/*
 * Asks for confirmation of a logout. The yes button passes its click on as LoginOutSignal for the
 * owner to act on, and the no button closes the dialog. The yes button starts disabled, and only
 * SetConfirmButtonEnabled turns it on.
 */
#include "LoginOutDialog.h"

#include "ui_LoginOutDialog.h"

LoginOutDialog::LoginOutDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::LoginOutDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(tr("退出登录"));
    setFixedSize(size());
    connect(ui->m_LoginOutYesBtn, SIGNAL(clicked()), this, SIGNAL(LoginOutSignal()));
    connect(ui->m_LoginOutNoBtn, SIGNAL(clicked()), this, SLOT(CloseDialogSlot()));
    ui->m_LoginOutYesBtn->setEnabled(false);
}

LoginOutDialog::~LoginOutDialog() = default;

void LoginOutDialog::SetConfirmButtonEnabled(bool enabled)
{
    ui->m_LoginOutYesBtn->setEnabled(enabled);
}

void LoginOutDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
    setWindowTitle(tr("退出登录"));
}

void LoginOutDialog::CloseDialogSlot()
{
    close();
}
