// The caster account dialogs on their own: registration (checks, request,
// hints, closing), modification (fill, request, result from another thread),
// their date texts under other locales, and the deletion confirmation.
#include <QtTest>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <memory>
#include <thread>

#include "UserDeleteDialog.h"
#include "UserModifyDialog.h"
#include "UserRegisterDialog.h"
#include "support/ChildWidget.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModalDialogAnswerer.h"
#include "support/WaitUntil.h"

using OrvaneTest::Child;

namespace {

// Decodes the literal as UTF-8 for comparison with the dialogs' QStrings.
QString U(const char* text) { return QString::fromUtf8(text); }

// The seven edits that registration clears. Each case fills every edit with its own name, so a
// leftover text shows which edit kept it.
const char* const kRegisterEdits[] = {"m_UserNameLineEdit", "m_PWDLineEdit", "m_ContactPersonLineEdit",
                                      "m_ContactTeleLineEdit", "m_EmailLineEdit", "m_QQLineEdit",
                                      "m_CompanyLineEdit"};

// The requests a dialog emitted, copied out of its signal.
struct Sent
{
    // Requests are kept in emission order. Last() reads the first user_info of the latest request,
    // so at least one request with one user_info must exist.
    QList<UserOpMsg::UserOpRequest> requests;
    const UserOpMsg::UserInfo& Last() const { return requests.last().user_info(0); }
};

// The lambda holds sent by reference, so sent must stay alive as long as the dialog can emit. Each
// request is appended as received.
void Record(UserRegisterDialog& dialog, Sent& sent)
{
    QObject::connect(&dialog, &UserRegisterDialog::RegisterUserSignal,
                     [&sent](UserOpMsg::UserOpRequest r) { sent.requests.append(r); });
}

// Same recording for the modify dialog's request signal.
void Record(UserModifyDialog& dialog, Sent& sent)
{
    QObject::connect(&dialog, &UserModifyDialog::ModifyUserInfoSignal,
                     [&sent](UserOpMsg::UserOpRequest r) { sent.requests.append(r); });
}

// The operator picks a choice: the combo changes and reports it as activated.
void Choose(QComboBox* combo, int index)
{
    // setCurrentIndex alone never emits activated(), which Qt emits only on user interaction. It
    // is emitted by hand so that slots connected to activated run.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// A click on the radio button's indicator, which sits at its left end.
void SetMode(UserRegisterDialog& dialog, bool activation)
{
    // x = 8 at half the height lands on the indicator. Clicking a radio button that is already
    // checked leaves it checked.
    auto* radio = Child<QRadioButton>(dialog, activation ? "m_activationRadioButton" : "m_validRadioButton");
    QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(8, radio->height() / 2));
}

// Builds a filled account with the password derived from the name, so "acct" gives "pw-of-acct"
// and a check can tell whose password went out without printing it.
UserOpMsg::UserInfo Account(int id, int type, int role, const char* name, const char* expiry)
{
    UserOpMsg::UserInfo info;
    info.set_id(id);
    info.set_user_type(UserOpMsg::USER_TYPE(type));
    info.set_user_role(UserOpMsg::USER_ROLE(role));
    info.set_user_name(name);
    info.set_user_password("pw-of-" + std::string(name));
    info.set_contact_person("Li");
    info.set_contact_phone("0101");
    info.set_mail("li@example.org");
    info.set_qq("1234");
    info.set_company("Survey Co");
    info.set_expiredate_time(expiry);
    return info;
}

// Text that is only blanks counts as showing no date.
bool ShowsNoDate(QDateEdit* edit) { return edit->text().trimmed().isEmpty(); }

} // namespace

class UserAccountDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void registerClick_data();
    void registerClick();
    void registerRoleRowFollowsChosenType_data();
    void registerRoleRowFollowsChosenType();
    void registerHintsAndClosing_data();
    void registerHintsAndClosing();
    void modifyFill_data();
    void modifyFill();
    void modifyNeverSendsAnotherAccountsExpiry();
    void modifyResultFromAnotherThread_data();
    void modifyResultFromAnotherThread();
    void datesUnderOtherLocales_data();
    void datesUnderOtherLocales();
    void deleteConfirmation_data();
    void deleteConfirmation();
};

