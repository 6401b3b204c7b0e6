// The confirmations and small forms: service and UPD-server restart, map
// centre, user deletion and local login; masked password edits; and the
// English of the user and list dialogs from the built orvane_en.qm.
#include <QtTest>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTranslator>

#include <functional>
#include <memory>

#include "LocalLoginDialog.h"
#include "MapSetDialog.h"
#include "RemoteLoginDialog.h"
#include "RestartServerDialog.h"
#include "RestartUpdServerDialog.h"
#include "StationBWListDialog.h"
#include "UserDeleteDialog.h"
#include "UserModifyDialog.h"
#include "UserRegisterDialog.h"
#include "support/ChildWidget.h"
#include "support/MessageBoxRecorder.h"

using OrvaneTest::Child;

namespace {

// Decodes the UTF-8 literals so the Chinese rows compare equal to the dialogs' QStrings.
QString U(const char* text) { return QString::fromUtf8(text); }

// A dialog of the English table, and how the window re-texts it.
struct Retextable
{
    // Owns the dialog that the retext lambda points at through a raw pointer, so the lambda may be
    // called only while this member still holds it.
    std::unique_ptr<QDialog> dialog;
    std::function<void()> retext;
};

// Any name other than the three user dialogs yields a LocalLoginDialog, whose SwitchLanguage takes
// no language argument.
Retextable Make(const QString& name)
{
    if (name == "UserRegisterDialog") {
        auto* d = new UserRegisterDialog;
        return {std::unique_ptr<QDialog>(d), [d] { d->SwitchLanguage("english"); }};
    }
    if (name == "UserModifyDialog") {
        auto* d = new UserModifyDialog;
        return {std::unique_ptr<QDialog>(d), [d] { d->SwitchLanguage("english"); }};
    }
    if (name == "UserDeleteDialog") {
        auto* d = new UserDeleteDialog;
        return {std::unique_ptr<QDialog>(d), [d] { d->SwitchLanguage("english"); }};
    }
    auto* d = new LocalLoginDialog;
    return {std::unique_ptr<QDialog>(d), [d] { d->SwitchLanguage(); }};
}

// "" is the window title, "name:i" item i of a combo, anything else a label or button.
QString TextOf(QDialog& dialog, const QString& object)
{
    // An empty object name stands for the window title, which is how the rows give the title.
    if (object.isEmpty())
        return dialog.windowTitle();
    // For example, "m_UserTypeCombo:1" splits into the combo's name and 1, and gives the text of
    // item 1.
    if (object.contains(':')) {
        const QStringList parts = object.split(':');
        return Child<QComboBox>(dialog, qPrintable(parts[0]))->itemText(parts[1].toInt());
    }
    // findChild returns null when no label has this name. The lookup then falls through to the
    // buttons, where Child is left to report an object that is not found.
    if (auto* label = dialog.findChild<QLabel*>(object))
        return label->text();
    return Child<QAbstractButton>(dialog, qPrintable(object))->text();
}

} // namespace

class SmallDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void restartServiceConfirmation();
    void restartUpdServerConfirmation();
    void mapCentreClosedWithoutConfirmEmitsNothing_data();
    void mapCentreClosedWithoutConfirmEmitsNothing();
    void passwordEditsAreMasked_data();
    void passwordEditsAreMasked();
    void formsFollowTheTranslator_data();
    void formsFollowTheTranslator();
    void boxesInEnglish_data();
    void boxesInEnglish();
    void signalsAndSlotsInOrder_data();
    void signalsAndSlotsInOrder();
};

