/*
 * A fixed-size modal dialog that shows the control server's address, port, user and password and
 * hands back what the user typed through RemoteLoginInSignal before it closes. The cancel button
 * only closes it, and SwitchLanguage clears every field, so the window has to call FillLoginFields
 * again afterwards.
 */
#include "RemoteLoginDialog.h"

#include "ui_RemoteLoginDialog.h"

RemoteLoginDialog::RemoteLoginDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::RemoteLoginDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(tr("登录"));
    setFixedSize(size());
    connect(ui->m_RemoteLoginInBtn, SIGNAL(clicked()), this, SLOT(GetLoginInInfoSlot()));
    connect(ui->m_RemoteLoginOutBtn, SIGNAL(clicked()), this, SLOT(CloseDialogSlot()));
}

RemoteLoginDialog::~RemoteLoginDialog() = default;

// The port is shown as its decimal text, and GetLoginInInfoSlot reads it back with toInt.
void RemoteLoginDialog::FillLoginFields(QString ip, QString user, QString pwd, int port)
{
    ui->m_RemoteIPLineEdit->setText(ip);
    ui->m_RemotePortLineEdit->setText(QString::number(port));
    ui->m_RemoteUserLineEdit->setText(user);
    ui->m_RemotePwdLineEdit->setText(pwd);
}

void RemoteLoginDialog::SwitchLanguage(QString)
{
    // retranslateUi empties the edits; the window refills them right after.
    ui->retranslateUi(this);
    ui->m_RemoteIPLineEdit->clear();
    ui->m_RemotePortLineEdit->clear();
    ui->m_RemoteUserLineEdit->clear();
    ui->m_RemotePwdLineEdit->clear();
    setWindowTitle(tr("登录"));
}

void RemoteLoginDialog::GetLoginInInfoSlot()
{
    const QString ip = ui->m_RemoteIPLineEdit->text();
    // An empty field or one that is not a decimal number comes out as 0, and nothing here checks
    // the range.
    const int port = ui->m_RemotePortLineEdit->text().toInt(nullptr, 10);
    const QString user = ui->m_RemoteUserLineEdit->text();
    const QString pwd = ui->m_RemotePwdLineEdit->text();
    emit RemoteLoginInSignal(ip, port, user, pwd);
    close();
}

void RemoteLoginDialog::CloseDialogSlot()
{
    close();
}
