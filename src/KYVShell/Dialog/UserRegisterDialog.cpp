/*
 * Collects a new caster account, checks it, and sends it as one UserInfo inside a UserOpRequest
 * through RegisterUserSignal. RefusalText runs the checks and BuildRequest copies the form into
 * the message. Two radio buttons choose between an expiry date and an activation period, and
 * EnablePeriodMode keeps only the chosen pair of widgets enabled. The dialog stays open after
 * sending; the server's answer reaches ShowUserRegisterHintMsg, which clears the account fields
 * only on success. The type and role combos are filled by the shared DialogCommon helpers, both at
 * build and on each language switch.
 */
#include "UserRegisterDialog.h"

#include "ui_UserRegisterDialog.h"

#include <QDate>
#include <QDateTime>
#include <QMessageBox>

#include "DialogCommon.h"

namespace {

// The activation period may be left empty (it is sent as 0); otherwise it is a
// whole number of days, 0 or more.
bool IsActivationPeriod(const QString& text)
{
    // Empty text passes here, and BuildRequest's unchecked toInt turns it into 0.
    if (text.isEmpty())
        return true;
    bool ok = false;
    // Base 10 only: "12" passes, "-3" converts but fails the days check, and "1.5" or a number
    // beyond int range fails the conversion.
    const int days = text.toInt(&ok, 10);
    return ok && days >= 0;
}

} // namespace

UserRegisterDialog::UserRegisterDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::UserRegisterDialog>())
{
    // setupUi must run first, since every later line reaches widgets through ui.
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(tr("注册用户"));
    // Freezes the size the form gave the dialog, so the dialog cannot be resized.
    setFixedSize(size());
    SetUserTypeItems(ui->m_UserTypeCombo, "UserRegisterDialog");
    SetUserRoleItems(ui->m_UserRoleCombo, "UserRegisterDialog");
    ui->m_UserExpireDateEdit->setDate(QDate::currentDate().addYears(1));
    connect(ui->m_RegisterBtn, SIGNAL(clicked()), this, SLOT(registerUserInfo()));
    connect(ui->m_RegisterCancelBtn, SIGNAL(clicked()), this, SLOT(close()));
    // activated fires only on the operator's choice, not on setCurrentIndex, so SetUserTypeIndex
    // leaves the role row's visibility unchanged.
    connect(ui->m_UserTypeCombo, SIGNAL(activated(int)), this, SLOT(DisplayRoleCombox(int)));
    connect(ui->m_validRadioButton, SIGNAL(clicked()), this, SLOT(ShowValidPeriod()));
    connect(ui->m_activationRadioButton, SIGNAL(clicked()), this, SLOT(ShowActivationPeriod()));
    // setChecked emits no clicked, so ShowValidPeriod is called directly to match the enabled
    // widgets to the checked mode.
    ui->m_validRadioButton->setChecked(true);
    ShowValidPeriod();
}

UserRegisterDialog::~UserRegisterDialog() = default;

void UserRegisterDialog::SetUserTypeIndex(int index)
{
    ui->m_UserTypeCombo->setCurrentIndex(index);
}

void UserRegisterDialog::SwitchLanguage(QString)
{
    // retranslateUi resets only texts that come from the form; the title and the combo items are
    // set in code, so they are set again here.
    ui->retranslateUi(this);
    setWindowTitle(tr("注册用户"));
    SetUserTypeItems(ui->m_UserTypeCombo, "UserRegisterDialog");
    SetUserRoleItems(ui->m_UserRoleCombo, "UserRegisterDialog");
}

void UserRegisterDialog::registerUserInfo()
{
    const QString refusal = RefusalText();
    // An empty refusal means every check passed.
    if (!refusal.isEmpty()) {
        // A plain box: no parent, no title, no icon.
        QMessageBox box;
        box.setText(refusal);
        box.exec();
        return;
    }
    // The dialog is not closed here; the fields stay until a successful answer clears them.
    emit RegisterUserSignal(BuildRequest());
}

QString UserRegisterDialog::RefusalText() const
{
    // Blanks count as filled in: nothing is trimmed.
    if (ui->m_UserNameLineEdit->text().isEmpty())
        return tr("请输入用户名！！！");
    // Checks run in order and the first failure wins, so a missing name hides a missing password.
    if (ui->m_PWDLineEdit->text().isEmpty())
        return tr("请输入密码！！！");
    // In expiry mode the days field is never checked, even if it holds text that is not a number.
    if (ui->m_activationRadioButton->isChecked() && !IsActivationPeriod(ui->m_userActivationlineEdit->text()))
        return tr("激活期限必须是非负整数");
    return QString();
}

