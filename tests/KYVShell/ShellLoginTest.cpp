// The main window against the test peer over loopback: automatic login,
// page refresh, relogin when the heartbeat stops, logout, the server message
// handlers and the signal wiring. Every timing is shortened for the test; the
// program runs from its own folder, so the configuration file beside it is
// private to it.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "AboutSoftDialog.h"
#include "CasterConfigDialog.h"
#include "DisplayWidget.h"
#include "CommonMsg.pb.h"
#include "KYVShell.h"
#include "LoginMsg.pb.h"
#include "LoginOutDialog.h"
#include "MapSetDialog.h"
#include "MenuToolBarWidget.h"
#include "PPPRAAddStationDialog.h"
#include "PPPRAInfoMsg.pb.h"
#include "PPPRALoginDialog.h"
#include "PPPRALogoutDialog.h"
#include "PlatformClock.h"
#include "ProcessMsg.h"
#include "ProtoClient.h"
#include "RemoteLoginDialog.h"
#include "RestartUpdServerDialog.h"
#include "ServiceOpMsg.pb.h"
#include "ShellConfig.h"
#include "StationBWListDialog.h"
#include "StationInfoMsg.pb.h"
#include "StoredPassword.h"
#include "UPDAlgorithmConfigDialog.h"
#include "UpdClientInfoMsg.pb.h"
#include "UpdStationModifyDialog.h"
#include "UpdStationRegisterDialog.h"
#include "UserOpMsg.pb.h"
#include "support/Answers.h"
#include "support/ConfigFile.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestPeer.h"
#include "support/WindowFixture.h"

using OrvaneTest::ConfigInode;
using OrvaneTest::ConfigPath;
using OrvaneTest::CountKind;
using OrvaneTest::FramesOfKind;
using OrvaneTest::kWaitMs;
using OrvaneTest::LogCount;
using OrvaneTest::LogText;
using OrvaneTest::NextAddress;
using OrvaneTest::PeerFrame;
using OrvaneTest::QuickLoginTimeout;
using OrvaneTest::ShortTimings;
using OrvaneTest::WithoutRelogin;
using OrvaneTest::WriteConfig;
using OrvaneTest::TestPeer;

namespace {

const char kTimeoutText[] = "登录响应超时,登录失败！";
const char kReloginText[] = "与服务断开连接，尝试登录...";

bool LoggedInShown(KYVShell* window)
{
    return window->findChild<QLabel*>("LoginStatusLabel")->isVisible()
        && !window->findChild<QLabel*>("NotLoginStatusLabel")->isVisible();
}

QByteArray ConfigText()
{
    QFile file(ConfigPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The "MsgId" and "MsgData" of a black/white-list request.
QJsonObject ListRequest(const PeerFrame& frame)
{
    CommonMsg::MessageBody body;
    body.ParseFromString(frame.payload);
    return QJsonDocument::fromJson(QByteArray::fromStdString(body.msg())).object();
}

QStringList ModelTexts(QStandardItemModel* model)
{
    QStringList list;
    for (int row = 0; row < model->rowCount(); ++row)
        list << model->item(row, 0)->text();
    return list;
}

LoginMsg::LoginRequest ParseLogin(const PeerFrame& frame)
{
    LoginMsg::LoginRequest request;
    request.ParseFromString(frame.payload);
    return request;
}

// Passwords are compared with QVERIFY2 and this message, never with QCOMPARE,
// so that no password reaches the test's output.
const char kOtherPassword[] = "the login carried another password (not printed)";

// A keyring of the test's own: one answer for every look-up, and the
// user and server it was asked about.
class FakeKeyring : public CredentialSource
{
public:
    explicit FakeKeyring(KeyringLookupStatus status, std::string secret = {})
    {
        m_Answer.status = status;
        m_Answer.secret = std::move(secret);
        if (status == KeyringLookupStatus::Unavailable)
            m_Answer.reason = "no keyring in this test";
    }
    KeyringLookup Lookup(const std::string& user, const std::string& server) override
    {
        m_AskedUser = user;
        m_AskedServer = server;
        ++m_Lookups;
        return m_Answer;
    }
    KeyringLookup m_Answer;
    std::string m_AskedUser;
    std::string m_AskedServer;
    int m_Lookups = 0;
};

// Watches the window's relogin requests and time-outs where they are emitted
// (the watchdog thread), with the time of each.
class WatchdogLog
{
public:
    explicit WatchdogLog(KYVShell* window)
    {
        QObject::connect(window, &KYVShell::RemoteReloginSignal, window, [this] { Add(m_Relogins); },
                         Qt::DirectConnection);
        QObject::connect(window, &KYVShell::RemoteLoginResultSignal, window,
                         [this](int status, int) {
                             if (status == LOGIN_RESULT_TIMEOUT)
                                 Add(m_Timeouts);
                         },
                         Qt::DirectConnection);
    }
    std::vector<int64_t> Relogins() const { return Copy(m_Relogins); }
    std::vector<int64_t> Timeouts() const { return Copy(m_Timeouts); }

private:
    void Add(std::vector<int64_t>& list)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        list.push_back(MonotonicMs());
    }
    std::vector<int64_t> Copy(const std::vector<int64_t>& list) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return list;
    }
    mutable std::mutex m_Mutex;
    std::vector<int64_t> m_Relogins;
    std::vector<int64_t> m_Timeouts;
};

// The QObject::connect warnings printed while a window is built.
QStringList g_ConnectWarnings;
QtMessageHandler g_PreviousHandler = nullptr;

void CaptureConnectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith("QObject::connect"))
        g_ConnectWarnings.append(message);
    if (g_PreviousHandler)
        g_PreviousHandler(type, context, message);
}

// Records the thread on which the display and the dialogs are really changed,
// where the change happens: a widget's show and hide events are sent on the
// thread that calls show() or hide(), and a model or a text pane emits its
// change signals on the thread that edits it, so the direct connections and the
// event filter below run there too. A handler that reached a widget from its
// decode thread is caught here, whatever the window's signals do.
class GuiThreadProbe : public QObject
{
public:
    explicit GuiThreadProbe(KYVShell* window)
    {
        auto* lists = window->findChild<StationBWListDialog*>();
        for (QStandardItemModel* model : {lists->m_BlackListModel, lists->m_WhiteListModel}) {
            const QString name = model == lists->m_BlackListModel ? "black list" : "white list";
            connect(model, &QAbstractItemModel::rowsInserted, this, [this, name] { Touch(name); },
                    Qt::DirectConnection);
            connect(model, &QAbstractItemModel::rowsRemoved, this, [this, name] { Touch(name); },
                    Qt::DirectConnection);
            connect(model, &QAbstractItemModel::modelReset, this, [this, name] { Touch(name); },
                    Qt::DirectConnection);
        }
        for (const char* pane : {"LogTextEdit", "UpdLogTextEdit"}) {
            auto* edit = window->findChild<QTextEdit*>(pane);
            const QString name = pane;
            connect(edit, &QTextEdit::textChanged, this, [this, name] { Touch(name); }, Qt::DirectConnection);
        }
        // The display's user page, which a user modification answer brings up.
        window->findChild<QWidget*>("QueryWidget")->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            Touch(watched->objectName());
            break;
        default:
            break;
        }
        return false;
    }

    QStringList OffGuiThread() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_OffGuiThread;
    }
    bool Touched(const QString& name) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Touched.contains(name);
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Touched.clear();
    }

private:
    void Touch(const QString& name)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Touched.insert(name);
        if (QThread::currentThread() != qApp->thread())
            m_OffGuiThread.append(name);
    }
    mutable std::mutex m_Mutex;
    QSet<QString> m_Touched;
    QStringList m_OffGuiThread;
};