// No emits nothing and hides the dialog. Yes emits on every click and leaves the dialog shown.
void SmallDialogsTest::restartServiceConfirmation()
{
    RestartServerDialog dialog;
    QSignalSpy spy(&dialog, &RestartServerDialog::RestartServiceSignal);
    dialog.show();
    QTest::mouseClick(Child<QPushButton>(dialog, "m_RestartNoBtn"), Qt::LeftButton);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!dialog.isVisible());

    // Yes does not close the dialog: the window closes it in its restart slot.
    dialog.show();
    // A second click on Yes emits again, so repeated confirmations are neither swallowed nor
    // blocked by the first one.
    QTest::mouseClick(Child<QPushButton>(dialog, "m_RestartYesBtn"), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(Child<QPushButton>(dialog, "m_RestartYesBtn"), Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
}

// The same rules in the other order: two Yes clicks emit twice and keep the dialog open, and then
// No hides it without a third emission.
void SmallDialogsTest::restartUpdServerConfirmation()
{
    RestartUpdServerDialog dialog;
    QSignalSpy spy(&dialog, &RestartUpdServerDialog::RestartUpdServerSignal);
    dialog.show();
    QTest::mouseClick(Child<QPushButton>(dialog, "m_RestartYesBtn"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(dialog, "m_RestartYesBtn"), Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(Child<QPushButton>(dialog, "m_RestartNoBtn"), Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!dialog.isVisible());
}

void SmallDialogsTest::mapCentreClosedWithoutConfirmEmitsNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("close button") << false;
}

void SmallDialogsTest::mapCentreClosedWithoutConfirmEmitsNothing()
{
    QFETCH(bool, escape);
    // The dialog starts on centre 121.5, 31.2, and the longitude is edited to 100.0 before it is
    // dismissed. Any MapSetSignal would then carry the edit, and the test requires that none is
    // sent.
    MapSetDialog dialog(nullptr, 121.5, 31.2);
    QSignalSpy spy(&dialog, &MapSetDialog::MapSetSignal);
    dialog.show();
    Child<QDoubleSpinBox>(dialog, "LongitudedoubleSpinBox")->setValue(100.0);
    // Escape rejects a QDialog, while close() goes through its close event. The two rows cover
    // both ways of leaving without a confirm.
    if (escape)
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(spy.count(), 0);
}

void SmallDialogsTest::passwordEditsAreMasked_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("edit");
    // The two UserModifyDialog rows share the dialog and the edit. They differ only in their tags,
    // which are read below to choose the user type.
    QTest::newRow("remote login") << "RemoteLoginDialog" << "m_RemotePwdLineEdit";
    QTest::newRow("registration") << "UserRegisterDialog" << "m_PWDLineEdit";
    QTest::newRow("modification of a base user") << "UserModifyDialog" << "m_ModPWDLineEdit";
    QTest::newRow("modification of a rover user") << "UserModifyDialog" << "m_ModPWDLineEdit";
    QTest::newRow("local login") << "LocalLoginDialog" << "m_PasswordLineEdit";
}

void SmallDialogsTest::passwordEditsAreMasked()
{
    QFETCH(QString, dialog);
    QFETCH(QString, edit);
    std::unique_ptr<QDialog> form;
    if (dialog == "RemoteLoginDialog") {
        form.reset(new RemoteLoginDialog);
    } else if (dialog == "UserModifyDialog") {
        auto* modify = new UserModifyDialog;
        form.reset(modify);
        UserOpMsg::UserInfo info;
        // currentDataTag tells the base row from the rover row, since no data column carries the
        // user type.
        info.set_user_type(QByteArray(QTest::currentDataTag()).contains("rover") ? UserOpMsg::USER_TYPE_ROVER_STATION
                                                                                 : UserOpMsg::USER_TYPE_BASE_STATION);
        info.set_user_password("stored");
        modify->SetUserInfo(info);
    } else {
        // The dialog is moved out of the Retextable. Its retext lambda is dropped with the
        // temporary and is never called here.
        form = Make(dialog).dialog;
    }
    QCOMPARE(Child<QLineEdit>(*form, qPrintable(edit))->echoMode(), QLineEdit::Password);
}

void SmallDialogsTest::formsFollowTheTranslator_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    struct Row { const char* object; const char* chinese; const char* english; };
    // Each row gives an object in TextOf's form, its Chinese text and its English text. The empty
    // object is the window title.
    const Row registerRows[] = {
        {"", "注册用户", "Register user info"}, {"m_UserTypeLabel", "用户类型：", "User type:"},
        {"m_UserNameLabel", "用户名：  ", "User name:"}, {"m_PWDLabel", "密码：    ", "Password:"},
        {"m_ContactPersonLabel", "联系人：  ", "Contact Person:"}, {"m_ContactTeleLabel", "联系电话：", "Phone:"},
        {"m_EmailLabel", "邮箱：    ", "Email:"}, {"m_QQLabel", "QQ：      ", "Skype:"},
        {"m_CompanyLabel", "单位：    ", "Organization:"}, {"m_UserRoleLabel", "用户角色：", "User Role:"},
        {"m_RegisterBtn", "注册", "Register"}, {"m_RegisterCancelBtn", "退出", "Exit"},
        {"m_UserTypeCombo:0", "基站用户", "Base user"}, {"m_UserTypeCombo:1", "移动站用户", "Rover user"},
        {"m_UserTypeCombo:2", "管理员", "Administrator"}, {"m_UserRoleCombo:0", "普通用户", "General User"},
        {"m_UserRoleCombo:1", "超级用户", "Super User"},
        // The period texts have no English.
        {"m_validRadioButton", "有效期限", "有效期限"}, {"m_UserExpireLabel", "有效期限", "有效期限"},
        {"m_activationRadioButton", "激活期限（首次上线自动激活）", "激活期限（首次上线自动激活）"},
        {"m_userActivationLabel", "激活期限（天数）  ", "激活期限（天数）  "},
    };
    const Row modifyRows[] = {
        {"", "修改用户", "Modify user info"}, {"m_ModUserTypeLabel", "用户类型：", "User type:"},
        {"m_ModUserIDLabel", "用户ID：  ", "User ID:"}, {"m_ModUserNameLabel", "用户名：  ", "User name:"},
        {"m_ModPWDLabel", "密码：    ", "Password:"}, {"m_ModContactPersonLabel", "联系人：  ", "Contact Person:"},
        {"m_ModContactTeleLabel", "联系电话：", "Phone:"}, {"m_ModEmailLabel", "邮箱：    ", "Email:"},
        {"m_ModQQLabel", "QQ：      ", "Skype:"}, {"m_ModCompanyLabel", "单位：    ", "Organization:"},
        {"m_ModUserRoleLabel", "用户角色：", "User Role:"}, {"m_ModModifyBtn", "修改", "Modify"},
        {"m_ModModifyCancelBtn", "退出", "Exit"}, {"m_ModUserTypeCombo:0", "基站用户", "Base user"},
        {"m_ModUserTypeCombo:1", "移动站用户", "Rover user"}, {"m_ModUserTypeCombo:2", "管理员", "Administrator"},
        {"m_ModUserRoleCombo:0", "普通用户", "General User"}, {"m_ModUserRoleCombo:1", "超级用户", "Super User"},
        {"m_ModUserExpireLabel", "有效期限", "有效期限"},
    };
    const Row deleteRows[] = {
        {"", "删除用户", "Delete user"}, {"m_DelUserLabel", "是否删除此用户？", "Whether to delete this user?"},
        {"m_DelUserYesBtn", "是", "Yes"}, {"m_DelUserNoBtn", "否", "No"},
    };
    const Row localRows[] = {
        {"", "本地登录", "Local login"}, {"m_UserNameLabel", "用户名：", "User name:"},
        {"m_PasswordLabel", "密码：  ", "Password:"}, {"m_LocalLoginInBtn", "登录", "Login"},
        {"m_LocalLoginOutBtn", "退出", "Logout"},
    };
    // The row tags read as "<dialog> <object>", with "title" for the window title, so each of the
    // four tables yields distinct tags.
    const auto add = [](const char* dialog, const auto& rows) {
        for (const Row& row : rows)
            QTest::addRow("%s %s", dialog, *row.object ? row.object : "title")
                << dialog << row.object << U(row.chinese) << U(row.english);
    };
    add("UserRegisterDialog", registerRows);
    add("UserModifyDialog", modifyRows);
    add("UserDeleteDialog", deleteRows);
    add("LocalLoginDialog", localRows);
}

