// The user and station dialogs through the main window against the test
// peer: each request the peer records decodes to what the dialog built, and
// each answer pushed under the request's session id reaches the dialog.
#include <QtTest>

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTextEdit>

#include <memory>

#include "CommonMsg.pb.h"
#include "DisplayWidget.h"
#include "KYVShell.h"
#include "RemoteLoginDialog.h"
#include "RestartServerDialog.h"
#include "StationBWListDialog.h"
#include "UpdClientInfoMsg.pb.h"
#include "UserModifyDialog.h"
#include "UserOpMsg.pb.h"
#include "UserRegisterDialog.h"
#include "support/ChildWidget.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestPeer.h"
#include "support/WindowFixture.h"
#include "support/WindowProbes.h"

using namespace OrvaneTest;

namespace {

// Converts a UTF-8 literal to QString so the non-ASCII menu, box and log texts below compare equal
// to the widgets' own texts.
QString U(const char* text) { return QString::fromUtf8(text); }

// Walks every top-level menu of the bar named "MainMenuBar" and returns the first entry whose text
// matches exactly; a missing entry aborts the whole run through qFatal rather than handing back
// null to the caller.
QAction* MenuAction(KYVShell* window, const char* text)
{
    auto* bar = Child<QMenuBar>(*window, "MainMenuBar");
    for (QAction* menu : bar->actions()) {
        for (QAction* action : menu->menu()->actions()) {
            if (action->text() == U(text))
                return action;
        }
    }
    // qFatal ends the process, so the return after it only satisfies the compiler.
    qFatal("no menu action %s", text);
    return nullptr;
}

// A payload that does not parse as a user request aborts the run and names the frame kind, so a
// kind carrying another message type shows up at once.
UserOpMsg::UserOpRequest ParseUserRequest(const PeerFrame& frame)
{
    UserOpMsg::UserOpRequest request;
    if (!request.ParseFromString(frame.payload))
        qFatal("kind %d does not decode to a user request", frame.kind);
    return request;
}

// Builds a response with only ack_status set; tests either push it under a request's session id or
// script it as the peer's answer for a kind.
UserOpMsg::UserOpResponse Answer(int status)
{
    UserOpMsg::UserOpResponse answer;
    answer.set_ack_status(status);
    return answer;
}

// Reads column 0 of each row in row order, so comparisons also check order, e.g. a reply listing
// "b2" before "b1" must keep b2 first.
QStringList Texts(const QStandardItemModel* model)
{
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->item(row, 0)->text();
    return out;
}

// Decodes every recorded kind-0 frame, in the order FramesOfKind returns them, into its JSON text;
// callers index it with a count of kind-0 frames taken earlier.
QStringList CommonMsgTexts(const TestPeer& peer)
{
    QStringList texts;
    for (const PeerFrame& frame : FramesOfKind(peer, 0)) {
        CommonMsg::MessageBody body;
        if (!body.ParseFromString(frame.payload))
            qFatal("kind 0 does not decode to a JSON message");
        texts << QString::fromStdString(body.msg());
    }
    return texts;
}

// The "MsgId" and "MsgData" of a black/white-list request.
QJsonObject ListRequest(const PeerFrame& frame)
{
    CommonMsg::MessageBody body;
    body.ParseFromString(frame.payload);
    // Text that is not JSON, or not a JSON object, yields an empty object, so later lookups give 0
    // or empty values and the comparisons fail instead of crashing.
    return QJsonDocument::fromJson(QByteArray::fromStdString(body.msg())).object();
}

// QJsonDocument writes keys in sorted order, so "MsgData" comes before "MsgId" in every expected
// request text, and the query carries a null MsgData.
const char kQuery[] = "{\"MsgData\":null,\"MsgId\":1000}";

} // namespace

// Each slot runs against a fresh peer and window built in init() and torn down in cleanup().
class UserStationDialogsLoopbackTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registration_data();
    void registration();
    void modification_data();
    void modification();
    void serviceRestartFromItsDialog();
    void listsFromTheMenuAndTheirUpdate();
    void blackWhiteListReplyRefillsDialog_data();
    void blackWhiteListReplyRefillsDialog();
    void addingStationToListMovesItAndSendsChangeThenQuery_data();
    void addingStationToListMovesItAndSendsChangeThenQuery();