// Records, on the GUI thread, the window signals the handlers emit, in order.
class SignalRecorder : public QObject
{
public:
    explicit SignalRecorder(KYVShell* window)
    {
        auto add = [this](const QString& event) { m_Events.append(event); };
        // Emitted on a decode thread, delivered here queued.
        connect(window, &KYVShell::AddDisplayWidgetTextEditInfoSignal, this,
                [add](QString text) { add("log:" + text); });
        connect(window, &KYVShell::AddDisplayWidgetUpdTextEditInfoSignal, this,
                [add](QString text) { add("upd:" + text); });
        connect(window, &KYVShell::SetUserInfoSignal, this,
                [add](UserOpMsg::UserInfo info) { add("user:" + QString::fromStdString(info.user_name())); });
        connect(window, &KYVShell::DeleteUserInfoRespSignal, this,
                [add](int id) { add("deleted:" + QString::number(id)); });
        connect(window, &KYVShell::UserItemsRefreshSignal, this, [add] { add("refresh"); });
        connect(window, &KYVShell::UserRegisterHintMsgSignal, this,
                [add](bool ok) { add(ok ? "registered:true" : "registered:false"); });
        connect(window, &KYVShell::SetPageUserInfoSignal, this,
                [add](HeldAnswer<UserOpMsg::PageOfUserInfoResponse> page, int) {
                    add("userpage:" + QString::number(page->user_info_size()));
                });
        connect(window, &KYVShell::SetConfigServiceSignal, this,
                [add](ServiceOpMsg::ConfigServiceInfo) { add("config"); });
        connect(window, &KYVShell::ConfigServiceHintMsgSignal, this,
                [add](QString text) { add("confighint:" + text); });
        connect(window, &KYVShell::SetWarningConfigSignal, this,
                [add](ServiceOpMsg::WarningConfigInfo) { add("warnconfig"); });
        connect(window, &KYVShell::WarningSetHintMsgSignal, this,
                [add](QString text) { add("warnhint:" + text); });
        connect(window, &KYVShell::SetCtrlCenterVersionSignal, this,
                [add](QString version) { add("version:" + version); });
        connect(window, &KYVShell::ClearDisplayWidgetBaseTableViewSignal, this, [add] { add("clearbase"); });
        connect(window, &KYVShell::ClearDisplayWidgetRoverTableViewSignal, this, [add] { add("clearrover"); });
        connect(window, &KYVShell::DeviceLoginLogoutSignal, this, [add](QString name, int type, int status) {
            add(QString("device:%1,%2,%3").arg(name).arg(type).arg(status));
        });
        connect(window, &KYVShell::ReceivedServerStatusHeartSignal, this, [add] { add("heartbeat"); });
        connect(window, &KYVShell::RemoteLoginResultSignal, this,
                [add](int status, int role) { add(QString("login:%1,%2").arg(status).arg(role)); });
        connect(window, &KYVShell::SetBaseStationInfoSignal, this,
                [add](HeldAnswer<StationInfoMsg::BaseStationInfoResponse> answer, int) {
                    add("basepage:" + QString::number(answer->total_count()));
                });
        connect(window, &KYVShell::SetRoverStationInfoSignal, this,
                [add](HeldAnswer<StationInfoMsg::RoverStationInfoResponse> answer, int) {
                    add("roverpage:" + QString::number(answer->total_count()));
                });
        connect(window, &KYVShell::SetUpdClientInfoSignal, this,
                [add](HeldAnswer<UpdClientInfoMsg::ClientInfoResponse> answer, int) {
                    add("updpage:" + QString::number(answer->total_count()));
                });
        connect(window, &KYVShell::SetUpdCalculateInfoSignal, this,
                [add](HeldAnswer<UpdClientInfoMsg::GetUpdCalculateParaResponse>) { add("updpara"); });
        // Where the handlers emit: never on the GUI thread.
        connect(window, &KYVShell::AddDisplayWidgetTextEditInfoSignal, window,
                [this](QString) {
                    if (QThread::currentThread() == qApp->thread())
                        m_EmittedOnGuiThread = true;
                },
                Qt::DirectConnection);
    }

    QStringList m_Events;
    std::atomic<bool> m_EmittedOnGuiThread{false};
};

using MessageFactory = std::function<std::unique_ptr<google::protobuf::Message>()>;

template <typename T>
MessageFactory WithStatus(int status)
{
    return [status] {
        std::unique_ptr<T> message(new T());
        message->set_ack_status(status);
        return std::unique_ptr<google::protobuf::Message>(std::move(message));
    };
}

MessageFactory Users(int status, std::vector<std::pair<int, const char*>> users, bool page = false)
{
    return [status, users, page]() -> std::unique_ptr<google::protobuf::Message> {
        auto fill = [&](auto* message) {
            message->set_ack_status(status);
            for (const auto& user : users) {
                UserOpMsg::UserInfo* info = message->add_user_info();
                info->set_id(static_cast<uint32_t>(user.first));
                info->set_user_name(user.second);
            }
        };
        if (page) {
            std::unique_ptr<UserOpMsg::PageOfUserInfoResponse> message(new UserOpMsg::PageOfUserInfoResponse());
            fill(message.get());
            return message;
        }
        std::unique_ptr<UserOpMsg::UserOpResponse> message(new UserOpMsg::UserOpResponse());
        fill(message.get());
        return message;
    };
}

MessageFactory BaseStations(std::vector<const char*> names, int total = 0)
{
    return [names, total] {
        std::unique_ptr<StationInfoMsg::BaseStationInfoResponse> message(new StationInfoMsg::BaseStationInfoResponse());
        for (const char* name : names)
            message->add_base_station_info()->set_access_point(name);
        message->set_total_count(total);
        return std::unique_ptr<google::protobuf::Message>(std::move(message));
    };
}

MessageFactory Rover(const char* name, const char* mountPoint, int total = 0)
{
    return [name, mountPoint, total] {
        std::unique_ptr<StationInfoMsg::RoverStationInfoResponse> message(
            new StationInfoMsg::RoverStationInfoResponse());
        if (name) {
            StationInfoMsg::RoverStationInfo* info = message->add_rover_station_info();
            info->set_rover_station_name(name);
            info->set_access_point(mountPoint);
        }
        message->set_total_count(total);
        return std::unique_ptr<google::protobuf::Message>(std::move(message));
    };
}

struct HandlerCase
{
    const char* name;
    int kind;
    MessageFactory message;
    QStringList expected;
};

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

class ShellLoginTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void automaticLoginFromConfiguration_data();
    void automaticLoginFromConfiguration();
    void refreshAsksForPagesOnlyWhileLoggedIn();
    void heartbeatStopAsksForOneReloginPerTimeout_data();
    void heartbeatStopAsksForOneReloginPerTimeout();
    void unansweredAutomaticLoginTimesOutOnce();
    void noReloginAfterSuccessfulLogoutUntilNextLogin();
    void loginAnswerAfterLogoutKeepsWindowLoggedOut();
    void reloginWithoutStartupAddressUsesDialogSettings();
    void handlersTurnAnswersIntoSignalsOnGuiThread();
    void answersQueuedBehindABusyWindowOutliveTheSweep();
    void blackWhiteListReplyRefillsDialog_data();
    void blackWhiteListReplyRefillsDialog();
    void wiringWarnsOnlyForAbsentAlarmDialog();
    void savingCasterConfigurationRestartsService();
    void englishResultsFollowTheTranslation();
    void lateTimeoutAfterSuccessIsNotReported();
    void storedPasswordFromKeyringForLoginAndRelogin_data();
    void storedPasswordFromKeyringForLoginAndRelogin();
    void addingStationToListMovesItAndSendsChangeThenQuery_data();
    void addingStationToListMovesItAndSendsChangeThenQuery();
    void mapCentreReachesDisplayAtStartAndOnChange();
    void aboutEntryAsksServerVersionThenShowsClientVersion();
    void restartUpdServerSendsRequestAndShowsLoggedOut();
    void logoutNotAnsweredWith30CountsAsFailed_data();
    void logoutNotAnsweredWith30CountsAsFailed();
    void loginRewritesOnlyChangedAddressOrPort_data();
    void loginRewritesOnlyChangedAddressOrPort();
    void pppraLoginPagesAndLogoutUseThePPPRAConnection();
    void startWithoutConfigurationSendsNothing();
    void updStationDialogsSendTheirForms();
    void updParametersReadFillAndSave();
    void pppraDialogsDriveTheSecondConnection();

private:
    // Starts the peer on a new address, writes the configuration and builds
    // the window, which logs in when autoLogin is set.
    void StartWindow(bool autoLogin);
    void WaitForOnline();
    // Logged in automatically, without refresh or relogin unless refreshMs is given.
    void StartLoggedIn(int refreshMs = 3600 * 1000);

    std::unique_ptr<TestPeer> m_Peer;
    KYVShell* m_Window = nullptr;
    // Their direct connections run on the window's threads: they go after the window.
    std::unique_ptr<WatchdogLog> m_WatchdogLog;
    std::unique_ptr<SignalRecorder> m_Recorder;
    std::unique_ptr<GuiThreadProbe> m_Probe;
};

void ShellLoginTest::initTestCase()
{
    KYVShell::SetStartupPauseMs(0);
    KYVShell::SetTimings(ShortTimings());
    QApplication::setQuitOnLastWindowClosed(false);
}

void ShellLoginTest::init()
{
    KYVShell::SetTimings(ShortTimings());
    m_Peer.reset(new TestPeer());
}

void ShellLoginTest::cleanup()
{
    delete m_Window;
    m_Window = nullptr;
    m_WatchdogLog.reset();
    m_Recorder.reset();
    m_Probe.reset();
    m_Peer.reset();
    QFile::remove(ConfigPath());
}

void ShellLoginTest::StartWindow(bool autoLogin)
{
    const std::string address = NextAddress();
    QVERIFY(m_Peer->Start(address, 8097));
    WriteConfig(address, autoLogin);
    m_Window = new KYVShell();
}

void ShellLoginTest::WaitForOnline()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_Window->GetLoginState() == LOGIN_STATE_ONLINE, kWaitMs);
}

void ShellLoginTest::StartLoggedIn(int refreshMs)
{
    KYVShellTimings timings = WithoutRelogin(ShortTimings());
    timings.refreshIntervalMs = refreshMs;
    KYVShell::SetTimings(timings);
    m_Peer->SetLoginAnswer(20, 1);
    StartWindow(true);
    WaitForOnline();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedInShown(m_Window), kWaitMs);
}

void ShellLoginTest::automaticLoginFromConfiguration_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("actionsEnabled");
    QTest::addColumn<QString>("roleText");
    QTest::newRow("super user enables the actions") << 1 << true << U("超级用户登录成功!");
    QTest::newRow("common user keeps them disabled") << 0 << false << U("普通用户登录成功!");
}