void UserAccountDialogsTest::registerClick_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("activation");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("box");          // the refusal, or empty when a request goes out
    QTest::addColumn<int>("activationSent");
    QTest::addColumn<int>("periodSent");
    QTest::addColumn<QString>("expirySent");
    // The expected expiry for 2026-03-05: year/month/day without leading zeros, then 00:00:00.
    const QString valid = "2026/3/5 00:00:00";
    // The name is checked first, so an empty name gives the name box even when the password is
    // empty too.
    QTest::newRow("empty name refused before an empty password")
        << "" << "" << false << "" << U("请输入用户名！！！") << 0 << 0 << "";
    QTest::newRow("empty password refused") << "u1" << "" << false << "" << U("请输入密码！！！") << 0 << 0 << "";
    // "3O" ends in a letter O, so it is not a number. "-1" is refused as negative.
    QTest::newRow("days 3O refused") << "u1" << "p" << true << "3O" << U("激活期限必须是非负整数") << 0 << 0 << "";
    QTest::newRow("days -1 refused") << "u1" << "p" << true << "-1" << U("激活期限必须是非负整数") << 0 << 0 << "";
    // A single blank is not empty, so the name and password checks let it through untrimmed.
    QTest::newRow("blanks pass the emptiness checks") << " " << " " << false << "" << "" << 0 << 10 << valid;
    // In validity mode the typed days "30" are ignored, and the request carries activation 0,
    // period 10 and the picked date.
    QTest::newRow("validity mode: 0, 10 and the date") << "u1" << "p" << false << "30" << "" << 0 << 10 << valid;
    // Activation mode sends activation 1, the days as the period and an empty expiry. Empty days
    // become 0.
    QTest::newRow("activation mode: 1, the days, no expiry") << "u1" << "p" << true << "30" << "" << 1 << 30 << "";
    QTest::newRow("activation mode: empty days send 0") << "u1" << "p" << true << "" << "" << 1 << 0 << "";
    QTest::newRow("activation mode: 0 days pass") << "u1" << "p" << true << "0" << "" << 1 << 0 << "";
}

void UserAccountDialogsTest::registerClick()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, activation);
    QFETCH(QString, days);
    QFETCH(QString, box);
    QFETCH(int, activationSent);
    QFETCH(int, periodSent);
    QFETCH(QString, expirySent);
    UserRegisterDialog dialog;
    Sent sent;
    Record(dialog, sent);
    MessageBoxRecorder boxes;
    dialog.show();
    Child<QLineEdit>(dialog, "m_UserNameLineEdit")->setText(name);
    Child<QLineEdit>(dialog, "m_PWDLineEdit")->setText(password);
    Child<QLineEdit>(dialog, "m_CompanyLineEdit")->setText(U("测绘院"));
    // The date is set for every row, so validity mode always has a known date to send.
    Child<QDateEdit>(dialog, "m_UserExpireDateEdit")->setDate(QDate(2026, 3, 5));
    // Activation mode is chosen first, because the days edit is enabled only in that mode. The
    // row's own mode is then chosen, and in validity mode the typed days stay in the edit unused.
    SetMode(dialog, true);
    Child<QLineEdit>(dialog, "m_userActivationlineEdit")->setText(days);
    SetMode(dialog, activation);
    QTest::mouseClick(Child<QPushButton>(dialog, "m_RegisterBtn"), Qt::LeftButton);

    // A refusal shows exactly one box, sends nothing and leaves the form as typed.
    if (!box.isEmpty()) {
        QCOMPARE(boxes.Boxes().size(), 1);
        QCOMPARE(boxes.Boxes()[0].text, box);
        // A plain box of its own: no parent, no title, no icon.
        QVERIFY(boxes.Boxes()[0].parent == nullptr);
        QCOMPARE(boxes.Boxes()[0].title, QString());
        QCOMPARE(boxes.Boxes()[0].icon, QMessageBox::NoIcon);
        QCOMPARE(sent.requests.size(), 0);
        QCOMPARE(Child<QLineEdit>(dialog, "m_UserNameLineEdit")->text(), name);
        return;
    }
    QCOMPARE(boxes.Boxes().size(), 0);
    QCOMPARE(sent.requests.size(), 1);
    QCOMPARE(sent.requests[0].user_info_size(), 1);
    const UserOpMsg::UserInfo& info = sent.Last();
    QCOMPARE(QString::fromStdString(info.user_name()), name);
    QVERIFY2(QString::fromStdString(info.user_password()) == password, "another password was sent (not printed)");
    QCOMPARE(QString::fromStdString(info.company()), U("测绘院"));
    // The contact person is never typed, so it goes out empty. A new account carries id 0.
    QCOMPARE(info.contact_person(), std::string());
    QCOMPARE(int(info.id()), 0);
    QCOMPARE(info.activation(), activationSent);
    QCOMPARE(info.activation_period(), periodSent);
    QCOMPARE(QString::fromStdString(info.expiredate_time()), expirySent);
    // The default choices: base user, common user.
    QCOMPARE(int(info.user_type()), int(UserOpMsg::USER_TYPE_BASE_STATION));
    QCOMPARE(int(info.user_role()), int(UserOpMsg::USER_ROLE_COMMON));
    // register_time pads every field to two digits, for example 2026/03/05 08:04:09, unlike the
    // expiry, which is sent unpadded.
    const QString registered = QString::fromStdString(info.register_time());
    QVERIFY2(QRegularExpression("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$").match(registered).hasMatch(),
             qPrintable(registered));
    // The form stays as it was, open for the answer.
    QVERIFY(dialog.isVisible());
    QCOMPARE(Child<QLineEdit>(dialog, "m_UserNameLineEdit")->text(), name);

    // A second click sends a second request.
    QTest::mouseClick(Child<QPushButton>(dialog, "m_RegisterBtn"), Qt::LeftButton);
    QCOMPARE(sent.requests.size(), 2);
}