private:
    // A later answer or notice that the window reports in the UPD log pane:
    // once it is there, everything pushed before it has reached the window.
    void WaitForMark(const char* mark);

    // Reset last in cleanup, only after the window that connects to it has been deleted.
    std::unique_ptr<TestPeer> m_Peer;
    // Owned by the test and deleted in cleanup; the dialogs looked up with findChild are its
    // children and already exist, hidden, before any menu entry is triggered.
    KYVShell* m_Window = nullptr;
    // Their direct connections run on the window's threads: they go after the window.
    std::unique_ptr<SignalRecorder> m_Recorder;
    // Built only by the list-refill test; in the other tests it stays null and resetting it does
    // nothing.
    std::unique_ptr<GuiThreadProbe> m_Probe;
};

void UserStationDialogsLoopbackTest::initTestCase()
{
    // With no start-up pause the window reaches the online state quickly, and hiding or closing
    // dialogs must not quit the application while tests still run.
    KYVShell::SetStartupPauseMs(0);
    QApplication::setQuitOnLastWindowClosed(false);
}

void UserStationDialogsLoopbackTest::init()
{
    // No relogin and no page refresh: the only frames are the test's own.
    KYVShellTimings timings = WithoutRelogin(ShortTimings());
    // An hour lies far beyond any wait in these tests, so no periodic refresh frame mixes into the
    // frame counts.
    timings.refreshIntervalMs = 3600 * 1000;
    KYVShell::SetTimings(timings);
    m_Peer.reset(new TestPeer());
    m_Peer->SetLoginAnswer(20, 1);
    // Answers come from the test: scripted per kind, or pushed under the request's session id.
    m_Peer->SetAnswerOthers(false);
    // A fresh address per test keeps one test's peer from meeting the next one's; the config
    // naming it is written before the window is constructed and removed again in cleanup.
    const std::string address = NextAddress();
    QVERIFY(m_Peer->Start(address, 8097));
    WriteConfig(address, true);
    m_Window = new KYVShell();
    QTRY_VERIFY_WITH_TIMEOUT(m_Window->GetLoginState() == LOGIN_STATE_ONLINE, kWaitMs);
    // The list query that follows the login.
    QVERIFY(m_Peer->WaitForKind(0, kWaitMs));
}

void UserStationDialogsLoopbackTest::cleanup()
{
    // The window goes first, then the recorder and probe, whose direct connections run on the
    // window's threads, and the peer last.
    delete m_Window;
    m_Window = nullptr;
    m_Recorder.reset();
    m_Probe.reset();
    m_Peer.reset();
    QFile::remove(ConfigPath());
}

void UserStationDialogsLoopbackTest::WaitForMark(const char* mark)
{
    UpdClientInfoMsg::UpdLogInfoNotify notice;
    notice.set_log_info(mark);
    QVERIFY(m_Peer->PushNotice(2010, notice));
    auto* pane = Child<QTextEdit>(*m_Window, "UpdLogTextEdit");
    QTRY_VERIFY_WITH_TIMEOUT(pane->toPlainText().contains(mark), kWaitMs);
}

void UserStationDialogsLoopbackTest::registration_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("box");  // empty: the dialog hears nothing
    QTest::newRow("20 registered, edits cleared") << 20 << U("注册成功");
    QTest::newRow("32 name taken, edits kept") << 32 << U("注册失败");
    // The empty literal becomes an empty QString, which registration() reads as "no box expected".
    QTest::newRow("99 is not reported") << 99 << "";
}