void ShellLoginTest::automaticLoginFromConfiguration()
{
    QFETCH(int, role);
    QFETCH(bool, actionsEnabled);
    QFETCH(QString, roleText);
    KYVShell::SetTimings(WithoutRelogin(ShortTimings()));
    m_Peer->SetLoginAnswer(20, role);
    StartWindow(true);

    // The service configuration is read once the login has succeeded.
    QTRY_COMPARE_WITH_TIMEOUT(CountKind(*m_Peer, 16), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(LoggedInShown(m_Window), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(LogText(m_Window).contains(roleText), kWaitMs);
    QCOMPARE(LogCount(m_Window, "服务登录中..."), 1);

    const std::vector<PeerFrame> logins = FramesOfKind(*m_Peer, 1);
    QCOMPARE(int(logins.size()), 1);
    const LoginMsg::LoginRequest request = ParseLogin(logins.front());
    QCOMPARE(request.login_name(), std::string("admin"));
    QVERIFY2(request.login_password() == "secret", kOtherPassword);
    QCOMPARE(request.ip(), m_Peer->Address());
    QCOMPARE(int(request.port()), 8097);

    // The login leads, the black and white list query follows it.
    const std::vector<PeerFrame> frames = m_Peer->Frames();
    QVERIFY(frames.size() >= 2);
    QCOMPARE(frames[0].kind, 1);
    QCOMPARE(frames[1].kind, 0);
    CommonMsg::MessageBody query;
    QVERIFY(query.ParseFromString(frames[1].payload));
    QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(query.msg())).object().value("MsgId").toInt(), 1000);

    QCOMPARE(m_Window->findChild<QPushButton*>("BaseStationBtn")->isEnabled(), actionsEnabled);
    QCOMPARE(m_Window->GetLoginState(), int(LOGIN_STATE_ONLINE));
}

void ShellLoginTest::refreshAsksForPagesOnlyWhileLoggedIn()
{
    KYVShell::SetTimings(WithoutRelogin(ShortTimings()));
    // A refused login (status 24) is never reported: the window waits, then times out.
    m_Peer->SetLoginAnswer(24, 1);
    StartWindow(true);
    QTRY_COMPARE_WITH_TIMEOUT(LogCount(m_Window, kTimeoutText), 1, kWaitMs);
    for (int kind : {4, 6, 22, 32, 33})
        QCOMPARE(CountKind(*m_Peer, kind), 0);

    m_Window->findChild<QLabel*>("BaseCurrentPageLabel")->setText("3");
    m_Window->findChild<QLabel*>("UpdCurrentPageLabel")->setText("2");
    m_Window->findChild<QLabel*>("RoverCurrentPageLabel")->setText("x");

    // The operator logs in through the dialog. The answers report 54 stations, so the
    // fills keep pages 3 (of 18) and 2 (of 50) in the labels.
    m_Peer->SetPageRows(54);
    m_Peer->SetLoginAnswer(20, 1);
    emit m_Window->findChild<RemoteLoginDialog*>()->RemoteLoginInSignal(
        QString::fromStdString(m_Peer->Address()), 8097, "admin", "secret");
    QTRY_VERIFY_WITH_TIMEOUT(CountKind(*m_Peer, 4) >= 3, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(CountKind(*m_Peer, 22) >= 3, kWaitMs);
    QVERIFY(CountKind(*m_Peer, 6) >= 2);

    StationInfoMsg::PageOfBaseStationInfoRequest base;
    QVERIFY(base.ParseFromString(FramesOfKind(*m_Peer, 4).back().payload));
    QCOMPARE(base.start_index(), 36);
    QCOMPARE(base.page_count(), 18);
    StationInfoMsg::PageOfRoverStationInfoRequest rover;
    QVERIFY(rover.ParseFromString(FramesOfKind(*m_Peer, 6).back().payload));
    QCOMPARE(rover.start_index(), -18);
    QCOMPARE(rover.page_count(), 18);
    UpdClientInfoMsg::pageofClientInfoRequest upd;
    QVERIFY(upd.ParseFromString(FramesOfKind(*m_Peer, 22).back().payload));
    QCOMPARE(upd.start_index(), 50);
    QCOMPARE(upd.page_count(), 50);
    // The PPP-RTK pages go to the other connection, never to the control server.
    QCOMPARE(CountKind(*m_Peer, 32), 0);
    QCOMPARE(CountKind(*m_Peer, 33), 0);

    // A logout answered with 30 stops the refresh.
    MessageBoxRecorder boxes;
    emit m_Window->findChild<LoginOutDialog*>()->LoginOutSignal();
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes().first().title, U("提示"));
    QCOMPARE(boxes.Boxes().first().text, U("退出登录成功"));
    QCOMPARE(LogCount(m_Window, "admin退出登录成功!"), 1);
    QVERIFY(!LoggedInShown(m_Window));
    QVERIFY(!m_Window->findChild<QPushButton*>("BaseStationBtn")->isEnabled());

    // Whatever was already queued has reached the peer once the logout frame has.
    QVERIFY(m_Peer->WaitForKind(2, kWaitMs));
    const int pagesAtLogout = CountKind(*m_Peer, 4);
    QTest::qWait(5 * ShortTimings().refreshIntervalMs);
    QCOMPARE(CountKind(*m_Peer, 4), pagesAtLogout);
}

void ShellLoginTest::heartbeatStopAsksForOneReloginPerTimeout_data()
{
    QTest::addColumn<bool>("blockGuiThread");
    QTest::newRow("GUI thread free") << false;
    QTest::newRow("GUI thread blocked in a logout poll") << true;
}

void ShellLoginTest::heartbeatStopAsksForOneReloginPerTimeout()
{
    QFETCH(bool, blockGuiThread);
    // A 3 s logout poll leaves the watchdog ample time to notice the 400 ms
    // silence while the GUI thread is blocked, even on a slow machine.
    KYVShellTimings timings = QuickLoginTimeout(ShortTimings());
    timings.answerPollRounds = 300;
    KYVShell::SetTimings(timings);
    m_Peer->SetLoginAnswer(20, 1);
    m_Peer->StartStatusNotices(50);
    StartWindow(true);
    m_WatchdogLog.reset(new WatchdogLog(m_Window));
    WatchdogLog& watchdog = *m_WatchdogLog;
    WaitForOnline();
    QCOMPARE(CountKind(*m_Peer, 1), 1);

    // The server falls silent: no heartbeat and no answers from now on.
    m_Peer->SetSilent(true);
    m_Peer->StopStatusNotices();
    if (blockGuiThread) {
        // The logout poll keeps the GUI thread busy for 3 s, well past the
        // 400 ms of silence; the watchdog asks once and waits for the GUI.
        MessageBoxRecorder boxes;
        emit m_Window->findChild<LoginOutDialog*>()->LoginOutSignal();
        QCOMPARE(LogCount(m_Window, "退出登录响应超时,退出登录失败！"), 1);
        QCOMPARE(int(watchdog.Relogins().size()), 1);
        QCOMPARE(CountKind(*m_Peer, 1), 1);
    }

    // The first relogin, with the start-up settings and its log line; then
    // exactly one more after each time-out.
    QTRY_VERIFY_WITH_TIMEOUT(CountKind(*m_Peer, 1) >= 4, 4 * kWaitMs);
    const std::vector<PeerFrame> logins = FramesOfKind(*m_Peer, 1);
    for (const PeerFrame& frame : logins) {
        const LoginMsg::LoginRequest request = ParseLogin(frame);
        QCOMPARE(request.login_name(), std::string("admin"));
        QVERIFY2(request.login_password() == "secret", kOtherPassword);
        QCOMPARE(request.ip(), m_Peer->Address());
    }
    QVERIFY(LogCount(m_Window, kReloginText) >= 3);

    const std::vector<int64_t> relogins = watchdog.Relogins();
    const std::vector<int64_t> timeouts = watchdog.Timeouts();
    QVERIFY(relogins.size() >= 3);
    // Between two relogin requests there is always the time-out of the first.
    for (size_t i = 0; i + 1 < relogins.size(); ++i) {
        int between = 0;
        for (int64_t t : timeouts)
            between += (t >= relogins[i] && t <= relogins[i + 1]) ? 1 : 0;
        QVERIFY2(between == 1, qPrintable(QString("relogin %1: %2 time-outs before the next").arg(i).arg(between)));
    }
    // Every relogin request was sent once, none piled up.
    QTRY_VERIFY_WITH_TIMEOUT(CountKind(*m_Peer, 1) >= int(relogins.size()), kWaitMs);
    QVERIFY(CountKind(*m_Peer, 1) <= int(watchdog.Relogins().size()) + 1);
}