UserOpMsg::UserOpRequest UserRegisterDialog::BuildRequest() const
{
    UserOpMsg::UserOpRequest request;
    UserOpMsg::UserInfo* info = request.add_user_info();
    info->set_user_type(UserTypeOfIndex(ui->m_UserTypeCombo->currentIndex()));
    info->set_user_name(ui->m_UserNameLineEdit->text().toStdString());
    info->set_user_password(ui->m_PWDLineEdit->text().toStdString());
    info->set_contact_person(ui->m_ContactPersonLineEdit->text().toStdString());
    info->set_contact_phone(ui->m_ContactTeleLineEdit->text().toStdString());
    info->set_mail(ui->m_EmailLineEdit->text().toStdString());
    info->set_qq(ui->m_QQLineEdit->text().toStdString());
    info->set_company(ui->m_CompanyLineEdit->text().toStdString());
    // The register time is the moment of sending, not of opening the dialog.
    info->set_register_time(RegisterTimeText(QDateTime::currentDateTime()).toStdString());
    // Read even while the role row is hidden, where it stands at the common user.
    info->set_user_role(UserRoleOfIndex(ui->m_UserRoleCombo->currentIndex()));
    // If neither radio button is checked, the activation and expiry fields stay unset in the
    // message.
    if (ui->m_activationRadioButton->isChecked()) {
        info->set_activation(1);
        // Unchecked conversion, relying on RefusalText: empty text gives 0 here.
        info->set_activation_period(ui->m_userActivationlineEdit->text().toInt(nullptr, 10));
    } else if (ui->m_validRadioButton->isChecked()) {
        info->set_activation(0);
        // Expiry mode always sends activation 0 with a fixed period of 10 and the chosen date.
        info->set_activation_period(10);
        info->set_expiredate_time(ExpiryText(ui->m_UserExpireDateEdit->date()).toStdString());
    }
    return request;
}

void UserRegisterDialog::QuitRegisterDialog()
{
    // Only clears; the dialog itself stays open.
    ClearAccountFields();
}

void UserRegisterDialog::DisplayRoleCombox(int activeIndex)
{
    // Going back to index 0 on every type choice keeps an administrator's role from carrying over
    // to another type.
    ui->m_UserRoleCombo->setCurrentIndex(0);
    const bool administrator = UserTypeOfIndex(activeIndex) == UserOpMsg::USER_TYPE_ADMINISTRATOR;
    ui->m_UserRoleLabel->setVisible(administrator);
    ui->m_UserRoleCombo->setVisible(administrator);
}

void UserRegisterDialog::ShowUserRegisterHintMsg(bool flag)
{
    // The box is parented to the dialog, so it shows over it.
    QMessageBox::information(this, tr("提示"), flag ? tr("注册成功") : tr("注册失败"), QMessageBox::Ok);
    // A failed registration keeps the form for correction.
    if (flag)
        ClearAccountFields();
}

void UserRegisterDialog::ShowValidPeriod()
{
    EnablePeriodMode(false);
}

void UserRegisterDialog::ShowActivationPeriod()
{
    EnablePeriodMode(true);
}

void UserRegisterDialog::EnablePeriodMode(bool activation)
{
    // Exactly one of the two pairs is enabled at any time.
    ui->m_UserExpireLabel->setEnabled(!activation);
    ui->m_UserExpireDateEdit->setEnabled(!activation);
    ui->m_userActivationLabel->setEnabled(activation);
    ui->m_userActivationlineEdit->setEnabled(activation);
}

void UserRegisterDialog::ClearAccountFields()
{
    // The type, role, period mode and days stay for the next account.
    ui->m_UserNameLineEdit->clear();
    ui->m_PWDLineEdit->clear();
    ui->m_ContactPersonLineEdit->clear();
    ui->m_ContactTeleLineEdit->clear();
    ui->m_EmailLineEdit->clear();
    ui->m_QQLineEdit->clear();
    ui->m_CompanyLineEdit->clear();
    // Restores the same default as the constructor: one year from today.
    ui->m_UserExpireDateEdit->setDate(QDate::currentDate().addYears(1));
}