void UserAccountDialogsTest::registerRoleRowFollowsChosenType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("roleShown");
    QTest::addColumn<int>("typeSent");
    QTest::newRow("base user hides the row") << 0 << false << int(UserOpMsg::USER_TYPE_BASE_STATION);
    QTest::newRow("rover user hides the row") << 1 << false << int(UserOpMsg::USER_TYPE_ROVER_STATION);
    QTest::newRow("administrator shows it") << 2 << true << int(UserOpMsg::USER_TYPE_ADMINISTRATOR);
}

void UserAccountDialogsTest::registerRoleRowFollowsChosenType()
{
    QFETCH(int, type);
    QFETCH(bool, roleShown);
    QFETCH(int, typeSent);
    UserRegisterDialog dialog;
    Sent sent;
    Record(dialog, sent);
    dialog.show();
    auto* role = Child<QComboBox>(dialog, "m_UserRoleCombo");
    // An administrator with role 1 is chosen first, so the reset to index 0 by the row's type
    // choice can be seen.
    Choose(Child<QComboBox>(dialog, "m_UserTypeCombo"), 2);
    Choose(role, 1);
    // Every choice of type starts the role over at the common user.
    Choose(Child<QComboBox>(dialog, "m_UserTypeCombo"), type);
    QCOMPARE(role->currentIndex(), 0);
    QCOMPARE(role->isVisible(), roleShown);
    QCOMPARE(Child<QLabel>(dialog, "m_UserRoleLabel")->isVisible(), roleShown);
    Child<QLineEdit>(dialog, "m_UserNameLineEdit")->setText("u1");
    Child<QLineEdit>(dialog, "m_PWDLineEdit")->setText("p");
    QTest::mouseClick(Child<QPushButton>(dialog, "m_RegisterBtn"), Qt::LeftButton);
    QCOMPARE(sent.requests.size(), 1);
    QCOMPARE(int(sent.Last().user_type()), typeSent);
    QCOMPARE(int(sent.Last().user_role()), int(UserOpMsg::USER_ROLE_COMMON));
    // Only when the row is shown can role index 1 be chosen, and it goes out as USER_ROLE_SUPER.
    if (roleShown) {
        Choose(role, 1);
        QTest::mouseClick(Child<QPushButton>(dialog, "m_RegisterBtn"), Qt::LeftButton);
        QCOMPARE(int(sent.Last().user_role()), int(UserOpMsg::USER_ROLE_SUPER));
    }
}

void UserAccountDialogsTest::registerHintsAndClosing_data()
{
    QTest::addColumn<int>("action");  // 0 success hint, 1 failure hint, 2 exit button, 3 Escape, 4 close button
    QTest::addColumn<QString>("box");
    // Whether the seven edits and the date go back to their start values.
    QTest::addColumn<bool>("cleared");
    QTest::newRow("success hint clears") << 0 << U("注册成功") << true;
    QTest::newRow("failure hint clears nothing") << 1 << U("注册失败") << false;
    QTest::newRow("exit button clears") << 2 << "" << true;
    QTest::newRow("Escape clears") << 3 << "" << true;
    QTest::newRow("close button clears") << 4 << "" << true;
}