void ShellLoginTest::unansweredAutomaticLoginTimesOutOnce()
{
    KYVShell::SetTimings(QuickLoginTimeout(ShortTimings()));
    m_Peer->SetSilent(true);
    StartWindow(true);
    m_WatchdogLog.reset(new WatchdogLog(m_Window));
    WatchdogLog& watchdog = *m_WatchdogLog;
    QVERIFY(m_Peer->WaitForKind(1, kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(LogCount(m_Window, kTimeoutText), 1, kWaitMs);
    QCOMPARE(m_Window->GetLoginState(), int(LOGIN_STATE_OFFLINE));
    QVERIFY(!LoggedInShown(m_Window));

    // No heartbeat was ever seen: nothing more follows, however long.
    const KYVShellTimings t = QuickLoginTimeout(ShortTimings());
    QTest::qWait(3 * (t.heartbeatSilenceMs + (t.loginTimeoutTicks + 2) * (t.watchdogWaitMs + t.watchdogPauseMs)));
    QCOMPARE(CountKind(*m_Peer, 1), 1);
    QCOMPARE(LogCount(m_Window, kTimeoutText), 1);
    QCOMPARE(int(watchdog.Relogins().size()), 0);
    QCOMPARE(int(watchdog.Timeouts().size()), 1);
}

void ShellLoginTest::noReloginAfterSuccessfulLogoutUntilNextLogin()
{
    m_Peer->SetLoginAnswer(20, 1);
    m_Peer->StartStatusNotices(50);
    StartWindow(true);
    m_WatchdogLog.reset(new WatchdogLog(m_Window));
    WatchdogLog& watchdog = *m_WatchdogLog;
    WaitForOnline();

    MessageBoxRecorder boxes;
    emit m_Window->findChild<LoginOutDialog*>()->LoginOutSignal();
    QCOMPARE(LogCount(m_Window, "admin退出登录成功!"), 1);
    m_Peer->StopStatusNotices();

    const KYVShellTimings t = ShortTimings();
    QTest::qWait(4 * t.heartbeatSilenceMs);
    QCOMPARE(CountKind(*m_Peer, 1), 1);
    QCOMPARE(int(watchdog.Relogins().size()), 0);
    QCOMPARE(LogCount(m_Window, kReloginText), 0);

    // The operator's next login (the menu, with automatic login configured)
    // lets the watchdog guard the connection again.
    // (The operator's login and the relogin after it are counted together: on
    // a slow machine both may arrive between two looks.)
    emit m_Window->findChild<MenuToolBarWidget*>()->RemoteLoginSignal();
    QTRY_VERIFY_WITH_TIMEOUT(CountKind(*m_Peer, 1) >= 3, kWaitMs);
    QVERIFY(LogCount(m_Window, kReloginText) >= 1);
}

void ShellLoginTest::loginAnswerAfterLogoutKeepsWindowLoggedOut()
{
    KYVShell::SetTimings(WithoutRelogin(ShortTimings()));
    m_Peer->SetLoginAnswer(20, 1);
    StartWindow(true);
    WaitForOnline();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedInShown(m_Window), kWaitMs);
    MessageBoxRecorder boxes;
    emit m_Window->findChild<LoginOutDialog*>()->LoginOutSignal();
    QVERIFY(!LoggedInShown(m_Window));
    QVERIFY(m_Peer->WaitForKind(2, kWaitMs));
    const int pagesAtLogout = CountKind(*m_Peer, 4);
    const int successLines = LogCount(m_Window, "超级用户登录成功!");

    // The answer to a login sent before the logout (a relogin in flight) comes
    // late; a notice behind it marks when it has been handled.
    LoginMsg::LoginResponse late;
    late.set_ack_status(20);
    late.set_user_role(LoginMsg::USER_ROLE_SUPER);
    QVERIFY(m_Peer->PushFrame(1001, 930001, late));
    UpdClientInfoMsg::UpdLogInfoNotify mark;
    mark.set_log_info("after the late answer");
    QVERIFY(m_Peer->PushNotice(2010, mark));
    QTRY_VERIFY_WITH_TIMEOUT(m_Window->findChild<QTextEdit*>("UpdLogTextEdit")->toPlainText().contains(
                                 "after the late answer"),
                             kWaitMs);

    QVERIFY(!LoggedInShown(m_Window));
    QCOMPARE(LogCount(m_Window, "超级用户登录成功!"), successLines);
    QVERIFY(!m_Window->findChild<QPushButton*>("BaseStationBtn")->isEnabled());
    QTest::qWait(5 * ShortTimings().refreshIntervalMs);
    QCOMPARE(CountKind(*m_Peer, 4), pagesAtLogout);
}

void ShellLoginTest::reloginWithoutStartupAddressUsesDialogSettings()
{
    const std::string address = NextAddress();
    QVERIFY(m_Peer->Start(address, 8097));
    m_Peer->SetLoginAnswer(20, 1);
    m_Peer->StartStatusNotices(50);
    WriteConfig("", false);
    m_Window = new KYVShell();
    emit m_Window->findChild<RemoteLoginDialog*>()->RemoteLoginInSignal(QString::fromStdString(address), 8097,
                                                                         "operator", "typed");
    WaitForOnline();
    m_Peer->StopStatusNotices();

    QTRY_VERIFY_WITH_TIMEOUT(CountKind(*m_Peer, 1) >= 2, kWaitMs);
    for (const PeerFrame& frame : FramesOfKind(*m_Peer, 1)) {
        const LoginMsg::LoginRequest request = ParseLogin(frame);
        QCOMPARE(request.ip(), address);
        QCOMPARE(request.login_name(), std::string("operator"));
        QVERIFY2(request.login_password() == "typed", kOtherPassword);
    }
}

void ShellLoginTest::answersQueuedBehindABusyWindowOutliveTheSweep()
{
    // A stalled window: user pages queue while the GUI thread runs no event,
    // and meanwhile the table's sweep removes every answer and its caps refuse
    // the pages beyond them. Each queued page must still be read whole.
    WriteConfig(NextAddress(), false);
    m_Window = new KYVShell();
    auto* model = m_Window->findChild<QTableView*>("UserTableView")->model();
    constexpr unsigned kCap = 8;
    constexpr int kAnswers = 12;
    constexpr int kRows = 40;
    ProtoClientOptions options;
    options.table.expirySeconds = 0;            // every answer is old enough at a sweep
    options.table.tick = [] { return false; };  // the test sweeps
    options.table.maxAnswers = kCap;
    ProtoClientHandle* handle = ProtoClient_CreateWithOptions(options);
    ProtoClient_SetResponseCallback(handle, ProcessResponseMsg, m_Window);
    SessionTable* table = ProtoClient_GetRRFW(handle)->table;

    std::thread decode([handle] {
        for (int a = 0; a < kAnswers; ++a) {
            std::unique_ptr<UserOpMsg::PageOfUserInfoResponse> page(new UserOpMsg::PageOfUserInfoResponse());
            page->set_ack_status(20);
            page->set_total_count(kAnswers * kRows);
            for (int r = 0; r < kRows; ++r) {
                UserOpMsg::UserInfo* user = page->add_user_info();
                user->set_id(a * kRows + r + 1);
                user->set_user_name(QString("user-%1-%2").arg(a).arg(r).toStdString());
            }
            ProtoClient_Dispatch(OrvaneTest::MakeAnswer(1015, 777, std::move(page)), handle);
        }
    });
    decode.join();
    QCOMPARE(table->RefusedAnswers(), unsigned(kAnswers) - kCap);
    QCOMPARE(table->Sweep(), int(kCap));
    QCOMPARE(table->EntryCount(), 0u);
    QCOMPARE(table->LiveAnswers(), kCap);  // the queued deliveries hold them
    QVERIFY2(!SessionTable::Reserve(table, 1, false), "answers still queued count against the cap");

    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), int(kCap) * kRows, kWaitMs);
    for (int a = 0; a < int(kCap); ++a) {
        for (int r = 0; r < kRows; r += kRows - 1) {
            const QModelIndex name = model->index(a * kRows + r, 1);
            QCOMPARE(name.data().toString(), QString("user-%1-%2").arg(a).arg(r));
        }
    }
    QCOMPARE(table->LiveAnswers(), 0u);
    ProtoClient_Destroy(&handle);
}