void UserStationDialogsLoopbackTest::registration()
{
    QFETCH(int, status);
    QFETCH(QString, box);
    // The dialog is looked up before the menu shows it; triggering the entry is what must make it
    // visible.
    auto* dialog = m_Window->findChild<UserRegisterDialog*>();
    MenuAction(m_Window, "注册")->trigger();
    QVERIFY(dialog->isVisible());
    Child<QLineEdit>(*dialog, "m_UserNameLineEdit")->setText(U("用户一"));
    Child<QLineEdit>(*dialog, "m_PWDLineEdit")->setText("pw1");
    Child<QLineEdit>(*dialog, "m_EmailLineEdit")->setText("a@b.c");
    QTest::mouseClick(Child<QPushButton>(*dialog, "m_RegisterBtn"), Qt::LeftButton);

    PeerFrame frame;
    // Fills frame with a recorded kind-11 frame, whose session id is needed to push the answer
    // back to this request.
    QVERIFY(m_Peer->WaitForKind(11, kWaitMs, &frame));
    const UserOpMsg::UserOpRequest request = ParseUserRequest(frame);
    QCOMPARE(request.user_info_size(), 1);
    QCOMPARE(QString::fromStdString(request.user_info(0).user_name()), U("用户一"));
    // QVERIFY2 instead of QCOMPARE so a failing check does not print the password.
    QVERIFY2(request.user_info(0).user_password() == "pw1", "another password was sent (not printed)");
    QCOMPARE(request.user_info(0).mail(), std::string("a@b.c"));
    // The test types no activation period, so this value must come from the dialog itself.
    QCOMPARE(request.user_info(0).activation_period(), 10);

    // Pushed from here, the answer goes out before the mark that follows it.
    MessageBoxRecorder boxes;
    QVERIFY(m_Peer->PushFrame(1011, frame.sessionId, Answer(status)));
    WaitForMark("after the registration answer");
    // Only status 20 clears the edits; 32 and 99 leave what was typed in place.
    const bool cleared = status == 20;
    if (box.isEmpty()) {
        QCOMPARE(boxes.Boxes().size(), 0);
    } else {
        QCOMPARE(boxes.Boxes().size(), 1);
        QCOMPARE(boxes.Boxes()[0].title, U("提示"));
        QCOMPARE(boxes.Boxes()[0].text, box);
    }
    QCOMPARE(Child<QLineEdit>(*dialog, "m_UserNameLineEdit")->text(), cleared ? QString() : U("用户一"));
    QCOMPARE(Child<QLineEdit>(*dialog, "m_EmailLineEdit")->text(), cleared ? QString() : QString("a@b.c"));
    // Exactly one log line with this text on success and none otherwise; the dialog stays open in
    // every row.
    QCOMPARE(LogCount(m_Window, "注册成功"), cleared ? 1 : 0);
    QVERIFY(dialog->isVisible());
}

void UserStationDialogsLoopbackTest::modification_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("box");
    QTest::newRow("20 shows success") << 20 << U("修改成功");
    QTest::newRow("51 shows failure") << 51 << U("修改失败");
}

void UserStationDialogsLoopbackTest::modification()
{
    QFETCH(int, status);
    QFETCH(QString, box);
    auto* dialog = m_Window->findChild<UserModifyDialog*>();
    UserOpMsg::UserInfo account;
    account.set_id(42);
    account.set_user_type(UserOpMsg::USER_TYPE_ROVER_STATION);
    account.set_user_name("rover7");
    account.set_user_password("old");
    account.set_expiredate_time("2025/6/30 00:00:00");
    // The dialog is filled directly with an account rather than through the menu, and only the
    // company is edited.
    dialog->SetUserInfo(account);
    dialog->show();
    Child<QLineEdit>(*dialog, "m_ModCompanyLineEdit")->setText("New Co");
    // Scripted before the click: with SetAnswerOthers(false) the peer answers kind 13 with this
    // status only because of this line.
    m_Peer->SetAnswer(13, Answer(status));
    MessageBoxRecorder boxes;
    QTest::mouseClick(Child<QPushButton>(*dialog, "m_ModModifyBtn"), Qt::LeftButton);

    PeerFrame frame;
    QVERIFY(m_Peer->WaitForKind(13, kWaitMs, &frame));
    const UserOpMsg::UserOpRequest request = ParseUserRequest(frame);
    QCOMPARE(request.user_info_size(), 1);
    const UserOpMsg::UserInfo& sent = request.user_info(0);
    // Fields the test did not edit, such as id, name, type and expiry date, must pass through
    // unchanged from the account.
    QCOMPARE(int(sent.id()), 42);
    QCOMPARE(sent.user_name(), std::string("rover7"));
    QCOMPARE(int(sent.user_type()), int(UserOpMsg::USER_TYPE_ROVER_STATION));
    QCOMPARE(sent.company(), std::string("New Co"));
    QCOMPARE(sent.expiredate_time(), std::string("2025/6/30 00:00:00"));

    // The box comes only after the scripted answer arrives, hence the polling wait; it must be
    // parented to the dialog, which then hides in both rows.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.Boxes().size(), 1, kWaitMs);
    QCOMPARE(boxes.Boxes()[0].text, box);
    QVERIFY(boxes.Boxes()[0].parent == dialog);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), kWaitMs);
}

void UserStationDialogsLoopbackTest::serviceRestartFromItsDialog()
{
    auto* dialog = m_Window->findChild<RestartServerDialog*>();
    MenuAction(m_Window, "重启服务")->trigger();
    QVERIFY(dialog->isVisible());
    QTest::mouseClick(Child<QPushButton>(*dialog, "m_RestartYesBtn"), Qt::LeftButton);
    // Exactly one kind-18 frame, after which the restart dialog is hidden, the remote-login dialog
    // is shown and the restart text is logged once.
    QVERIFY(m_Peer->WaitForKind(18, kWaitMs));
    QCOMPARE(CountKind(*m_Peer, 18), 1);
    QVERIFY(!dialog->isVisible());
    QVERIFY(m_Window->findChild<RemoteLoginDialog*>()->isVisible());
    QCOMPARE(LogCount(m_Window, "重启服务中..."), 1);
}

