/*
 * Collects the address, port, user name and password for the PPP-RA login. The owner may fill in
 * the IP and port beforehand with SetIp and SetPort. The login button emits EmitPPPRALoginSignal
 * only when all four fields are filled and ReadPort accepts the port. Otherwise a message box is
 * shown and nothing is emitted.
 */
#include "PPPRALoginDialog.h"

#include <QMessageBox>

#include "DialogNumbers.h"
#include "ui_PPPRALoginDialog.h"

PPPRALoginDialog::PPPRALoginDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::PPPRALoginDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(tr("登录"));
    setFixedSize(size());
    connect(ui->m_LoginBtn, SIGNAL(clicked()), this, SLOT(PPPRALogInBtnClickedSlot()));
    connect(ui->m_CancelBtn, SIGNAL(clicked()), this, SLOT(close()));
}

PPPRALoginDialog::~PPPRALoginDialog() = default;

void PPPRALoginDialog::SetPort(int port)
{
    // The port is shown as decimal text. Whatever text is there at login is checked again by
    // ReadPort.
    ui->m_PortEdit->setText(QString::number(port));
}

void PPPRALoginDialog::SetIp(QString ip)
{
    ui->m_IpEdit->setText(ip);
}

void PPPRALoginDialog::SwitchLanguage(QString)
{
    // retranslateUi leaves the edits as they are.
    ui->retranslateUi(this);
    setWindowTitle(tr("登录"));
}

void PPPRALoginDialog::PPPRALogInBtnClickedSlot()
{
    const QString ip = ui->m_IpEdit->text();
    const QString portText = ui->m_PortEdit->text();
    const QString user = ui->m_UserNameEdit->text();
    const QString pwd = ui->m_PwdEdit->text();
    if (ip.isEmpty() || portText.isEmpty() || user.isEmpty() || pwd.isEmpty()) {
        QMessageBox::information(this, tr("提示"), tr("请输入完整的登录信息"), QMessageBox::Ok);
        return;
    }
    int port = 0;
    if (!ReadPort(portText, &port)) {
        QMessageBox::information(this, tr("提示"), tr(kPortNotWholeText), QMessageBox::Ok);
        return;
    }
    // The dialog does not close itself after sending the values.
    emit EmitPPPRALoginSignal(ip, port, user, pwd);
}