void ShellLoginTest::handlersTurnAnswersIntoSignalsOnGuiThread()
{
    // No refresh and no relogin during the table: only the pushed frames speak.
    KYVShellTimings timings = WithoutRelogin(ShortTimings());
    timings.refreshIntervalMs = 3600 * 1000;
    KYVShell::SetTimings(timings);
    m_Peer->SetLoginAnswer(20, 1);
    StartWindow(true);
    m_Recorder.reset(new SignalRecorder(m_Window));
    SignalRecorder& recorder = *m_Recorder;
    // The save verdicts (1017) open the caster configuration dialog's hint box,
    // the register and modify answers the dialogs' result boxes, and the UPD
    // parameter save results the parameters dialog's result box.
    MessageBoxRecorder boxes;
    QTRY_VERIFY_WITH_TIMEOUT(recorder.m_Events.contains(U("log:获取服务配置信息成功")), kWaitMs);

    using SI = StationInfoMsg::BaseStationInfoResponse;
    using RI = StationInfoMsg::RoverStationInfoResponse;
    using UO = UserOpMsg::UserOpResponse;
    using CS = ServiceOpMsg::ConfigServiceResponse;
    using WC = ServiceOpMsg::WarnConfigResponse;
    using SU = UpdClientInfoMsg::SaveUpdCalculateParaResponse;
    auto version = [](int status) -> MessageFactory {
        return [status] {
            std::unique_ptr<CS> message(new CS());
            message->set_ack_status(status);
            message->set_ctrl_center_version("V9.1");
            return std::unique_ptr<google::protobuf::Message>(std::move(message));
        };
    };
    auto status = [](int value) -> MessageFactory {
        return [value] {
            std::unique_ptr<ServiceOpMsg::ServiceStatusMsg> message(new ServiceOpMsg::ServiceStatusMsg());
            message->set_status(value);
            return std::unique_ptr<google::protobuf::Message>(std::move(message));
        };
    };
    auto updLog = [](const char* text) -> MessageFactory {
        return [text] {
            std::unique_ptr<UpdClientInfoMsg::UpdLogInfoNotify> message(new UpdClientInfoMsg::UpdLogInfoNotify());
            message->set_log_info(text);
            return std::unique_ptr<google::protobuf::Message>(std::move(message));
        };
    };
    auto pageOf = [](int kind) -> MessageFactory {
        return [kind]() -> std::unique_ptr<google::protobuf::Message> {
            if (kind == 1023) {
                std::unique_ptr<UpdClientInfoMsg::ClientInfoResponse> m(new UpdClientInfoMsg::ClientInfoResponse());
                m->set_total_count(7);
                return m;
            }
            std::unique_ptr<UpdClientInfoMsg::GetUpdCalculateParaResponse> m(
                new UpdClientInfoMsg::GetUpdCalculateParaResponse());
            m->set_ack_status(3);
            return m;
        };
    };

    const std::vector<HandlerCase> cases = {
        {"stop base station ok", 1007, WithStatus<SI>(20), {U("log:停止基站成功")}},
        {"stop base station error", 1007, WithStatus<SI>(5), {U("log:停止基站出错")}},
        {"delete base station ok", 1008, WithStatus<SI>(20), {U("log:删除基站成功")}},
        {"delete base station error", 1008, WithStatus<SI>(5), {U("log:删除基站出错")}},
        {"stop rover ok", 1009, WithStatus<RI>(20), {U("log:停止移动站成功")}},
        {"stop rover error", 1009, WithStatus<RI>(0), {U("log:停止移动站出错")}},
        {"blacklist add ok", 1010, WithStatus<SI>(20), {U("log:添加基站到黑名单成功")}},
        {"blacklist add error", 1010, WithStatus<SI>(24), {U("log:添加基站到黑名单失败")}},
        {"login refused says nothing", 1001, WithStatus<LoginMsg::LoginResponse>(24), {}},
        {"register ok", 1011, WithStatus<UO>(20), {U("log:注册成功"), "registered:true"}},
        {"register no database", 1011, WithStatus<UO>(31), {U("log:数据库未打开,注册失败"), "registered:false"}},
        {"register name taken", 1011, WithStatus<UO>(32),
         {U("log:该类型的用户名已经存在，注册失败"), "registered:false"}},
        {"register failed", 1011, WithStatus<UO>(33), {U("log:注册失败"), "registered:false"}},
        {"register unknown status", 1011, WithStatus<UO>(34), {}},
        {"query three users", 1012, Users(20, {{1, "a"}, {2, "b"}, {3, "c"}}),
         {"user:a", "user:b", "user:c", U("log:查找到 3 条记录")}},
        {"query no users", 1012, Users(20, {}), {U("log:查找到 0 条记录")}},
        {"query no record", 1012, WithStatus<UO>(41), {U("log:无符合条件的记录")}},
        {"query no database", 1012, WithStatus<UO>(42), {U("log:数据库未打开")}},
        {"query error", 1012, WithStatus<UO>(43), {U("log:查询错误")}},
        {"modify ok", 1013, WithStatus<UO>(20), {U("log:修改用户信息时-OK"), "refresh"}},
        {"modify no record", 1013, WithStatus<UO>(51), {U("log:修改用户信息时—无符合条件的记录")}},
        {"modify no database", 1013, WithStatus<UO>(52), {U("log:修改用户信息时-数据库未打开")}},
        {"modify query error", 1013, WithStatus<UO>(53), {U("log:修改用户信息时-查询错误")}},
        {"delete two users", 1014, Users(20, {{7, "x"}, {9, "y"}}),
         {"deleted:7", "refresh", "deleted:9", "refresh", U("log:删除用户信息时-OK")}},
        {"delete no database", 1014, WithStatus<UO>(61), {U("log:删除用户信息时-未打开数据库")}},
        {"delete query error", 1014, WithStatus<UO>(62), {U("log:修改用户信息时-查询错误")}},
        {"user page", 1015, Users(20, {{1, "a"}, {2, "b"}}, true), {"userpage:2", U("log:查找到 2 条记录")}},
        {"user page no record", 1015, Users(41, {}, true), {U("log:无符合条件的记录")}},
        {"service config read", 1016, WithStatus<CS>(20), {"config", U("log:获取服务配置信息成功")}},
        {"service config read failed", 1016, WithStatus<CS>(3), {U("log:获取服务配置信息失败")}},
        {"service config saved", 1017, WithStatus<CS>(20),
         {"config", U("log:服务配置信息保存成功"), U("confighint:服务配置信息保存成功")}},
        {"service config not written", 1017, WithStatus<CS>(40),
         {U("log:服务配置信息写配置文件失败"), U("confighint:服务配置信息写配置文件失败")}},
        {"service config save error", 1017, WithStatus<CS>(9),
         {U("log:服务配置信息保存错误"), U("confighint:服务配置信息保存错误")}},
        {"server version", 1020, version(20), {"version:V9.1", U("log:成功获取KYVServer版本号")}},
        {"server version failed", 1020, version(30), {U("log:获取KYVServer版本号失败")}},
        {"server version unknown status", 1020, version(5), {}},
        {"alarm settings read", 1021, WithStatus<WC>(20), {"warnconfig", U("log:获取报警设置信息成功")}},
        {"alarm settings read failed", 1021, WithStatus<WC>(1), {U("log:获取报警设置信息失败")}},
        {"alarm settings saved", 1022, WithStatus<WC>(20),
         {"warnconfig", U("log:报警设置信息保存成功"), U("warnhint:报警设置信息保存成功")}},
        {"alarm settings not written", 1022, WithStatus<WC>(40),
         {U("log:报警设置信息写配置文件失败"), U("warnhint:报警设置信息写配置文件失败")}},
        {"UPD parameters saved is 1", 1031, WithStatus<SU>(1), {U("log:UPD服务配置成功")}},
        {"UPD parameters 20 is a failure", 1031, WithStatus<SU>(20), {U("log:UPD服务配置失败")}},
        {"base station page", 1004, BaseStations({}, 5), {"basepage:5"}},
        {"rover page", 1006, Rover(nullptr, nullptr, 6), {"roverpage:6"}},
        {"UPD page", 1023, pageOf(1023), {"updpage:7"}},
        {"UPD parameters", 1030, pageOf(1030), {"updpara"}},
        {"unhandled answer kind", 1024, WithStatus<UpdClientInfoMsg::ClientInfoResponse>(20), {}},
        // Notices.
        {"base station offline by itself", 2000, BaseStations({"M1"}),
         {"clearbase", "clearrover", U("log:基站 M1 自动下线")}},
        {"base station online", 2002, BaseStations({"M1"}), {U("log:基站 M1 上线"), "device:M1,0,0"}},
        {"base station offline", 2003, BaseStations({"M1"}), {U("log:基站 M1 下线"), "device:M1,0,1"}},
        {"notice without station", 2002, BaseStations({}), {}},
        {"rover online", 2004, Rover("R1", "M1"), {U("log:移动站 R1 上线,挂载点为 M1"), "device:R1,1,0"}},
        {"rover offline", 2005, Rover("R1", "M1"), {U("log:移动站 R1 下线,挂载点为 M1"), "device:R1,1,1"}},
        {"UPD log line untranslated", 2010, updLog("solve 3/4"), {"upd:solve 3/4"}},
        {"heartbeat", 2011, status(1), {"heartbeat"}},
        {"status 0 is no heartbeat", 2011, status(0), {}},
    };

    // Registration, modification and deletion answers ask for the user page again; its
    // answer here carries a status that nothing reports, so only the case's own effects show.
    UserOpMsg::PageOfUserInfoResponse unreported;
    unreported.set_ack_status(99);
    m_Peer->SetAnswer(15, unreported);

    m_Probe.reset(new GuiThreadProbe(m_Window));
    GuiThreadProbe& probe = *m_Probe;
    auto* display = m_Window->findChild<QWidget*>("QueryWidget")->parentWidget();
    while (display && !display->inherits("DisplayWidget"))
        display = display->parentWidget();
    QVERIFY(display);
    int sessionId = 900000;
    int sentinel = 0;
    for (const HandlerCase& c : cases) {
        recorder.m_Events.clear();
        // Back to the station page, so a user modification answer switches pages again.
        QVERIFY(QMetaObject::invokeMethod(display, "BaseStationBtnClickedSlot"));
        probe.Clear();
        std::unique_ptr<google::protobuf::Message> message = c.message();
        const bool pushed = c.kind >= 2000 ? m_Peer->PushNotice(c.kind, *message)
                                           : m_Peer->PushFrame(c.kind, ++sessionId, *message);
        QVERIFY2(pushed, c.name);
        // A UPD log notice behind the case marks the end of its effects.
        const QString mark = QString("mark %1").arg(++sentinel);
        std::unique_ptr<google::protobuf::Message> end = updLog(qPrintable(mark))();
        auto* notice = static_cast<UpdClientInfoMsg::UpdLogInfoNotify*>(end.get());
        notice->set_log_info(mark.toStdString());
        QVERIFY(m_Peer->PushNotice(2010, *end));
        QTRY_VERIFY2_WITH_TIMEOUT(recorder.m_Events.contains("upd:" + mark), c.name, kWaitMs);
        QStringList got = recorder.m_Events;
        got.removeAll("upd:" + mark);
        QVERIFY2(got == c.expected,
                 qPrintable(QString("%1: got [%2], expected [%3]")
                                .arg(c.name, got.join(" | "), c.expected.join(" | "))));
        // The probe saw the widgets change, so its verdict below is not vacuous.
        QVERIFY2(probe.Touched("UpdLogTextEdit"), c.name);
        if (!c.expected.filter(QRegularExpression("^log:")).isEmpty())
            QVERIFY2(probe.Touched("LogTextEdit"), c.name);
        if (c.kind == 1013)
            QVERIFY2(probe.Touched("QueryWidget"), c.name);
    }
    QVERIFY2(probe.OffGuiThread().isEmpty(),
             qPrintable("changed off the GUI thread: " + probe.OffGuiThread().join(", ")));
    QVERIFY(!recorder.m_EmittedOnGuiThread);
    // The log lines reach the display's pane as well.
    QVERIFY(LogText(m_Window).contains(U("移动站 R1 上线,挂载点为 M1")));
}