void UserAccountDialogsTest::registerHintsAndClosing()
{
    QFETCH(int, action);
    QFETCH(QString, box);
    QFETCH(bool, cleared);
    UserRegisterDialog dialog;
    // As the main window wires it: every way of closing rejects the dialog.
    connect(&dialog, SIGNAL(rejected()), &dialog, SLOT(QuitRegisterDialog()));
    dialog.show();
    // Each edit gets its own object name as text.
    for (const char* edit : kRegisterEdits)
        Child<QLineEdit>(dialog, edit)->setText(edit);
    const QDate typed(2030, 1, 2);
    Child<QDateEdit>(dialog, "m_UserExpireDateEdit")->setDate(typed);
    Choose(Child<QComboBox>(dialog, "m_UserTypeCombo"), 2);
    Choose(Child<QComboBox>(dialog, "m_UserRoleCombo"), 1);
    SetMode(dialog, true);
    Child<QLineEdit>(dialog, "m_userActivationlineEdit")->setText("45");

    MessageBoxRecorder boxes;
    switch (action) {
    case 0: dialog.ShowUserRegisterHintMsg(true); break;
    case 1: dialog.ShowUserRegisterHintMsg(false); break;
    case 2: QTest::mouseClick(Child<QPushButton>(dialog, "m_RegisterCancelBtn"), Qt::LeftButton); break;
    case 3: QTest::keyClick(&dialog, Qt::Key_Escape); break;
    case 4: dialog.close(); break;
    }
    // Every closing action shows no box and hides the dialog. Each hint shows one Information box
    // titled 提示, parented to the dialog, and the dialog stays open.
    if (box.isEmpty()) {
        QCOMPARE(boxes.Boxes().size(), 0);
        QVERIFY(!dialog.isVisible());
    } else {
        QCOMPARE(boxes.Boxes().size(), 1);
        QCOMPARE(boxes.Boxes()[0].title, U("提示"));
        QCOMPARE(boxes.Boxes()[0].text, box);
        QCOMPARE(boxes.Boxes()[0].icon, QMessageBox::Information);
        QVERIFY(boxes.Boxes()[0].parent == &dialog);
        QVERIFY(dialog.isVisible());
    }
    // Cleared edits are empty, and the date resets to today plus one year. A failure hint leaves
    // everything as typed.
    for (const char* edit : kRegisterEdits)
        QCOMPARE(Child<QLineEdit>(dialog, edit)->text(), cleared ? QString() : QString(edit));
    QCOMPARE(Child<QDateEdit>(dialog, "m_UserExpireDateEdit")->date(),
             cleared ? QDate::currentDate().addYears(1) : typed);
    // The next account keeps the type, role, period mode and days.
    QCOMPARE(Child<QComboBox>(dialog, "m_UserTypeCombo")->currentIndex(), 2);
    QCOMPARE(Child<QComboBox>(dialog, "m_UserRoleCombo")->currentIndex(), 1);
    QVERIFY(Child<QRadioButton>(dialog, "m_activationRadioButton")->isChecked());
    QVERIFY(Child<QLineEdit>(dialog, "m_userActivationlineEdit")->isEnabled());
    // While activation mode stays on, the date editor stays disabled and the days edit enabled.
    QVERIFY(!Child<QDateEdit>(dialog, "m_UserExpireDateEdit")->isEnabled());
    QCOMPARE(Child<QLineEdit>(dialog, "m_userActivationlineEdit")->text(), QString("45"));
}