void UserStationDialogsLoopbackTest::listsFromTheMenuAndTheirUpdate()
{
    auto* dialog = m_Window->findChild<StationBWListDialog*>();
    const int before = CountKind(*m_Peer, 0);
    QList<bool> shownWhenSent;
    // Records the dialog's visibility at each emission; the expected {false} means the query is
    // sent exactly once and before the dialog is shown.
    connect(dialog, &StationBWListDialog::CommonMsgSignal, [&] { shownWhenSent << dialog->isVisible(); });
    MenuAction(m_Window, "站点黑白名单管理")->trigger();
    QCOMPARE(shownWhenSent, QList<bool>{false});
    QVERIFY(dialog->isVisible());
    // Opening the dialog adds exactly one kind-0 frame, the query.
    QTRY_COMPARE_WITH_TIMEOUT(CountKind(*m_Peer, 0), before + 1, kWaitMs);
    QCOMPARE(CommonMsgTexts(*m_Peer).last(), QString(kQuery));

    // The answer to the query fills the lists.
    const PeerFrame query = FramesOfKind(*m_Peer, 0).back();
    CommonMsg::MessageBody reply;
    reply.set_msg(R"({"MsgId":1000,"MsgData":{"blacklist":["b2","b1"],"whitelist":["w1"]}})");
    // The reply goes back under the query's session id, and its list order must survive into the
    // models.
    QVERIFY(m_Peer->PushFrame(1000, query.sessionId, reply));
    QTRY_COMPARE_WITH_TIMEOUT(Texts(dialog->m_BlackListModel), (QStringList{"b2", "b1"}), kWaitMs);
    QCOMPARE(Texts(dialog->m_WhiteListModel), QStringList{"w1"});

    MessageBoxRecorder boxes;
    // The box is checked without polling, so the update click raises it before mouseClick returns,
    // and the dialog hides.
    QTest::mouseClick(Child<QPushButton>(*dialog, "bn_update"), Qt::LeftButton);
    QCOMPARE(boxes.Boxes().size(), 1);
    QVERIFY(!dialog->isVisible());
    // A query sent after the update arrives after it on the same connection:
    // once it is there, every frame of the update is there too.
    dialog->QueryBlackWhiteList();
    // Three frames since opening: the menu's query, the update carrying the current lists with
    // MsgId 1001, and the direct query.
    QTRY_COMPARE_WITH_TIMEOUT(CountKind(*m_Peer, 0), before + 3, kWaitMs);
    const QStringList texts = CommonMsgTexts(*m_Peer);
    QCOMPARE(texts.at(before + 1),
             QString(R"({"MsgData":{"blacklist":["b2","b1"],"whitelist":["w1"]},"MsgId":1001})"));
    QCOMPARE(texts.at(before + 2), QString(kQuery));
}

void UserStationDialogsLoopbackTest::blackWhiteListReplyRefillsDialog_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("black");
    QTest::addColumn<QStringList>("white");
    // Only a well-formed reply with a numeric MsgId touches the lists: missing MsgData keeps the
    // old rows, a non-object MsgData empties both, and text MsgId or broken JSON is ignored.
    QTest::newRow("lists replace the old rows")
        << R"({"MsgId":1000,"MsgData":{"blacklist":["A"],"whitelist":[]}})" << QStringList{"A"} << QStringList{};
    QTest::newRow("no MsgData changes nothing") << R"({"MsgId":1000})" << QStringList{"old black"}
                                                 << QStringList{"old white"};
    QTest::newRow("MsgData not an object empties both") << R"({"MsgId":1000,"MsgData":5})" << QStringList{}
                                                         << QStringList{};
    QTest::newRow("MsgId as text is ignored") << R"({"MsgId":"1000","MsgData":{"blacklist":["B"]}})"
                                               << QStringList{"old black"} << QStringList{"old white"};
    QTest::newRow("not JSON is ignored") << "{broken" << QStringList{"old black"} << QStringList{"old white"};
}