void ShellLoginTest::blackWhiteListReplyRefillsDialog_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("black");
    QTest::addColumn<QStringList>("white");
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

void ShellLoginTest::blackWhiteListReplyRefillsDialog()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, black);
    QFETCH(QStringList, white);
    KYVShellTimings timings = WithoutRelogin(ShortTimings());
    timings.refreshIntervalMs = 3600 * 1000;
    KYVShell::SetTimings(timings);
    m_Peer->SetLoginAnswer(20, 1);
    StartWindow(true);
    WaitForOnline();
    m_Recorder.reset(new SignalRecorder(m_Window));
    SignalRecorder& recorder = *m_Recorder;
    auto* dialog = m_Window->findChild<StationBWListDialog*>();
    // The reply to the start-up query has no JSON: it changes nothing.
    QVERIFY(m_Peer->WaitForKind(0, kWaitMs));
    dialog->ClearLists();
    dialog->m_BlackListModel->appendRow(new QStandardItem("old black"));
    dialog->m_WhiteListModel->appendRow(new QStandardItem("old white"));
    m_Probe.reset(new GuiThreadProbe(m_Window));

    CommonMsg::MessageBody body;
    body.set_msg(reply.toStdString());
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
    if (black != QStringList{"old black"})
        QVERIFY(m_Probe->Touched("black list"));
    QVERIFY2(m_Probe->OffGuiThread().isEmpty(),
             qPrintable("changed off the GUI thread: " + m_Probe->OffGuiThread().join(", ")));
}

void ShellLoginTest::wiringWarnsOnlyForAbsentAlarmDialog()
{
    g_ConnectWarnings.clear();
    g_PreviousHandler = qInstallMessageHandler(CaptureConnectWarnings);
    StartWindow(false);
    qInstallMessageHandler(g_PreviousHandler);
    g_PreviousHandler = nullptr;

    // Other start-up warnings (the list dialog's auto-connect by name) are not connects.
    QCOMPARE(g_ConnectWarnings.size(), 3);
    QVERIFY2(g_ConnectWarnings[0].contains("SaveWarnConfigSignal") && g_ConnectWarnings[0].contains("WarnConfigSlot"),
             qPrintable(g_ConnectWarnings[0]));
    QVERIFY2(g_ConnectWarnings[1].contains("SetWarningConfigSignal")
                 && g_ConnectWarnings[1].contains("SetWarningConfigInfoSlot"),
             qPrintable(g_ConnectWarnings[1]));
    QVERIFY2(g_ConnectWarnings[2].contains("WarningSetHintMsgSignal")
                 && g_ConnectWarnings[2].contains("ShowWarningSetHintMsg"),
             qPrintable(g_ConnectWarnings[2]));
    for (const QString& warning : g_ConnectWarnings)
        QVERIFY2(warning.contains("(nullptr)") || warning.contains("(null)"), qPrintable(warning));
}

void ShellLoginTest::savingCasterConfigurationRestartsService()
{
    m_Peer->SetLoginAnswer(20, 1);
    StartWindow(true);
    WaitForOnline();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedInShown(m_Window), kWaitMs);

    ServiceOpMsg::ConfigServiceRequest request;
    emit m_Window->findChild<CasterConfigDialog*>()->SaveConfigServiceSignal(request);
    QVERIFY(m_Peer->WaitForKind(18, kWaitMs));
    int save = -1;
    int restart = -1;
    const std::vector<PeerFrame> frames = m_Peer->Frames();
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].kind == 17 && save < 0)
            save = int(i);
        if (frames[i].kind == 18 && restart < 0)
            restart = int(i);
    }
    QVERIFY(save >= 0);
    QVERIFY(save < restart);
    QCOMPARE(CountKind(*m_Peer, 17), 1);
    QCOMPARE(CountKind(*m_Peer, 18), 1);
    QCOMPARE(LogCount(m_Window, "重启服务中..."), 1);
    QVERIFY(!LoggedInShown(m_Window));
    QVERIFY(m_Window->findChild<RemoteLoginDialog*>()->isVisible());
    QVERIFY(!m_Window->findChild<QPushButton*>("BaseStationBtn")->isEnabled());
}

void ShellLoginTest::englishResultsFollowTheTranslation()
{
    KYVShellTimings timings = WithoutRelogin(ShortTimings());
    timings.refreshIntervalMs = 3600 * 1000;
    KYVShell::SetTimings(timings);
    const std::string address = NextAddress();
    QVERIFY(m_Peer->Start(address, 8097));
    m_Peer->SetLoginAnswer(20, 1);
    WriteConfig(address, true, "admin", "secret", "english");
    m_Window = new KYVShell();
    QTRY_VERIFY_WITH_TIMEOUT(LogText(m_Window).contains(" Super User login successful!"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(LogText(m_Window).contains("Get service configure information successed"), kWaitMs);

    // A text with an English entry is translated; one without stays Chinese.
    StationInfoMsg::BaseStationInfoResponse answer;
    answer.set_ack_status(20);
    QVERIFY(m_Peer->PushFrame(1007, 920001, answer));
    QVERIFY(m_Peer->PushFrame(1008, 920002, answer));
    StationInfoMsg::RoverStationInfoResponse rover;
    StationInfoMsg::RoverStationInfo* info = rover.add_rover_station_info();
    info->set_rover_station_name("R1");
    info->set_access_point("M1");
    QVERIFY(m_Peer->PushNotice(2004, rover));
    QTRY_VERIFY_WITH_TIMEOUT(LogText(m_Window).contains("Rover station R1 online,mount point M1"), kWaitMs);
    QVERIFY(LogText(m_Window).contains("Stop base station success"));
    QVERIFY(LogText(m_Window).contains(U("删除基站成功")));
}

void ShellLoginTest::lateTimeoutAfterSuccessIsNotReported()
{
    KYVShell::SetTimings(WithoutRelogin(ShortTimings()));
    m_Peer->SetLoginAnswer(20, 1);
    StartWindow(true);
    WaitForOnline();
    // A time-out queued before the success arrived is stale: no text, still online.
    emit m_Window->RemoteLoginResultSignal(LOGIN_RESULT_TIMEOUT, 1);
    QCOMPARE(LogCount(m_Window, kTimeoutText), 0);
    QCOMPARE(m_Window->GetLoginState(), int(LOGIN_STATE_ONLINE));
}

void ShellLoginTest::storedPasswordFromKeyringForLoginAndRelogin_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("keyringSecret");
    QTest::addColumn<QString>("expected");
    // Longer than the 30 bytes the file's record keeps: it must arrive whole.
    const QString longSecret = "keyring-secret-that-is-longer-than-thirty-bytes";
    QTest::newRow("keyring entry wins over the file")
        << int(KeyringLookupStatus::Found) << longSecret << longSecret;
    QTest::newRow("no entry: the file's password")
        << int(KeyringLookupStatus::Absent) << QString() << QString("secret");
    QTest::newRow("no keyring: the file's password")
        << int(KeyringLookupStatus::Unavailable) << QString() << QString("secret");
}

void ShellLoginTest::storedPasswordFromKeyringForLoginAndRelogin()
{
    QFETCH(int, status);
    QFETCH(QString, keyringSecret);
    QFETCH(QString, expected);
    FakeKeyring keyring(static_cast<KeyringLookupStatus>(status), keyringSecret.toStdString());
    KYVShell::SetCredentialSource(&keyring);
    m_Peer->SetLoginAnswer(20, 1);
    m_Peer->StartStatusNotices(50);
    StartWindow(true);
    KYVShell::SetCredentialSource(nullptr);
    QCOMPARE(keyring.m_Lookups, 1);
    QCOMPARE(keyring.m_AskedUser, std::string("admin"));
    QCOMPARE(keyring.m_AskedServer, m_Peer->Address());
    WaitForOnline();
    // The heartbeat stops: the relogin takes the same stored password.
    m_Peer->StopStatusNotices();
    QTRY_VERIFY_WITH_TIMEOUT(CountKind(*m_Peer, 1) >= 2, kWaitMs);
    for (const PeerFrame& frame : FramesOfKind(*m_Peer, 1))
        QVERIFY2(QString::fromStdString(ParseLogin(frame).login_password()) == expected, kOtherPassword);
    // Whichever source it came from, the password is in no log line.
    // The client writes its log in the working folder.
    QFile log(QDir::current().filePath(QString("KYVShell_%1.log").arg(QDate::currentDate().toString("yyyy-MM-dd"))));
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
    const QByteArray logged = log.readAll();
    QVERIFY(logged.contains("Send login request sessionID:"));
    QVERIFY(!logged.contains(expected.toUtf8()));
}

void ShellLoginTest::addingStationToListMovesItAndSendsChangeThenQuery_data()
{
    QTest::addColumn<bool>("toBlack");
    QTest::newRow("to the black list") << true;
    QTest::newRow("to the white list") << false;
}

void ShellLoginTest::addingStationToListMovesItAndSendsChangeThenQuery()
{
    QFETCH(bool, toBlack);
    StartLoggedIn();
    // The start-up query has gone out; only the new requests count from here.
    QVERIFY(m_Peer->WaitForKind(0, kWaitMs));
    auto* dialog = m_Window->findChild<StationBWListDialog*>();
    QStandardItemModel* target = toBlack ? dialog->m_BlackListModel : dialog->m_WhiteListModel;
    QStandardItemModel* other = toBlack ? dialog->m_WhiteListModel : dialog->m_BlackListModel;
    dialog->ClearLists();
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
    QCOMPARE(ModelTexts(other), QStringList{"S2"});
    QCOMPARE(ModelTexts(target), (QStringList{"T1", "S1"}));
    // Two requests: the change, then the query of both lists. (The start-up's
    // service configuration request may still come in after the clear.)
    QTRY_VERIFY_WITH_TIMEOUT(CountKind(*m_Peer, 0) >= 2, kWaitMs);
    const std::vector<PeerFrame> frames = FramesOfKind(*m_Peer, 0);
    QCOMPARE(int(frames.size()), 2);
    const QJsonObject change = ListRequest(frames[0]);
    QCOMPARE(change.value("MsgId").toInt(), 1002);
    const QJsonObject data = change.value("MsgData").toObject();
    QCOMPARE(data.keys(), QStringList{toBlack ? "blacklist" : "whitelist"});
    QCOMPARE(data.value(toBlack ? "blacklist" : "whitelist").toArray(), QJsonArray{"S1"});
    QCOMPARE(ListRequest(frames[1]).value("MsgId").toInt(), 1000);
}

void ShellLoginTest::mapCentreReachesDisplayAtStartAndOnChange()
{
    StartWindow(false);
    auto* display = m_Window->findChild<DisplayWidget*>();
    // The configured centre, handed over during construction.
    QCOMPARE(display->MapCenter(), QPointF(121.5, 31.25));

    emit m_Window->findChild<MapSetDialog*>()->MapSetSignal(100.25, 20.5);
    QCOMPARE(display->MapCenter(), QPointF(100.25, 20.5));
    const QByteArray file = ConfigText();
    QVERIFY2(file.contains("\"longitude\":\t100.250000000000"), file.constData());
    QVERIFY2(file.contains("\"latitude\":\t20.500000000000"), file.constData());
}

void ShellLoginTest::aboutEntryAsksServerVersionThenShowsClientVersion()
{
    StartLoggedIn();
    auto* about = m_Window->findChild<AboutSoftDialog*>();
    auto* clientVersion = about->findChild<QLabel*>("m_ClientNumLabel");
    clientVersion->setText(QString());
    // What the version label says when the dialog appears: the dialog is shown
    // first, the client version set after it.
    QString atShow = "not shown";
    struct ShowWatch : QObject
    {
        QLabel* label;
        QString* seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                *seen = label->text();
            return false;
        }
    } watch;
    watch.label = clientVersion;
    watch.seen = &atShow;
    about->installEventFilter(&watch);
    m_Peer->ClearFrames();

    emit m_Window->findChild<MenuToolBarWidget*>()->ShowAboutSoftDlgSignal();
    about->removeEventFilter(&watch);
    QVERIFY(about->isVisible());
    QCOMPARE(atShow, QString());
    QCOMPARE(clientVersion->text(), QString("V1.2.5"));
    PeerFrame request;
    QVERIFY(m_Peer->WaitForKind(21, kWaitMs, &request));
    QVERIFY(request.payload.empty());
}