void UserAccountDialogsTest::modifyFill_data()
{
    // Column 1 reads as an administrator: in these rows type 1 gives combo index 2 and a visible
    // role row, type 2 gives index 0 and type 3 gives index 1.
    QTest::addColumn<int>("previousType");  // the account filled before, an administrator or nothing (0)
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<bool>("roleShown");
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<int>("roleIndex");
    QTest::addColumn<QDate>("date");      // invalid: the editor shows no date
    QTest::addColumn<int>("typeSent");
    QTest::addColumn<int>("roleSent");
    const QDate june(2025, 6, 30);
    QTest::newRow("super administrator") << 0 << 1 << 1 << "2025/6/30 00:00:00" << true << 2 << 1 << june << 1 << 1;
    QTest::newRow("common administrator") << 0 << 1 << 0 << "2025/6/30 00:00:00" << true << 2 << 0 << june << 1 << 0;
    // A base user filled after an administrator with role 1 hides the row, shows role index 0 and
    // sends role 0, whatever role it carried.
    QTest::newRow("base user after an administrator hides the row")
        << 1 << 2 << 1 << "2025/6/30 00:00:00" << false << 0 << 0 << june << 2 << 0;
    // A zero-padded "2025/06/30" still reads as June 30, and the editor shows "2025/6/30".
    QTest::newRow("rover user") << 0 << 3 << 0 << "2025/06/30 00:00:00" << false << 1 << 0 << june << 3 << 0;
    // Type 0 keeps the previous administrator state, so index 2 and role 1 remain, and type 1 and
    // role 1 go out in place of the filled 0 and 0.
    QTest::newRow("unknown type keeps the previous state")
        << 1 << 0 << 0 << "2025/6/30 00:00:00" << true << 2 << 1 << june << 1 << 1;
    // An empty or unreadable expiry leaves the editor without a date, yet the text still goes out
    // as received.
    QTest::newRow("empty expiry shows no date") << 0 << 2 << 0 << "" << false << 0 << 0 << QDate() << 2 << 0;
    QTest::newRow("unreadable expiry shows no date") << 0 << 2 << 0 << "30.6.2025" << false << 0 << 0 << QDate() << 2 << 0;
}

void UserAccountDialogsTest::modifyFill()
{
    QFETCH(int, previousType);
    QFETCH(int, type);
    QFETCH(int, role);
    QFETCH(QString, expiry);
    QFETCH(bool, roleShown);
    QFETCH(int, typeIndex);
    QFETCH(int, roleIndex);
    QFETCH(QDate, date);
    QFETCH(int, typeSent);
    QFETCH(int, roleSent);
    UserModifyDialog dialog;
    Sent sent;
    Record(dialog, sent);
    dialog.show();
    // The earlier account is an administrator-type fill with id 1 and role 1, made only when
    // previousType is nonzero.
    if (previousType)
        dialog.SetUserInfo(Account(1, previousType, 1, "before", "2024/1/1 00:00:00"));
    dialog.SetUserInfo(Account(77, type, role, "acct", expiry.toUtf8().constData()));

    auto* pwd = Child<QLineEdit>(dialog, "m_ModPWDLineEdit");
    QCOMPARE(pwd->echoMode(), QLineEdit::Password);
    QVERIFY2(pwd->text() == "pw-of-acct", "another password was filled in (not printed)");
    QCOMPARE(Child<QLineEdit>(dialog, "m_ModUserIDEdit")->text(), QString("77"));
    QCOMPARE(Child<QLineEdit>(dialog, "m_ModUserNameLineEdit")->text(), QString("acct"));
    QCOMPARE(Child<QLineEdit>(dialog, "m_ModCompanyLineEdit")->text(), QString("Survey Co"));
    QCOMPARE(Child<QComboBox>(dialog, "m_ModUserRoleCombo")->isVisible(), roleShown);
    QCOMPARE(Child<QLabel>(dialog, "m_ModUserRoleLabel")->isVisible(), roleShown);
    QCOMPARE(Child<QComboBox>(dialog, "m_ModUserTypeCombo")->currentIndex(), typeIndex);
    QCOMPARE(Child<QComboBox>(dialog, "m_ModUserRoleCombo")->currentIndex(), roleIndex);
    auto* dateEdit = Child<QDateEdit>(dialog, "m_ModUserExpireDateEdit");
    if (date.isValid()) {
        QCOMPARE(dateEdit->date(), date);
        QCOMPARE(dateEdit->text(), QString("2025/6/30"));
    } else {
        QVERIFY2(ShowsNoDate(dateEdit), qPrintable(dateEdit->text()));
    }
    // Id, name and type cannot be edited; they go out as filled.
    QVERIFY(!Child<QLineEdit>(dialog, "m_ModUserIDEdit")->isEnabled());
    QVERIFY(!Child<QLineEdit>(dialog, "m_ModUserNameLineEdit")->isEnabled());
    QVERIFY(!Child<QComboBox>(dialog, "m_ModUserTypeCombo")->isEnabled());

    // Fields that modification does not fill (register_time, activation, activation_period) go out
    // empty or 0.
    QTest::mouseClick(Child<QPushButton>(dialog, "m_ModModifyBtn"), Qt::LeftButton);
    QCOMPARE(sent.requests.size(), 1);
    QCOMPARE(sent.requests[0].user_info_size(), 1);
    const UserOpMsg::UserInfo& info = sent.Last();
    QCOMPARE(int(info.id()), 77);
    QCOMPARE(info.user_name(), std::string("acct"));
    QVERIFY2(info.user_password() == "pw-of-acct", "another password was sent (not printed)");
    QCOMPARE(info.contact_person(), std::string("Li"));
    QCOMPARE(info.contact_phone(), std::string("0101"));
    QCOMPARE(info.mail(), std::string("li@example.org"));
    QCOMPARE(info.qq(), std::string("1234"));
    QCOMPARE(info.company(), std::string("Survey Co"));
    QCOMPARE(int(info.user_type()), typeSent);
    QCOMPARE(int(info.user_role()), roleSent);
    // The expiry goes back as received while the operator leaves the date alone.
    QCOMPARE(QString::fromStdString(info.expiredate_time()), expiry);
    QCOMPARE(info.register_time(), std::string());
    QCOMPARE(info.activation(), 0);
    QCOMPARE(info.activation_period(), 0);
    QVERIFY(dialog.isVisible());
    // A second click sends again, and the dialog stays open.
    QTest::mouseClick(Child<QPushButton>(dialog, "m_ModModifyBtn"), Qt::LeftButton);
    QCOMPARE(sent.requests.size(), 2);
}