void SmallDialogsTest::formsFollowTheTranslator()
{
    QFETCH(QString, dialog);
    QFETCH(QString, object);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    // First the dialog's untranslated text is checked, before any translator is installed.
    Retextable form = Make(dialog);
    QCOMPARE(TextOf(*form.dialog, object), chinese);

    QTranslator translator;
    // orvane_en.qm is looked for beside the test binary, so the test fails if the built
    // translation is not copied there.
    QVERIFY(translator.load(QCoreApplication::applicationDirPath() + "/orvane_en.qm"));
    QCoreApplication::installTranslator(&translator);
    form.retext();
    const QString translated = TextOf(*form.dialog, object);
    // The translator is removed before the comparison. QCOMPARE returns on a mismatch, and this
    // order keeps a failure from leaving English installed for later rows.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(translated, english);

    // Re-texting after removal must bring the Chinese back, which shows that retext reads the
    // installed translators on each call.
    form.retext();
    QCOMPARE(TextOf(*form.dialog, object), chinese);
}

void SmallDialogsTest::boxesInEnglish_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("registration refused") << 0 << "" << "Please input user name!!!";
    QTest::newRow("registration succeeded") << 1 << "Information" << "Register Success";
    QTest::newRow("registration failed") << 2 << "Information" << "Register Failed";
    QTest::newRow("modification succeeded") << 3 << "Information" << "Modified Success";
    QTest::newRow("modification failed") << 4 << "Information" << "Modified Failed";
    QTest::newRow("lists updated") << 5 << "Update black and white lists" << "Black and white lists updated";
    QTest::newRow("lists too long") << 6 << "Error" << "The lists are too long to send";
}

