/*
 * Edits one user. SetUserInfo fills the form from a UserInfo, and BuildRequest turns the form back
 * into a UserOpRequest with one entry, which the modify button sends through ModifyUserInfoSignal.
 * The expiry goes back exactly as received unless the user changed the date, which the
 * m_ExpiryChanged flag tracks. ResetUserInfoTable reports the server's answer by emitting a signal
 * connected to the dialog's own slot; that slot shows the outcome and closes the dialog.
 */
#include "UserModifyDialog.h"

#include "ui_UserModifyDialog.h"

#include <QDate>
#include <QMessageBox>
#include <QSignalBlocker>

#include "DialogCommon.h"

UserModifyDialog::UserModifyDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::UserModifyDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(tr("修改用户"));
    setFixedSize(size());
    SetUserTypeItems(ui->m_ModUserTypeCombo, "UserModifyDialog");
    SetUserRoleItems(ui->m_ModUserRoleCombo, "UserModifyDialog");
    // The role row stays hidden until SetUserInfo sees an administrator. Name, type and id are
    // shown but cannot be edited.
    ui->m_ModUserRoleCombo->hide();
    ui->m_ModUserRoleLabel->hide();
    ui->m_ModUserTypeCombo->setEnabled(false);
    ui->m_ModUserNameLineEdit->setEnabled(false);
    ui->m_ModUserIDEdit->setEnabled(false);
    // An expiry that does not parse shows no date: the editor's lowest date
    // stands for it and reads as an empty text.
    ui->m_ModUserExpireDateEdit->setSpecialValueText(" ");
    // Any date change the user makes marks the expiry as edited, so BuildRequest then sends the
    // editor's date instead of the received text.
    connect(ui->m_ModUserExpireDateEdit, &QDateEdit::dateChanged, this, [this] { m_ExpiryChanged = true; });
    connect(ui->m_ModModifyBtn, SIGNAL(clicked()), this, SLOT(ModifyUserInfoRequest()));
    connect(ui->m_ModModifyCancelBtn, SIGNAL(clicked()), this, SLOT(close()));
    connect(this, SIGNAL(ResetUserInfoTableSignal(bool)), this, SLOT(ResetUserInfoTableSlot(bool)));
}

UserModifyDialog::~UserModifyDialog() = default;

void UserModifyDialog::SetUserInfo(const UserOpMsg::UserInfo& info)
{
    ui->m_ModUserNameLineEdit->setText(QString::fromStdString(info.user_name()));
    ui->m_ModPWDLineEdit->setText(QString::fromStdString(info.user_password()));
    ui->m_ModContactPersonLineEdit->setText(QString::fromStdString(info.contact_person()));
    ui->m_ModContactTeleLineEdit->setText(QString::fromStdString(info.contact_phone()));
    ui->m_ModEmailLineEdit->setText(QString::fromStdString(info.mail()));
    ui->m_ModQQLineEdit->setText(QString::fromStdString(info.qq()));
    ui->m_ModCompanyLineEdit->setText(QString::fromStdString(info.company()));

    // The received text is kept so that an unedited expiry goes back exactly as it came, even one
    // that did not parse.
    m_ReceivedExpiry = info.expiredate_time();
    m_ExpiryChanged = false;
    const QDate expiry = ExpiryDate(m_ReceivedExpiry);
    {
        // The signal is blocked so that showing the received date does not count as an edit.
        const QSignalBlocker filling(ui->m_ModUserExpireDateEdit);
        ui->m_ModUserExpireDateEdit->setDate(expiry.isValid() ? expiry : ui->m_ModUserExpireDateEdit->minimumDate());
    }

    // The password stays masked for every type; an unknown type keeps the
    // role row and the choices as they were.
    const int typeIndex = UserTypeIndexOf(info.user_type());
    if (typeIndex >= 0) {
        const bool administrator = info.user_type() == UserOpMsg::USER_TYPE_ADMINISTRATOR;
        ui->m_ModUserRoleLabel->setVisible(administrator);
        ui->m_ModUserRoleCombo->setVisible(administrator);
        ui->m_ModUserTypeCombo->setCurrentIndex(typeIndex);
        // The hidden role choice is sent too: a base or rover user goes out as a common user.
        const bool super = administrator && info.user_role() == UserOpMsg::USER_ROLE_SUPER;
        // Index 1 is the super role, and index 0 is the other role.
        ui->m_ModUserRoleCombo->setCurrentIndex(super ? 1 : 0);
    }
    ui->m_ModUserIDEdit->setText(QString::number(info.id()));
}

void UserModifyDialog::ResetUserInfoTable(bool ok)
{
    // The call emits a signal instead of showing the box directly, so a call from another thread
    // reaches the slot on the dialog's own thread.
    emit ResetUserInfoTableSignal(ok);
}

void UserModifyDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
    setWindowTitle(tr("修改用户"));
    // The combo items are rebuilt in the new language.
    SetUserTypeItems(ui->m_ModUserTypeCombo, "UserModifyDialog");
    SetUserRoleItems(ui->m_ModUserRoleCombo, "UserModifyDialog");
}

void UserModifyDialog::ModifyUserInfoRequest()
{
    // Nothing is checked: every field goes out as it is shown. The dialog stays open.
    emit ModifyUserInfoSignal(BuildRequest());
}

UserOpMsg::UserOpRequest UserModifyDialog::BuildRequest() const
{
    UserOpMsg::UserOpRequest request;
    UserOpMsg::UserInfo* info = request.add_user_info();
    // A text that is not a number gives 0.
    info->set_id(ui->m_ModUserIDEdit->text().toUInt(nullptr, 10));
    info->set_user_name(ui->m_ModUserNameLineEdit->text().toStdString());
    info->set_user_password(ui->m_ModPWDLineEdit->text().toStdString());
    info->set_contact_person(ui->m_ModContactPersonLineEdit->text().toStdString());
    info->set_contact_phone(ui->m_ModContactTeleLineEdit->text().toStdString());
    info->set_mail(ui->m_ModEmailLineEdit->text().toStdString());
    info->set_qq(ui->m_ModQQLineEdit->text().toStdString());
    info->set_company(ui->m_ModCompanyLineEdit->text().toStdString());
    // An untouched date sends the received text back, and a touched date sends the editor's date
    // through ExpiryText.
    info->set_expiredate_time(m_ExpiryChanged ? ExpiryText(ui->m_ModUserExpireDateEdit->date()).toStdString()
                                              : m_ReceivedExpiry);
    info->set_user_role(UserRoleOfIndex(ui->m_ModUserRoleCombo->currentIndex()));
    info->set_user_type(UserTypeOfIndex(ui->m_ModUserTypeCombo->currentIndex()));
    return request;
}

void UserModifyDialog::ResetUserInfoTableSlot(bool ok)
{
    QMessageBox::information(this, tr("提示"), ok ? tr("修改成功") : tr("修改失败"), QMessageBox::Ok);
    // The dialog closes after the box whether the modification succeeded or failed.
    close();
}