void UserAccountDialogsTest::modifyNeverSendsAnotherAccountsExpiry()
{
    UserModifyDialog dialog;
    Sent sent;
    Record(dialog, sent);
    dialog.show();
    auto* modify = Child<QPushButton>(dialog, "m_ModModifyBtn");
    auto* dateEdit = Child<QDateEdit>(dialog, "m_ModUserExpireDateEdit");
    // Account A has a date and B an empty expiry. The date left in the editor from A must not go
    // out for B.
    dialog.SetUserInfo(Account(1, 2, 0, "A", "2025/6/30 00:00:00"));
    dialog.SetUserInfo(Account(2, 3, 0, "B", ""));
    QTest::mouseClick(modify, Qt::LeftButton);
    QCOMPARE(sent.Last().user_name(), std::string("B"));
    QCOMPARE(sent.Last().expiredate_time(), std::string());

    // A date the operator picks after the fill is what goes out.
    dateEdit->setDate(QDate(2027, 1, 2));
    QTest::mouseClick(modify, Qt::LeftButton);
    // A picked date goes out as year/month/day without padding, followed by 00:00:00.
    QCOMPARE(sent.Last().expiredate_time(), std::string("2027/1/2 00:00:00"));

    // The next fill starts over from what it receives.
    dialog.SetUserInfo(Account(3, 2, 0, "C", "2026/12/31 00:00:00"));
    QTest::mouseClick(modify, Qt::LeftButton);
    QCOMPARE(sent.Last().expiredate_time(), std::string("2026/12/31 00:00:00"));
    dialog.SetUserInfo(Account(2, 3, 0, "B", ""));
    QTest::mouseClick(modify, Qt::LeftButton);
    QCOMPARE(sent.Last().expiredate_time(), std::string());
    // Four clicks, four requests, with no click dropped or doubled.
    QCOMPARE(sent.requests.size(), 4);
}

void UserAccountDialogsTest::modifyResultFromAnotherThread_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::newRow("success") << true << U("修改成功");
    QTest::newRow("failure") << false << U("修改失败");
}

void UserAccountDialogsTest::modifyResultFromAnotherThread()
{
    QFETCH(bool, ok);
    QFETCH(QString, text);
    UserModifyDialog dialog;
    dialog.show();
    MessageBoxRecorder boxes;
    // As the answer handler does, on a thread of its own.
    std::thread decode([&dialog, ok] { dialog.ResetUserInfoTable(ok); });
    decode.join();
    // Right after the join there is still no box, so the call from the other thread only queues
    // the work. The box appears once the event loop runs, and the dialog then hides.
    QCOMPARE(boxes.Boxes().size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.Boxes().size(), 1, OrvaneTest::kSlowWorkMs);
    QCOMPARE(boxes.Boxes()[0].title, U("提示"));
    QCOMPARE(boxes.Boxes()[0].text, text);
    QVERIFY(boxes.Boxes()[0].parent == &dialog);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), OrvaneTest::kSlowWorkMs);
}