void UserStationDialogsLoopbackTest::blackWhiteListReplyRefillsDialog()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, black);
    QFETCH(QStringList, white);
    m_Recorder.reset(new SignalRecorder(m_Window));
    SignalRecorder& recorder = *m_Recorder;
    auto* dialog = m_Window->findChild<StationBWListDialog*>();
    // The start-up query is left unanswered: only the pushed reply reaches the lists.
    QVERIFY(m_Peer->WaitForKind(0, kWaitMs));
    dialog->ClearLists();
    dialog->m_BlackListModel->appendRow(new QStandardItem("old black"));
    dialog->m_WhiteListModel->appendRow(new QStandardItem("old white"));
    // Created after the pre-fill, so only changes caused by the pushed reply are recorded.
    m_Probe.reset(new GuiThreadProbe(m_Window));

    CommonMsg::MessageBody body;
    body.set_msg(reply.toStdString());
    // The session id belongs to no request, so the expected refill shows the reply is applied
    // whatever session it comes under.
    QVERIFY(m_Peer->PushFrame(1000, 910000, body));
    UpdClientInfoMsg::UpdLogInfoNotify mark;
    mark.set_log_info("after the reply");
    QVERIFY(m_Peer->PushNotice(2010, mark));
    QTRY_VERIFY_WITH_TIMEOUT(recorder.m_Events.contains("upd:after the reply"), kWaitMs);
    // The refill was posted before the mark's signal: it has run by now.
    auto texts = [](QStandardItemModel* model) {
        QStringList list;
        for (int row = 0; row < model->rowCount(); ++row)
            list << model->item(row, 0)->text();
        return list;
    };
    QCOMPARE(texts(dialog->m_BlackListModel), black);
    QCOMPARE(texts(dialog->m_WhiteListModel), white);
    // Rows that keep the old black list are not checked for touches; in every row nothing may
    // change off the GUI thread.
    if (black != QStringList{"old black"})
        QVERIFY(m_Probe->Touched("black list"));
    QVERIFY2(m_Probe->OffGuiThread().isEmpty(),
             qPrintable("changed off the GUI thread: " + m_Probe->OffGuiThread().join(", ")));
}

void UserStationDialogsLoopbackTest::addingStationToListMovesItAndSendsChangeThenQuery_data()
{
    QTest::addColumn<bool>("toBlack");
    QTest::newRow("to the black list") << true;
    QTest::newRow("to the white list") << false;
}

void UserStationDialogsLoopbackTest::addingStationToListMovesItAndSendsChangeThenQuery()
{
    QFETCH(bool, toBlack);
    // The start-up query has gone out; only the new requests count from here.
    QVERIFY(m_Peer->WaitForKind(0, kWaitMs));
    auto* dialog = m_Window->findChild<StationBWListDialog*>();
    QStandardItemModel* target = toBlack ? dialog->m_BlackListModel : dialog->m_WhiteListModel;
    QStandardItemModel* other = toBlack ? dialog->m_WhiteListModel : dialog->m_BlackListModel;
    dialog->ClearLists();
    // S1 starts in the other list; after the add it must sit at the end of the target list, after
    // T1, while S2 stays put.
    other->appendRow(new QStandardItem("S1"));
    other->appendRow(new QStandardItem("S2"));
    target->appendRow(new QStandardItem("T1"));
    m_Peer->ClearFrames();

    auto* display = m_Window->findChild<DisplayWidget*>();
    if (toBlack)
        emit display->SendAddToBlacklistSignal("S1");
    else
        emit display->SendAddToWhitelistSignal("S1");

    // The models change at once, before any answer.
    QCOMPARE(Texts(other), QStringList{"S2"});
    QCOMPARE(Texts(target), (QStringList{"T1", "S1"}));
    // Two requests: the change, then the query of both lists. (The start-up's
    // service configuration request may still come in after the clear.)
    QTRY_VERIFY_WITH_TIMEOUT(CountKind(*m_Peer, 0) >= 2, kWaitMs);
    const std::vector<PeerFrame> frames = FramesOfKind(*m_Peer, 0);
    // The wait accepts two or more, but exactly two kind-0 frames must be recorded.
    QCOMPARE(int(frames.size()), 2);
    const QJsonObject change = ListRequest(frames[0]);
    QCOMPARE(change.value("MsgId").toInt(), 1002);
    const QJsonObject data = change.value("MsgData").toObject();
    // The change carries only the target list's key, holding just the added station rather than
    // the whole list.
    QCOMPARE(data.keys(), QStringList{toBlack ? "blacklist" : "whitelist"});
    QCOMPARE(data.value(toBlack ? "blacklist" : "whitelist").toArray(), QJsonArray{"S1"});
    // The second frame is the query of both lists, which follows the change.
    QCOMPARE(ListRequest(frames[1]).value("MsgId").toInt(), 1000);
}

// QTEST_MAIN creates the application object and runs every private slot in turn, with each _data
// row run separately.
QTEST_MAIN(UserStationDialogsLoopbackTest)
#include "UserStationDialogsLoopbackTest.moc"