void ShellLoginTest::restartUpdServerSendsRequestAndShowsLoggedOut()
{
    StartLoggedIn();
    emit m_Window->findChild<RestartUpdServerDialog*>()->RestartUpdServerSignal();
    QVERIFY(!LoggedInShown(m_Window));
    PeerFrame request;
    QVERIFY(m_Peer->WaitForKind(31, kWaitMs, &request));
    QVERIFY(request.payload.empty());
    QCOMPARE(CountKind(*m_Peer, 31), 1);
}

void ShellLoginTest::logoutNotAnsweredWith30CountsAsFailed_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("20, success elsewhere, fails a logout") << 20;
    QTest::newRow("a refusal") << 24;
}

void ShellLoginTest::logoutNotAnsweredWith30CountsAsFailed()
{
    QFETCH(int, status);
    m_Peer->SetLogoutAnswer(status);
    StartLoggedIn(ShortTimings().refreshIntervalMs);
    MessageBoxRecorder boxes;
    emit m_Window->findChild<LoginOutDialog*>()->LoginOutSignal();
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes().first().title, U("提示"));
    QCOMPARE(boxes.Boxes().first().text, U("退出登录失败"));
    QCOMPARE(LogCount(m_Window, "admin退出登录失败!"), 1);
    QCOMPARE(LogCount(m_Window, "退出登录成功"), 0);
    // Still logged in: the status, the actions and the refresh stay.
    QVERIFY(LoggedInShown(m_Window));
    QVERIFY(m_Window->findChild<QPushButton*>("BaseStationBtn")->isEnabled());
    QVERIFY(m_Peer->WaitForKind(2, kWaitMs));
    const int pagesAtLogout = CountKind(*m_Peer, 4);
    QTRY_VERIFY_WITH_TIMEOUT(CountKind(*m_Peer, 4) > pagesAtLogout, kWaitMs);
}

void ShellLoginTest::loginRewritesOnlyChangedAddressOrPort_data()
{
    QTest::addColumn<bool>("otherAddress");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("stored address and port: file untouched") << false << 8097 << QByteArray();
    QTest::newRow("other port: port written") << false << 8099 << QByteArray("\"port\":\t8099");
    QTest::newRow("other address: address written") << true << 8097 << QByteArray("\"login_ip\":\t\"127.0.0.9\"");
}

void ShellLoginTest::loginRewritesOnlyChangedAddressOrPort()
{
    QFETCH(bool, otherAddress);
    QFETCH(int, port);
    QFETCH(QByteArray, written);
    KYVShell::SetTimings(WithoutRelogin(ShortTimings()));
    StartWindow(false);
    const QByteArray before = ConfigText();
    const ino_t inodeBefore = ConfigInode();
    const QString address = otherAddress ? QString("127.0.0.9") : QString::fromStdString(m_Peer->Address());

    emit m_Window->findChild<RemoteLoginDialog*>()->RemoteLoginInSignal(address, port, "admin", "secret");
    if (written.isEmpty()) {
        QVERIFY(m_Peer->WaitForKind(1, kWaitMs));
        QCOMPARE(ConfigInode(), inodeBefore);
        QCOMPARE(ConfigText(), before);
    } else {
        const QByteArray after = ConfigText();
        QVERIFY2(after.contains(written), after.constData());
        // Only that member changed.
        QCOMPARE(after.contains(QByteArray("\"port\":\t8097")), port == 8097);
        QCOMPARE(after.contains(QByteArray("\"login_ip\":\t\"") + m_Peer->Address().c_str() + "\""),
                 !otherAddress);
    }
}

void ShellLoginTest::pppraLoginPagesAndLogoutUseThePPPRAConnection()
{
    TestPeer pppra;
    QVERIFY(pppra.Start(NextAddress(), 0));
    const QString pppraAddress = QString::fromStdString(pppra.Address());
    StartLoggedIn(ShortTimings().refreshIntervalMs);
    // Until the PPP-RA login, its page requests go nowhere.
    QTRY_VERIFY_WITH_TIMEOUT(CountKind(*m_Peer, 4) > 0, kWaitMs);
    QCOMPARE(pppra.FrameCount(), size_t(0));

    MessageBoxRecorder boxes;
    emit m_Window->findChild<PPPRALoginDialog*>()->EmitPPPRALoginSignal(pppraAddress, pppra.Port(), "puser", "ppw");
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes().first().text, U("登录成功"));
    QCOMPARE(LogCount(m_Window, "PPPRA用户  puser登录成功!"), 1);
    PeerFrame login;
    QVERIFY(pppra.WaitForKind(1, kWaitMs, &login));
    QCOMPARE(ParseLogin(login).login_name(), std::string("puser"));
    QVERIFY2(ParseLogin(login).login_password() == "ppw", kOtherPassword);
    // The PPP-RA address and port are stored for the next start.
    const QByteArray file = ConfigText();
    QVERIFY2(file.contains("\"pppra_ip\":\t\"" + pppraAddress.toUtf8() + "\""), file.constData());
    QVERIFY2(file.contains("\"pppra_port\":\t" + QByteArray::number(pppra.Port())), file.constData());

    // The refresh asks the PPP-RA service for its two pages, the control server never.
    QTRY_VERIFY_WITH_TIMEOUT(CountKind(pppra, 32) > 0 && CountKind(pppra, 33) > 0, kWaitMs);
    QCOMPARE(CountKind(*m_Peer, 32), 0);
    QCOMPARE(CountKind(*m_Peer, 33), 0);
    QCOMPARE(CountKind(pppra, 4), 0);

    boxes.Clear();
    emit m_Window->findChild<PPPRALogoutDialog*>()->EmitPPPRALogOutSignal();
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes().first().text, U("退出登录成功"));
    QCOMPARE(LogCount(m_Window, "PPPRA用户  puser退出登录成功!"), 1);
    QVERIFY(pppra.WaitForKind(2, kWaitMs));
    QCOMPARE(CountKind(*m_Peer, 2), 0);
    QCOMPARE(CountKind(*m_Peer, 1), 1);
    // The control-server login is untouched by either.
    QCOMPARE(m_Window->GetLoginState(), int(LOGIN_STATE_ONLINE));
    QVERIFY(LoggedInShown(m_Window));
    delete m_Window;
    m_Window = nullptr;
}