void UserAccountDialogsTest::datesUnderOtherLocales_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("US English") << "en_US";
    QTest::newRow("Persian") << "fa_IR";
}

void UserAccountDialogsTest::datesUnderOtherLocales()
{
    QFETCH(QString, locale);
    // The whole case runs under that locale, the clicks included.
    struct DefaultLocale
    {
        explicit DefaultLocale(const QString& name) { QLocale::setDefault(QLocale(name)); }
        ~DefaultLocale() { QLocale::setDefault(before); }
        const QLocale before;
    } guard(locale);
    if (locale == "fa_IR")
        QVERIFY(QLocale().toString(5) != "5");  // the case means something only with digits of its own
    // The dialogs are built after the guard, under the test locale. They are destroyed before the
    // guard, so they never outlive the locale change.
    std::unique_ptr<UserRegisterDialog> reg(new UserRegisterDialog);
    std::unique_ptr<UserModifyDialog> mod(new UserModifyDialog);

    Sent registered;
    Record(*reg, registered);
    Child<QLineEdit>(*reg, "m_UserNameLineEdit")->setText("u1");
    Child<QLineEdit>(*reg, "m_PWDLineEdit")->setText("p");
    Child<QDateEdit>(*reg, "m_UserExpireDateEdit")->setDate(QDate(2026, 3, 5));
    QTest::mouseClick(Child<QPushButton>(*reg, "m_RegisterBtn"), Qt::LeftButton);
    QCOMPARE(registered.requests.size(), 1);
    // The expiry and register time keep ASCII digits and the fixed layout under any default
    // locale.
    QCOMPARE(registered.Last().expiredate_time(), std::string("2026/3/5 00:00:00"));
    const QString time = QString::fromStdString(registered.Last().register_time());
    QVERIFY2(QRegularExpression("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$").match(time).hasMatch(), qPrintable(time));

    // What registration sends reads back, and a new date goes out the same way.
    Sent modified;
    Record(*mod, modified);
    // The expiry that registration sent is fed into the modify fill and must read back as
    // 2026-03-05.
    mod->SetUserInfo(Account(5, 2, 0, "u1", registered.Last().expiredate_time().c_str()));
    QCOMPARE(Child<QDateEdit>(*mod, "m_ModUserExpireDateEdit")->date(), QDate(2026, 3, 5));
    Child<QDateEdit>(*mod, "m_ModUserExpireDateEdit")->setDate(QDate(2027, 11, 20));
    QTest::mouseClick(Child<QPushButton>(*mod, "m_ModModifyBtn"), Qt::LeftButton);
    QCOMPARE(modified.Last().expiredate_time(), std::string("2027/11/20 00:00:00"));
}

void UserAccountDialogsTest::deleteConfirmation_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    using A = ModalDialogAnswerer::Answer;
    // Button answers by clicking the named button. Escape and Close need no button name.
    QTest::newRow("yes accepts") << int(A::Button) << "m_DelUserYesBtn" << int(QDialog::Accepted);
    QTest::newRow("no rejects") << int(A::Button) << "m_DelUserNoBtn" << int(QDialog::Rejected);
    QTest::newRow("Escape rejects") << int(A::Escape) << "" << int(QDialog::Rejected);
    QTest::newRow("close button rejects") << int(A::Close) << "" << int(QDialog::Rejected);
}

void UserAccountDialogsTest::deleteConfirmation()
{
    QFETCH(int, answer);
    QFETCH(QString, button);
    QFETCH(int, result);
    UserDeleteDialog dialog;
    QVERIFY(dialog.isModal());
    // Equal minimum and maximum sizes mean the 372×219 dialog cannot be resized.
    QCOMPARE(dialog.size(), QSize(372, 219));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    {
        // The answerer is scoped to this block so that it stops before the second exec. Titles
        // holds the one dialog title it saw.
        ModalDialogAnswerer answerer(ModalDialogAnswerer::Answer(answer), button);
        QCOMPARE(dialog.exec(), result);
        QCOMPARE(answerer.Titles(), QStringList{U("删除用户")});
    }
    // Every run starts from the same form.
    ModalDialogAnswerer again("m_DelUserYesBtn");
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
}

QTEST_MAIN(UserAccountDialogsTest)
#include "UserAccountDialogsTest.moc"