void SmallDialogsTest::boxesInEnglish()
{
    QFETCH(int, box);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // The translator is installed before the dialogs are built, so their own texts and the boxes
    // they raise are translated.
    QTranslator translator;
    QVERIFY(translator.load(QCoreApplication::applicationDirPath() + "/orvane_en.qm"));
    QCoreApplication::installTranslator(&translator);
    MessageBoxRecorder boxes;
    UserRegisterDialog registration;
    UserModifyDialog modification;
    StationBWListDialog lists;
    switch (box) {
    // Register on an empty form raises the "Please input user name!!!" box, whose title is
    // expected to be empty.
    case 0: QTest::mouseClick(Child<QPushButton>(registration, "m_RegisterBtn"), Qt::LeftButton); break;
    case 1: registration.ShowUserRegisterHintMsg(true); break;
    case 2: registration.ShowUserRegisterHintMsg(false); break;
    case 3: modification.ResetUserInfoTableSlot(true); break;
    case 4: modification.ResetUserInfoTableSlot(false); break;
    case 5:
    case 6:
        // One black-list entry of 10 characters leads to the success box, and one of 3000
        // characters to the "too long to send" box. Both cases go through the same update button.
        lists.m_BlackListModel->appendRow(new QStandardItem(QString(box == 5 ? 10 : 3000, 'x')));
        QTest::mouseClick(Child<QPushButton>(lists, "bn_update"), Qt::LeftButton);
        break;
    }
    // The translator is removed before the checks for the same reason as above: a failing QCOMPARE
    // returns at once.
    QCoreApplication::removeTranslator(&translator);
    // Exactly one box must have been recorded, so a case that raised a second box, or none, fails
    // here.
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes()[0].title, title);
    QCOMPARE(boxes.Boxes()[0].text, text);
}

void SmallDialogsTest::signalsAndSlotsInOrder_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("methods");
    // The expected signatures are in the order the meta-object lists them, with signals first and
    // then slots and invokables.
    QTest::newRow("registration") << "UserRegisterDialog"
                                  << QStringList{"RegisterUserSignal(UserOpMsg::UserOpRequest)", "registerUserInfo()",
                                                 "QuitRegisterDialog()", "DisplayRoleCombox(int)",
                                                 "ShowUserRegisterHintMsg(bool)", "ShowValidPeriod()",
                                                 "ShowActivationPeriod()"};
    QTest::newRow("modification") << "UserModifyDialog"
                                  << QStringList{"ModifyUserInfoSignal(UserOpMsg::UserOpRequest)",
                                                 "ResetUserInfoTableSignal(bool)", "ModifyUserInfoRequest()",
                                                 "ResetUserInfoTableSlot(bool)"};
    // Deletion and local login declare no signals or slots of their own, so an empty list is
    // expected.
    QTest::newRow("deletion") << "UserDeleteDialog" << QStringList{};
    QTest::newRow("local login") << "LocalLoginDialog" << QStringList{};
    QTest::newRow("lists") << "StationBWListDialog"
                           << QStringList{"CommonMsgSignal(CommonMsg::MessageBody)", "update_blackwhile_list()",
                                          "on_cancel_click()", "onWhiteToBlack()", "onBlackToWhite()",
                                          "InsertToBlackList(std::string)", "InsertToWhiteList(std::string)"};
}

void SmallDialogsTest::signalsAndSlotsInOrder()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, methods);
    const QMetaObject* const all[] = {&UserRegisterDialog::staticMetaObject, &UserModifyDialog::staticMetaObject,
                                      &UserDeleteDialog::staticMetaObject, &LocalLoginDialog::staticMetaObject,
                                      &StationBWListDialog::staticMetaObject};
    const QMetaObject* meta = nullptr;
    // The meta-object is chosen by class name. A name not in the array leaves it null, and the
    // QVERIFY below fails.
    for (const QMetaObject* candidate : all) {
        if (dialog == candidate->className())
            meta = candidate;
    }
    QVERIFY(meta);
    QStringList found;
    // Starting at methodOffset skips the methods inherited from QDialog and its bases, so only the
    // class's own methods are listed.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        found << QString::fromLatin1(meta->method(i).methodSignature());
    QCOMPARE(found, methods);
}

// QTEST_MAIN creates a full application, because the dialogs are widgets and need one.
QTEST_MAIN(SmallDialogsTest)
#include "SmallDialogsTest.moc"