void ShellLoginTest::startWithoutConfigurationSendsNothing()
{
    QFile::remove(ConfigPath());
    // As in a fresh process: the record of the earlier cases' files is gone.
    g_ShellConfig = ShellConfig{};
    QFile log(QDir::current().filePath(QString("KYVShell_%1.log").arg(QDate::currentDate().toString("yyyy-MM-dd"))));
    auto loginLines = [&log] {
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        const int count = log.readAll().count("Send login request");
        log.close();
        return count;
    };
    const int loginsBefore = loginLines();
    m_Window = new KYVShell();
    // Several refresh and watchdog periods: nothing starts by itself.
    QTest::qWait(5 * ShortTimings().refreshIntervalMs);
    QCOMPARE(loginLines(), loginsBefore);
    QCOMPARE(m_Window->GetLoginState(), int(LOGIN_STATE_OFFLINE));
    QVERIFY(!LoggedInShown(m_Window));
    QVERIFY(!m_Window->findChild<RemoteLoginDialog*>()->isVisible());
    QVERIFY(!m_Window->findChild<QPushButton*>("BaseStationBtn")->isEnabled());
    for (QTimer* timer : m_Window->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY(!timer->isActive());
    QCOMPARE(LogCount(m_Window, "服务登录中..."), 0);
    // The client never creates the file.
    QVERIFY(!QFile::exists(ConfigPath()));
}

namespace {

void Type(QWidget* dialog, const char* edit, const QString& text)
{
    dialog->findChild<QLineEdit*>(edit)->setText(text);
}

void Press(QWidget* dialog, const char* button)
{
    QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
}

} // namespace

void ShellLoginTest::updStationDialogsSendTheirForms()
{
    StartLoggedIn();
    auto* add = m_Window->findChild<UpdStationRegisterDialog*>();
    const char* const texts[][2] = {{"m_stationNameEdit", "站一"},    {"m_antNameEdit", "ANT"},
                                    {"m_stationIpEdit", "10.0.0.7"}, {"m_stationPortEdit", "2101"},
                                    {"m_userNameEdit", "op"},        {"m_userPwdEdit", "pw"},
                                    {"m_stationBEdit", "30.5"},      {"m_stationDUEdit", "-0.25"}};
    for (const auto& t : texts)
        Type(add, t[0], U(t[1]));
    add->findChild<QComboBox*>("m_loginModeComboBox")->setCurrentIndex(1);
    add->findChild<QComboBox*>("m_dataTypeComboBox")->setCurrentIndex(1);
    Press(add, "m_registerButton");
    PeerFrame frame;
    QVERIFY(m_Peer->WaitForKind(27, kWaitMs, &frame));
    UpdClientInfoMsg::ClientInfoRequest registered;
    QVERIFY(registered.ParseFromString(frame.payload));
    QCOMPARE(registered.client_info_size(), 1);
    const UpdClientInfoMsg::ClientInfo& info = registered.client_info(0);
    QCOMPARE(QString::fromStdString(info.client_name()), U("站一"));
    QCOMPARE(info.antenna_name(), std::string("ANT"));
    QCOMPARE(info.client_ip(), std::string("10.0.0.7"));
    QCOMPARE(info.client_port(), 2101);
    QCOMPARE(info.user_name(), std::string("op"));
    QVERIFY2(info.user_pwd() == "pw", kOtherPassword);
    QCOMPARE(int(info.client_login_protocol()), 1);
    QCOMPARE(info.data_type(), std::string("EPH"));
    QCOMPARE(info.client_blh().b(), 30.5);
    QCOMPARE(info.client_dneu().u(), -0.25);

    UpdClientInfoMsg::ClientInfo station = info;
    station.set_client_id(77);
    station.mutable_client_blh()->set_b(30.51234567);
    station.mutable_client_vblh()->set_l(1234567.0);
    auto* modify = m_Window->findChild<UpdStationModifyDialog*>();
    modify->SetUpdClientInfo(station);
    Press(modify, "m_ModifyButton");
    QVERIFY(m_Peer->WaitForKind(28, kWaitMs, &frame));
    UpdClientInfoMsg::ClientInfoRequest modified;
    QVERIFY(modified.ParseFromString(frame.payload));
    QCOMPARE(modified.client_info_size(), 1);
    QCOMPARE(modified.client_info(0).SerializeAsString(), station.SerializeAsString());
}

void ShellLoginTest::updParametersReadFillAndSave()
{
    UpdClientInfoMsg::GetUpdCalculateParaResponse read;
    read.set_ack_status(1);
    read.mutable_upd_calculate_para()->set_gnss_mode(2);
    read.mutable_upd_calculate_para()->set_ppp_type(230);
    read.mutable_upd_calculate_para()->set_ele_cutf(10);
    m_Peer->SetAnswer(29, read);
    StartLoggedIn();
    auto* dialog = m_Window->findChild<UPDAlgorithmConfigDialog*>();
    auto* save = dialog->findChild<QPushButton*>("m_SaveBtn");
    QVERIFY(!save->isEnabled());
    emit m_Window->findChild<MenuToolBarWidget*>()->ShowUpdAlgorithmConfigDialogSignal();
    QVERIFY(m_Peer->WaitForKind(29, kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), kWaitMs);
    QCOMPARE(dialog->findChild<QLineEdit*>("m_IntervalEdit")->text(), QString("30"));
    QVERIFY(dialog->findChild<QRadioButton*>("m_GpsAndBdsRBtn")->isChecked());

    struct Case { int status; const char* text; };
    for (const Case& c : {Case{1, "UPD服务配置成功"}, Case{20, "UPD服务配置失败"}}) {
        UpdClientInfoMsg::SaveUpdCalculateParaResponse answer;
        answer.set_ack_status(c.status);
        m_Peer->SetAnswer(30, answer);
        const int before = CountKind(*m_Peer, 30);
        MessageBoxRecorder boxes;
        Type(dialog, "m_IntervalEdit", "120");
        Press(dialog, "m_SaveBtn");
        QTRY_COMPARE_WITH_TIMEOUT(CountKind(*m_Peer, 30), before + 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Boxes().size(), 1, kWaitMs);
        QCOMPARE(boxes.Boxes()[0].title, U("提示"));
        QCOMPARE(boxes.Boxes()[0].text, U(c.text));
    }
    UpdClientInfoMsg::SaveUpdCalculateParaRequest saved;
    for (const PeerFrame& f : m_Peer->Frames()) {
        if (f.kind == 30)
            QVERIFY(saved.ParseFromString(f.payload));
    }
    QCOMPARE(saved.upd_calculate_para().ppp_type(), 2120);
    QCOMPARE(saved.upd_calculate_para().gnss_mode(), 2);
    QCOMPARE(saved.upd_calculate_para().ele_cutf(), 10);
}

void ShellLoginTest::pppraDialogsDriveTheSecondConnection()
{
    TestPeer pppra;
    QVERIFY(pppra.Start(NextAddress(), 0));
    StartLoggedIn();
    auto* login = m_Window->findChild<PPPRALoginDialog*>();
    auto* logout = m_Window->findChild<PPPRALogoutDialog*>();
    auto* yes = logout->findChild<QPushButton*>("m_LoginOutYesBtn");
    QVERIFY(!yes->isEnabled());
    Type(login, "m_IpEdit", QString::fromStdString(pppra.Address()));
    Type(login, "m_PortEdit", QString::number(pppra.Port()));
    Type(login, "m_UserNameEdit", "puser");
    Type(login, "m_PwdEdit", "ppw");
    MessageBoxRecorder boxes;
    login->show();
    Press(login, "m_LoginBtn");
    PeerFrame frame;
    QVERIFY(pppra.WaitForKind(1, kWaitMs, &frame));
    QVERIFY2(ParseLogin(frame).login_password() == "ppw", kOtherPassword);
    QVERIFY(yes->isEnabled());
    QVERIFY(!login->isVisible());

    auto* station = m_Window->findChild<PPPRAAddStationDialog*>();
    Type(station, "m_StationNameEdit", "s1");
    Type(station, "m_PwdEdit", "spw");
    Type(station, "m_InnoIpEdit", "10.1.1.1");
    Type(station, "m_PortEdit", "8000");
    Type(station, "m_LatEdit", "31.2");
    Type(station, "m_LonEdit", "121.5");
    Press(station, "m_AddBtn");
    QVERIFY(pppra.WaitForKind(39, kWaitMs, &frame));
    PPPRAInfoMsg::PPPRAStationRequest request;
    QVERIFY(request.ParseFromString(frame.payload));
    QCOMPARE(request.client_info_size(), 1);
    QCOMPARE(request.client_info(0).station_id(), -1);
    QCOMPARE(request.client_info(0).station_port(), 8000);
    QCOMPARE(request.client_info(0).client_blh().b(), 31.2);
    QCOMPARE(request.client_info(0).client_blh().l(), 121.5);
    QCOMPARE(CountKind(*m_Peer, 39), 0);

    logout->show();
    QTest::mouseClick(yes, Qt::LeftButton);
    QVERIFY(pppra.WaitForKind(2, kWaitMs));
    QVERIFY(!yes->isEnabled());
    QVERIFY(!logout->isVisible());
    delete m_Window;
    m_Window = nullptr;
}

QTEST_MAIN(ShellLoginTest)
#include "ShellLoginTest.moc"
