// The main window against the test peer over loopback: automatic login,
// page refresh, relogin when the heartbeat stops, logout, the server message
// handlers and the signal wiring. Every timing is shortened for the test; the
// program runs from its own folder, so the configuration file beside it is
// private to it.
#include <QtTest>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTextEdit>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "DisplayWidget.h"
#include "CommonMsg.pb.h"
#include "KYVShell.h"
#include "LoginMsg.pb.h"
#include "LoginOutDialog.h"
#include "MenuToolBarWidget.h"
#include "PlatformClock.h"
#include "ProcessMsg.h"
#include "ProtoClient.h"
#include "RemoteLoginDialog.h"
#include "ServiceOpMsg.pb.h"
#include "ShellConfig.h"
#include "StationInfoMsg.pb.h"
#include "StoredPassword.h"
#include "UpdClientInfoMsg.pb.h"
#include "UserOpMsg.pb.h"
#include "support/Answers.h"
#include "support/ConfigFile.h"
#include "support/LogCapture.h"
#include "support/MessageBoxRecorder.h"
#include "support/PeerMessages.h"
#include "support/PeerWindowCases.h"
#include "support/TestPeer.h"
#include "support/WindowFixture.h"
#include "support/WindowProbes.h"

using OrvaneTest::ConfigInode;
using OrvaneTest::ConfigPath;
using OrvaneTest::ConfigText;
using OrvaneTest::CountKind;
using OrvaneTest::FramesOfKind;
using OrvaneTest::GuiThreadProbe;
using OrvaneTest::kOtherPassword;
using OrvaneTest::kWaitMs;
using OrvaneTest::LogCount;
using OrvaneTest::LoggedInShown;
using OrvaneTest::LogText;
using OrvaneTest::NextAddress;
using OrvaneTest::ParseLogin;
using OrvaneTest::PeerFrame;
using OrvaneTest::QuickLoginTimeout;
using OrvaneTest::ShortTimings;
using OrvaneTest::SignalRecorder;
using OrvaneTest::WithoutRelogin;
using OrvaneTest::WriteConfig;
using OrvaneTest::TestPeer;

namespace {

const char kTimeoutText[] = "登录响应超时,登录失败！";
const char kReloginText[] = "与服务断开连接，尝试登录...";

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

// The server's status notice every 50 ms through a decode thread of the
// test's own while started: a heartbeat (status 1) unless told otherwise, and,
// withLine, a UPD log line after each, which queues for the window.
class HeartbeatSender
{
public:
    explicit HeartbeatSender(ProtoClientHandle* handle, int status = 1, bool withLine = false)
        : m_Handle(handle), m_Status(status), m_WithLine(withLine)
    {
    }
    ~HeartbeatSender() { Stop(); }
    void Start()
    {
        m_Stop = false;
        m_Sent = 0;
        m_Thread = std::thread([this] {
            while (!m_Stop) {
                std::unique_ptr<ServiceOpMsg::ServiceStatusMsg> beat(new ServiceOpMsg::ServiceStatusMsg());
                beat->set_status(m_Status);
                ProtoClient_Dispatch(OrvaneTest::MakeAnswer(2011, -1, std::move(beat)), m_Handle);
                if (m_WithLine) {
                    std::unique_ptr<UpdClientInfoMsg::UpdLogInfoNotify> line(new UpdClientInfoMsg::UpdLogInfoNotify());
                    line->set_log_info("line " + std::to_string(m_Sent.load()));
                    ProtoClient_Dispatch(OrvaneTest::MakeAnswer(2010, -1, std::move(line)), m_Handle);
                }
                ++m_Sent;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    void Stop()
    {
        m_Stop = true;
        if (m_Thread.joinable())
            m_Thread.join();
    }
    // Sent since the last start.
    int Sent() const { return m_Sent; }

private:
    ProtoClientHandle* m_Handle;
    const int m_Status;
    const bool m_WithLine;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Sent{0};
};

// A connection handle of the test's own whose decode thread is the test's:
// what it dispatches reaches the window's notice handler.
using OwnHandle = std::unique_ptr<ProtoClientHandle, void (*)(ProtoClientHandle*)>;
OwnHandle NoticeHandleFor(KYVShell* window)
{
    OwnHandle handle(ProtoClient_Create(), [](ProtoClientHandle* h) { ProtoClient_Destroy(&h); });
    ProtoClient_SetNotifyCallback(handle.get(), ProcessNotifyMsg, window);
    return handle;
}

// A connection of the test's own to a server of heartbeats, whose notices
// reach the window's notice handler. Its reading can be held: the connection
// thread then waits in the data callback with the chunk it read, and what the
// server sends meanwhile stays in the socket, as in a stopped process.
class HeldConnection
{
public:
    explicit HeldConnection(KYVShell* window)
        : m_Window(window), m_Handle(ProtoClient_Create(), [](ProtoClientHandle* h) { ProtoClient_Destroy(&h); })
    {
        ProtoClient_SetNotifyCallback(m_Handle.get(), &HeldConnection::OnNotice, this);
        RRFW_SetDataCallback(ProtoClient_GetRRFW(m_Handle.get()), &HeldConnection::OnData, this);
    }
    ~HeldConnection()
    {
        ReleaseReading();
        m_Handle.reset();  // joins the threads that call back into this object
    }
    ProtoClientHandle* Handle() { return m_Handle.get(); }
    void HoldReading()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Held = true;
    }
    void ReleaseReading()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Held = false;
        m_Changed.notify_all();
    }
    bool ReadingHeld()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Waiting;
    }
    // Heartbeat notices the window's handler has had.
    int Heartbeats() const { return m_Heartbeats; }

private:
    static void OnData(const char* data, int length, int64_t receivedMs, void* user)
    {
        auto* self = static_cast<HeldConnection*>(user);
        if (data) {
            std::unique_lock<std::mutex> lock(self->m_Mutex);
            self->m_Waiting = self->m_Held;
            // Bounded: a case that fails must not leave the thread stuck.
            self->m_Changed.wait_for(lock, std::chrono::milliseconds(2 * kWaitMs), [self] { return !self->m_Held; });
            self->m_Waiting = false;
        }
        ProtoClient_OnReceive(data, length, ProtoClient_GetFramework(self->m_Handle.get()), receivedMs);
    }
    static void OnNotice(KYV::KYVProtoMsg* message, void* user)
    {
        auto* self = static_cast<HeldConnection*>(user);
        ProcessNotifyMsg(message, self->m_Window);
        if (message->GetMsgKind() == 2011)
            ++self->m_Heartbeats;
    }

    KYVShell* m_Window;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Held = false;
    bool m_Waiting = false;
    std::atomic<int> m_Heartbeats{0};
    OwnHandle m_Handle;
};

// For the cases that hold the window past the heartbeat silence: a silence
// far beyond the heartbeats' period and any pause of a busy machine, and the
// shipped tick.
KYVShellTimings HeldWindowTimings()
{
    KYVShellTimings timings = ShortTimings();
    timings.heartbeatSilenceMs = 2000;
    timings.watchdogWaitMs = KYVShellTimings().watchdogWaitMs;
    timings.watchdogPauseMs = KYVShellTimings().watchdogPauseMs;
    return timings;
}

// Runs the GUI thread until the peer has more than loginsBefore login frames;
// a thread of the test's own sees when the next one arrives. Its time, or 0.
int64_t RunUntilNextLoginFrame(TestPeer& peer, int loginsBefore)
{
    std::atomic<int64_t> arrivedAt{0};
    std::atomic<bool> stopWatching{false};
    std::thread watcher([&] {
        while (!stopWatching && arrivedAt == 0) {
            if (CountKind(peer, 1) > loginsBefore)
                arrivedAt = MonotonicMs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    (void)QTest::qWaitFor([&] { return arrivedAt != 0; }, kWaitMs);
    stopWatching = true;
    watcher.join();
    return arrivedAt;
}

// Holds the GUI thread, which runs no event meanwhile, until done() or the
// deadline; true when done() came.
bool HoldUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer held;
    held.start();
    while (!done()) {
        if (held.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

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

class ShellLoginTest : public OrvaneTest::PeerWindowCases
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
    void shippedWatchdogTimings();
    void watchdogStallSkipsAJudgementOnlyPastTheLateLimit_data();
    void watchdogStallSkipsAJudgementOnlyPastTheLateLimit();
    void reloginAfterAStallOnShippedTimings_data();
    void reloginAfterAStallOnShippedTimings();
    void heartbeatsCountFromTheirArrivalWhileTheWindowIsHeld_data();
    void heartbeatsCountFromTheirArrivalWhileTheWindowIsHeld();
    void heartbeatsWaitingInTheSocketCountFromTheirArrival_data();
    void heartbeatsWaitingInTheSocketCountFromTheirArrival();
    void timedOutReloginShowsNotLoggedInUntilALoginSucceeds();
    void noReloginAfterSuccessfulLogoutUntilNextLogin();
    void loginAnswerAfterLogoutKeepsWindowLoggedOut();
    void reloginWithoutStartupAddressUsesDialogSettings();
    void handlersTurnAnswersIntoSignalsOnGuiThread();
    void answersQueuedBehindABusyWindowOutliveTheSweep();
    void noticesBehindAStalledWindowStopAtTheBound();
    void wiringWarnsOnlyForAbsentAlarmDialog();
    void englishResultsFollowTheTranslation();
    void lateTimeoutAfterSuccessIsNotReported();
    void storedPasswordFromKeyringForLoginAndRelogin_data();
    void storedPasswordFromKeyringForLoginAndRelogin();
    void logoutNotAnsweredWith30CountsAsFailed_data();
    void logoutNotAnsweredWith30CountsAsFailed();
    void loginRewritesOnlyChangedAddressOrPort_data();
    void loginRewritesOnlyChangedAddressOrPort();
    void startWithoutConfigurationSendsNothing();

private:
    // A window logged in on timings, its watchdog watched from then on.
    void StartHeldWindow(const KYVShellTimings& timings);
    // The window took the relogin up at takenAt and its login frame reached
    // the peer at arrivedAt: the first ask is the one sent, and at once.
    void CheckFirstReloginSentAtOnce(int64_t takenAt, int64_t arrivedAt, const KYVShellTimings& timings);

    // Their direct connections run on the window's threads: they go after the window.
    std::unique_ptr<WatchdogLog> m_WatchdogLog;
    std::unique_ptr<SignalRecorder> m_Recorder;
    std::unique_ptr<GuiThreadProbe> m_Probe;
};

void ShellLoginTest::initTestCase()
{
    PrepareWindows();
}

void ShellLoginTest::init()
{
    NewPeer();
}

void ShellLoginTest::cleanup()
{
    DeleteWindow();
    m_WatchdogLog.reset();
    m_Recorder.reset();
    m_Probe.reset();
    StopPeer();
}

void ShellLoginTest::StartHeldWindow(const KYVShellTimings& timings)
{
    KYVShell::SetTimings(timings);
    m_Peer->SetLoginAnswer(20, 1);
    StartWindow(true);
    WaitForOnline();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedInShown(m_Window), kWaitMs);
    // Counted from here: the first login's own wait is no part of the case.
    m_WatchdogLog.reset(new WatchdogLog(m_Window));
}

void ShellLoginTest::CheckFirstReloginSentAtOnce(int64_t takenAt, int64_t arrivedAt,
                                                 const KYVShellTimings& timings)
{
    QVERIFY2(arrivedAt != 0, "no login frame reached the peer");
    QVERIFY(takenAt != 0);
    qInfo("the login reached the peer %lld ms after the window took the relogin up",
          static_cast<long long>(arrivedAt - takenAt));
    QCOMPARE(int(m_WatchdogLog->Relogins().size()), 1);
    // The login goes out through the connection's threads, about 100 ms on an
    // idle machine and more on a busy one. A later ask sent instead would come
    // a silence limit after the window ran again: the bound lies halfway.
    const int tickMs = timings.watchdogWaitMs + timings.watchdogPauseMs;
    QVERIFY2(arrivedAt - takenAt <= (tickMs + timings.heartbeatSilenceMs) / 2,
             qPrintable(QString("the login reached the peer %1 ms after the window took the relogin up")
                            .arg(arrivedAt - takenAt)));
    QCOMPARE(LogCount(m_Window, kReloginText), 1);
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

// Every other case here shortens the timings; these are the ones the window
// ships with, run on an injected clock: a relogin once the heartbeat has been
// silent for more than 30 s, a login unanswered for 42 ticks of 550 ms
// (about 23 s) reported as timed out, and a tick more than 5 s late judging
// no silence.
void ShellLoginTest::shippedWatchdogTimings()
{
    const KYVShellTimings shipped;
    QCOMPARE(shipped.heartbeatSilenceMs, 30000);
    QCOMPARE(shipped.watchdogWaitMs, 500);
    QCOMPARE(shipped.watchdogPauseMs, 50);
    QCOMPARE(shipped.loginTimeoutTicks, 40);
    QCOMPARE(shipped.lateTickMs, 5000);
    QCOMPARE(shipped.refreshIntervalMs, 1000);
    QCOMPARE(shipped.answerPollRounds, 500);
    QCOMPARE(shipped.answerPollIntervalMs, 10);
    const int tickMs = shipped.watchdogWaitMs + shipped.watchdogPauseMs;
    const LoginSession::Timings sessionTimings = {shipped.heartbeatSilenceMs, shipped.loginTimeoutTicks, tickMs,
                                                  shipped.lateTickMs};
    using Action = LoginSession::TickAction;

    LoginSession online(sessionTimings);
    online.LoginSent(true);
    QVERIFY(online.LoginSucceeded(1000, true));
    QVERIFY(online.Tick(1000 + 29900) == Action::None);
    QVERIFY(online.Tick(1000 + 30000) == Action::None);
    QVERIFY(online.Tick(1000 + 30100) == Action::SendRelogin);

    LoginSession waiting(sessionTimings);
    waiting.LoginSent(true);
    int timedOutOnTick = 0;
    for (int tick = 1; tick <= 60 && !timedOutOnTick; ++tick) {
        if (waiting.Tick(int64_t(tick - 1) * tickMs) == Action::ReportTimeout)
            timedOutOnTick = tick;
    }
    QCOMPARE(timedOutOnTick, 42);
    QCOMPARE((timedOutOnTick - 1) * tickMs, 22550);

    // The whole client stopped for 40 s just after a heartbeat: the tick at the
    // resume judges nothing; the next one, a tick later, asks for the relogin
    // where the server has said nothing since, and nothing where its heartbeats
    // waited in the socket.
    for (bool beatsWaited : {false, true}) {
        LoginSession stopped(sessionTimings);
        stopped.LoginSent(true);
        QVERIFY(stopped.LoginSucceeded(0, true));
        QVERIFY(stopped.Tick(100) == Action::None);
        const int64_t resumedAt = 100 + tickMs + 40000;
        QVERIFY(stopped.Tick(resumedAt) == Action::None);
        if (beatsWaited)
            stopped.Heartbeat(resumedAt - 100);
        QCOMPARE(stopped.Tick(resumedAt + tickMs) == Action::SendRelogin, !beatsWaited);
    }
}

// The window's watchdog thread stalls right after it asked for a relogin that
// a heartbeat then drops; the silence is past its limit at the first tick
// after the stall. A stall of a second, far within the shipped late limit,
// leaves that tick on time: it asks again at once. A stall past that limit
// makes it late: it judges nothing (what reached this host meanwhile may
// still wait unread) and the tick after asks. The window hands the session
// its late limit; one that handed a longer one would ask at once after that
// stall too. The ticks are long, so the first and second tick after the
// stall lie a whole tick apart beside a busy machine's delays.
void ShellLoginTest::watchdogStallSkipsAJudgementOnlyPastTheLateLimit_data()
{
    QTest::addColumn<bool>("pastTheLateLimit");
    QTest::newRow("a second within the late limit: the first tick after it asks") << false;
    QTest::newRow("past the late limit: the first tick after it judges nothing, the next asks") << true;
}

void ShellLoginTest::watchdogStallSkipsAJudgementOnlyPastTheLateLimit()
{
    QFETCH(bool, pastTheLateLimit);
    KYVShellTimings timings = HeldWindowTimings();
    timings.watchdogWaitMs = 2000;
    const int tickMs = timings.watchdogWaitMs + timings.watchdogPauseMs;
    QCOMPARE(timings.lateTickMs, KYVShellTimings().lateTickMs);
    // Within: from when the window took the relogin up. Past: from the ask,
    // which the tick's own time precedes, so its gap to the next tick exceeds
    // the period and the late limit by a second.
    const int stallMs = pastTheLateLimit ? timings.lateTickMs + 1000 : 1000;
    QVERIFY(pastTheLateLimit || stallMs < timings.lateTickMs);
    QVERIFY(stallMs + tickMs > timings.heartbeatSilenceMs);
    // Its own server keeps the window online until the test lets it fall silent.
    m_Peer->StartStatusNotices(50);
    StartHeldWindow(timings);
    if (QTest::currentTestFailed())
        return;
    WatchdogLog& watchdog = *m_WatchdogLog;
    OwnHandle handle = NoticeHandleFor(m_Window);

    std::atomic<int> taken{0};
    std::atomic<bool> stalled{false};
    std::atomic<int64_t> stallEndedAt{0};
    QObject context;  // ends the connections with the case, before what they use
    // Behind the window's own slot: the window has taken the relogin up.
    connect(m_Window, &KYVShell::RemoteReloginSignal, &context, [&taken] { ++taken; }, Qt::QueuedConnection);
    // On the watchdog thread, after its first ask and its log: the stall, once
    // the window has taken that relogin up.
    connect(m_Window, &KYVShell::RemoteReloginSignal, &context, [&] {
        if (stalled.exchange(true))
            return;
        const int64_t askedAt = watchdog.Relogins().front();
        HoldUntil([&taken] { return taken >= 1; }, kWaitMs);
        const int64_t due = (pastTheLateLimit ? askedAt : MonotonicMs()) + stallMs;
        HoldUntil([due] { return MonotonicMs() >= due; }, kWaitMs);
        stallEndedAt = MonotonicMs();
    }, Qt::DirectConnection);

    // The server falls silent. The GUI thread is held until the watchdog has
    // asked and a heartbeat has arrived after the ask, so the window drops it.
    m_Peer->StopStatusNotices();
    QVERIFY(HoldUntil([&watchdog] { return !watchdog.Relogins().empty(); }, kWaitMs));
    std::unique_ptr<ServiceOpMsg::ServiceStatusMsg> beat(new ServiceOpMsg::ServiceStatusMsg());
    beat->set_status(1);
    ProtoClient_Dispatch(OrvaneTest::MakeAnswer(2011, -1, std::move(beat)), handle.get());

    QTRY_VERIFY_WITH_TIMEOUT(watchdog.Relogins().size() >= 2, kWaitMs);
    QVERIFY(stallEndedAt != 0);
    const int64_t askedAfter = watchdog.Relogins()[1] - stallEndedAt;
    qInfo("asked again %lld ms after the stall", static_cast<long long>(askedAfter));
    // The first tick after the stall comes a tick after its end, the second
    // two; the bound lies halfway. A busy machine only delays them.
    if (pastTheLateLimit) {
        QVERIFY2(askedAfter > tickMs + tickMs / 2,
                 qPrintable(QString("asked again %1 ms after the stall, by its first tick").arg(askedAfter)));
    } else {
        QVERIFY2(askedAfter <= tickMs + tickMs / 2,
                 qPrintable(QString("asked again %1 ms after the stall").arg(askedAfter)));
    }
    // The first relogin was dropped: only the second goes out.
    QTRY_COMPARE_WITH_TIMEOUT(CountKind(*m_Peer, 1), 2, kWaitMs);
    QCOMPARE(LogCount(m_Window, kReloginText), 1);
}

// A window stalled longer than the heartbeat silence, on the shipped timings:
// the watchdog asks for one relogin meanwhile. Where a heartbeat arrives after
// the ask and before the window takes the relogin up, it is dropped and the
// session stays online through more than a login's time-out (42 ticks); where
// none came, it is sent.
void ShellLoginTest::reloginAfterAStallOnShippedTimings_data()
{
    QTest::addColumn<bool>("heartbeatArrived");
    QTest::newRow("heartbeat arrived after the ask, then taken: none sent, online") << true;
    QTest::newRow("no heartbeat: sent") << false;
}

void ShellLoginTest::reloginAfterAStallOnShippedTimings()
{
    QFETCH(bool, heartbeatArrived);
    const KYVShellTimings shipped;
    const int tickMs = shipped.watchdogWaitMs + shipped.watchdogPauseMs;
    using Action = LoginSession::TickAction;
    LoginSession session({shipped.heartbeatSilenceMs, shipped.loginTimeoutTicks, tickMs, shipped.lateTickMs});
    session.LoginSent(true);
    QVERIFY(session.LoginSucceeded(0, true));

    // The window stalls for 45 s right after its last heartbeat.
    int64_t now = 0;
    int asked = 0;
    for (; now <= 45000; now += tickMs) {
        const Action action = session.Tick(now);
        QVERIFY(action != Action::ReportTimeout);
        asked += action == Action::SendRelogin ? 1 : 0;
    }
    QCOMPARE(asked, 1);

    // A heartbeat arrives at the stall's end, and the window runs again.
    if (heartbeatArrived)
        session.Heartbeat(now);
    const LoginSession::Relogin taken = session.TakeRelogin(now + 1);
    if (!heartbeatArrived) {
        QVERIFY(taken == LoginSession::Relogin::Send);
        QCOMPARE(session.State(), int(LOGIN_STATE_WAITING));
        return;
    }
    QVERIFY(taken == LoginSession::Relogin::HeartbeatInTime);
    QCOMPARE(session.State(), int(LOGIN_STATE_ONLINE));
    // 45 more ticks, a heartbeat about every 5 s as the server sends them.
    for (int tick = 1; tick <= 45; ++tick) {
        now += tickMs;
        if (tick % 9 == 0)
            session.Heartbeat(now);
        QVERIFY2(session.Tick(now) == Action::None, qPrintable(QString("tick %1").arg(tick)));
    }
    QCOMPARE(session.State(), int(LOGIN_STATE_ONLINE));
}

// The window's GUI thread is held past the heartbeat silence while a thread
// of the test's own dispatches the server's status notices. A heartbeat counts
// from when it arrived, whatever the window was doing: heartbeats all through
// the hold keep the session online, even with the notice queue full, and the
// relogin asked for heartbeats that stopped early goes out as soon as the
// window has worked through its queue, unless one arrived after the ask; a
// login success the window handles after the hold is no heartbeat, and counts
// the silence from when it arrived, not from when the window handled it.
enum class HoldBeats {
    Throughout,    // heartbeats all through the hold
    StopEarly,     // heartbeats, each with a log line, that stop early in the hold
    AfterTheAsk,   // none from the start of the hold until the watchdog asked, then heartbeats again
    StatusZero,    // status notices of status 0 all through the hold
    LoginAnswered, // the operator's login answered just before the hold, heartbeats that stop early in it
    LoginAnsweredBeatsGoOn, // that login answered, heartbeats all through the hold
    LoginAnsweredNoBeat,    // that login answered, no heartbeat, the hold past the silence since its arrival
};
Q_DECLARE_METATYPE(HoldBeats)

void ShellLoginTest::heartbeatsCountFromTheirArrivalWhileTheWindowIsHeld_data()
{
    QTest::addColumn<HoldBeats>("beats");
    QTest::addColumn<bool>("queueFull");
    QTest::addColumn<bool>("reloginSent");
    QTest::newRow("heartbeats throughout the hold: nothing asked") << HoldBeats::Throughout << false << false;
    QTest::newRow("heartbeats throughout the hold behind a full notice queue: nothing asked")
        << HoldBeats::Throughout << true << false;
    QTest::newRow("heartbeats stop early in the hold: the relogin goes out as the window runs")
        << HoldBeats::StopEarly << false << true;
    QTest::newRow("a heartbeat received after the ask: nothing sent") << HoldBeats::AfterTheAsk << false << false;
    QTest::newRow("status 0 throughout the hold is no heartbeat: the relogin goes out")
        << HoldBeats::StatusZero << false << true;
    // The window handles the success after the hold, behind the time-out and
    // the relogin the watchdog asked for meanwhile: it is no heartbeat.
    QTest::newRow("a login answered just before the hold, heartbeats stop early: the relogin goes out")
        << HoldBeats::LoginAnswered << false << true;
    QTest::newRow("a login answered just before the hold, heartbeats throughout: nothing sent")
        << HoldBeats::LoginAnsweredBeatsGoOn << false << false;
    // The success's arrival lies more than the silence limit back when the
    // window handles it, and the server has said nothing since.
    QTest::newRow("a login answered just before the hold, no heartbeat: the relogin is asked within a tick of it")
        << HoldBeats::LoginAnsweredNoBeat << false << true;
}

void ShellLoginTest::heartbeatsCountFromTheirArrivalWhileTheWindowIsHeld()
{
    QFETCH(HoldBeats, beats);
    QFETCH(bool, queueFull);
    QFETCH(bool, reloginSent);
    constexpr int kBound = 500;
    KYVShellTimings timings = HeldWindowTimings();
    timings.noticeQueueBound = kBound;
    const bool loginAnswered = beats == HoldBeats::LoginAnswered || beats == HoldBeats::LoginAnsweredBeatsGoOn
                               || beats == HoldBeats::LoginAnsweredNoBeat;
    // The login answered before the hold waits until it times out in the hold
    // (four ticks); only then does the silence ask for a relogin. Without that
    // time-out it waits for the window all through the hold.
    if (beats == HoldBeats::LoginAnswered || beats == HoldBeats::LoginAnsweredBeatsGoOn)
        timings.loginTimeoutTicks = 3;
    const int tickMs = timings.watchdogWaitMs + timings.watchdogPauseMs;
    // The window's own server keeps it online until the hold, however long
    // the set-up takes on a busy machine: a relogin asked before the hold
    // would go out at once.
    m_Peer->StartStatusNotices(50);
    StartHeldWindow(timings);
    if (QTest::currentTestFailed())
        return;
    WatchdogLog& watchdog = *m_WatchdogLog;
    // Login frames the peer has before the relogin.
    const int loginsBefore = loginAnswered ? 2 : 1;

    // When the window takes up the first relogin (behind everything queued
    // before the ask), what still waits for it, and how many pages had
    // reached the peer.
    std::atomic<int64_t> takenAt{0};
    std::atomic<int> waitingAtTake{-1};
    std::atomic<int> pagesAtTake{0};
    QObject context;  // ends the connection with the case
    connect(m_Window, &KYVShell::RemoteReloginSignal, &context, [&] {
        if (takenAt != 0)
            return;
        waitingAtTake = m_Window->NoticesWaiting();
        pagesAtTake = CountKind(*m_Peer, 4);
        takenAt = MonotonicMs();
    }, Qt::QueuedConnection);
    // Login successes as the decode thread reports them, with the last one's
    // arrival; when the window has handled the last success and time-out.
    std::atomic<int> successes{0};
    std::atomic<int64_t> successArrivedAt{0};
    connect(m_Window, &KYVShell::RemoteLoginResultSignal, &context, [&](int status, int, qint64 receivedMs) {
        if (status == LOGIN_RESULT_OK) {
            successArrivedAt = receivedMs;
            ++successes;
        }
    }, Qt::DirectConnection);
    std::atomic<int64_t> successHandledAt{0};
    std::atomic<int> timeoutsHandled{0};
    connect(m_Window, &KYVShell::RemoteLoginResultSignal, &context, [&](int status, int, qint64) {
        if (status == LOGIN_RESULT_OK)
            successHandledAt = MonotonicMs();
        else if (status == LOGIN_RESULT_TIMEOUT)
            ++timeoutsHandled;
    }, Qt::QueuedConnection);

    OwnHandle handle = NoticeHandleFor(m_Window);
    HeartbeatSender sender(handle.get(), beats == HoldBeats::StatusZero ? 0 : 1, beats == HoldBeats::StopEarly);
    if (queueFull) {
        std::thread flood([&handle] {
            for (int i = 0; i < kBound; ++i) {
                std::unique_ptr<UpdClientInfoMsg::UpdLogInfoNotify> line(new UpdClientInfoMsg::UpdLogInfoNotify());
                line->set_log_info("flood " + std::to_string(i));
                ProtoClient_Dispatch(OrvaneTest::MakeAnswer(2010, -1, std::move(line)), handle.get());
            }
        });
        flood.join();
        QCOMPARE(m_Window->NoticesWaiting(), kBound);
    }

    // The hold: from here the GUI thread runs no event until it is released,
    // and the window's own server falls silent.
    m_Peer->StopStatusNotices();
    const auto asked = [&watchdog] { return !watchdog.Relogins().empty(); };
    if (beats != HoldBeats::AfterTheAsk && beats != HoldBeats::LoginAnsweredNoBeat)
        sender.Start();
    switch (beats) {
    case HoldBeats::Throughout: {
        const int64_t start = MonotonicMs();
        HoldUntil([&] { return MonotonicMs() - start >= 2 * timings.heartbeatSilenceMs; }, kWaitMs);
        QVERIFY(sender.Sent() >= 10);
        break;
    }
    case HoldBeats::StopEarly:
        QVERIFY(HoldUntil([&sender] { return sender.Sent() >= 4; }, kWaitMs));
        sender.Stop();
        QVERIFY(HoldUntil(asked, kWaitMs));
        break;
    case HoldBeats::AfterTheAsk:
        QVERIFY(HoldUntil(asked, kWaitMs));
        sender.Start();
        QVERIFY(HoldUntil([&sender] { return sender.Sent() >= 1; }, kWaitMs));
        break;
    case HoldBeats::StatusZero:
        QVERIFY(HoldUntil(asked, kWaitMs));
        break;
    case HoldBeats::LoginAnswered: {
        // The operator logs in again; its success waits for the window.
        emit m_Window->RemoteLoginSignal();
        QVERIFY(HoldUntil([&successes] { return successes >= 1; }, kWaitMs));
        const int sentAtAnswer = sender.Sent();
        QVERIFY(HoldUntil([&] { return sender.Sent() >= sentAtAnswer + 2; }, kWaitMs));
        sender.Stop();
        QVERIFY(HoldUntil(asked, kWaitMs));
        break;
    }
    case HoldBeats::LoginAnsweredBeatsGoOn: {
        emit m_Window->RemoteLoginSignal();
        QVERIFY(HoldUntil([&successes] { return successes >= 1; }, kWaitMs));
        // Past the login's time-out, and twice the silence.
        const int64_t start = MonotonicMs();
        HoldUntil([&] {
            return !watchdog.Timeouts().empty() && MonotonicMs() - start >= 2 * timings.heartbeatSilenceMs;
        }, kWaitMs);
        QCOMPARE(int(watchdog.Timeouts().size()), 1);
        break;
    }
    case HoldBeats::LoginAnsweredNoBeat:
        emit m_Window->RemoteLoginSignal();
        QVERIFY(HoldUntil([&successes] { return successes >= 1; }, kWaitMs));
        QVERIFY(successArrivedAt != KYV_RECEIVED_UNKNOWN);
        QVERIFY(HoldUntil([&] {
            return MonotonicMs() - successArrivedAt > timings.heartbeatSilenceMs + tickMs;
        }, kWaitMs));
        // The login waits for the window: nothing asked yet.
        QVERIFY(watchdog.Relogins().empty());
        break;
    }
    QCOMPARE(CountKind(*m_Peer, 1), loginsBefore);

    if (!reloginSent) {
        QVERIFY2(int(watchdog.Relogins().size()) == (beats == HoldBeats::AfterTheAsk ? 1 : 0),
                 qPrintable(QString("%1 relogins asked").arg(watchdog.Relogins().size())));
        if (beats == HoldBeats::AfterTheAsk) {
            // The window takes the relogin up and drops it; a page it asks for
            // afterwards reaching the peer shows that nothing went before it.
            QTRY_VERIFY_WITH_TIMEOUT(takenAt != 0, kWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(CountKind(*m_Peer, 4) > pagesAtTake, kWaitMs);
        } else if (beats == HoldBeats::LoginAnsweredBeatsGoOn) {
            // The success first, then the time-out that it overtook: stale.
            QTRY_VERIFY_WITH_TIMEOUT(successHandledAt != 0 && timeoutsHandled == 1, kWaitMs);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(m_Window->NoticesWaiting(), 0, kWaitMs);
        }
        sender.Stop();
        QCOMPARE(CountKind(*m_Peer, 1), loginsBefore);
        QCOMPARE(LogCount(m_Window, kReloginText), 0);
        QCOMPARE(int(watchdog.Timeouts().size()), beats == HoldBeats::LoginAnsweredBeatsGoOn ? 1 : 0);
        QCOMPARE(m_Window->GetLoginState(), int(LOGIN_STATE_ONLINE));
        QVERIFY(LoggedInShown(m_Window));
        return;
    }

    // Released: the window works through what was queued before the ask, then
    // takes the relogin up.
    const int64_t arrivedAt = RunUntilNextLoginFrame(*m_Peer, loginsBefore);
    sender.Stop();
    CheckFirstReloginSentAtOnce(takenAt, arrivedAt, timings);
    QCOMPARE(waitingAtTake.load(), 0);
    if (beats == HoldBeats::LoginAnsweredNoBeat) {
        // Asked by the first tick after the window handled the success: within
        // a tick and a busy machine's wake-up, where counting from the handling
        // would wait the whole silence limit. The bound lies halfway between.
        QVERIFY(successHandledAt != 0);
        const int64_t askedAfter = watchdog.Relogins().front() - successHandledAt;
        qInfo("the relogin was asked %lld ms after the window handled the success", static_cast<long long>(askedAfter));
        QVERIFY2(askedAfter <= (tickMs + timings.heartbeatSilenceMs) / 2,
                 qPrintable(QString("asked %1 ms after the success was handled").arg(askedAfter)));
    }
}

// The whole client stopped (a debugger, a frozen process) while the server
// sent heartbeats and then, in some rows, closed the connection: the
// heartbeats waited in the socket and are read only after the stop. The
// window's GUI thread and the reading of a connection of the test's own are
// held past the heartbeat silence; the reading is released first and the
// window runs only once every held heartbeat was handled, the order in which
// a heartbeat stamped when it was read looked new. They count from when they
// reached this host: the relogin asked in the stop goes out at once.
enum class PeerEnd {
    StaysOpen, // the server falls silent and keeps the connection
    Closes,    // it closes the connection (FIN)
    Resets,    // it resets it (RST)
};
Q_DECLARE_METATYPE(PeerEnd)

void ShellLoginTest::heartbeatsWaitingInTheSocketCountFromTheirArrival_data()
{
    QTest::addColumn<PeerEnd>("end");
    QTest::newRow("silent, the connection kept: the relogin goes out as the window runs") << PeerEnd::StaysOpen;
    QTest::newRow("then the connection closed: the relogin goes out as the window runs") << PeerEnd::Closes;
    QTest::newRow("then the connection reset: the relogin goes out as the window runs") << PeerEnd::Resets;
}

void ShellLoginTest::heartbeatsWaitingInTheSocketCountFromTheirArrival()
{
    QFETCH(PeerEnd, end);
    const KYVShellTimings timings = HeldWindowTimings();
    const int tickMs = timings.watchdogWaitMs + timings.watchdogPauseMs;
    // The window's own server keeps it online until the stop, however long
    // the set-up below takes: its silence limit is shorter than that may be
    // on a busy machine, and a relogin asked meanwhile would go out at once.
    m_Peer->StartStatusNotices(50);
    StartHeldWindow(timings);
    if (QTest::currentTestFailed())
        return;
    WatchdogLog& watchdog = *m_WatchdogLog;

    std::atomic<int64_t> takenAt{0};
    QObject context;  // ends the connection with the case
    connect(m_Window, &KYVShell::RemoteReloginSignal, &context, [&takenAt] {
        if (takenAt == 0)
            takenAt = MonotonicMs();
    }, Qt::QueuedConnection);

    // The heartbeats come over a real connection from a server of their own.
    TestPeer beats;
    QVERIFY(beats.Start(NextAddress(), 8097));
    HeldConnection connection(m_Window);
    QVERIFY(ProtoClient_Login(connection.Handle(), beats.Address().c_str(), 8097, "admin", "secret") > 0);
    QVERIFY(beats.WaitForKind(1, kWaitMs));
    ServiceOpMsg::ServiceStatusMsg beat;
    beat.set_status(1);
    for (int i = 0; i < 3; ++i)
        QVERIFY(beats.PushNotice(2011, beat));
    QTRY_COMPARE_WITH_TIMEOUT(connection.Heartbeats(), 3, kWaitMs);

    // The stop: from here the GUI thread runs no event, and the connection
    // reads nothing after the chunk it holds. The window's own server falls
    // silent.
    m_Peer->StopStatusNotices();
    connection.HoldReading();
    QVERIFY(beats.PushNotice(2011, beat));
    QVERIFY(HoldUntil([&connection] { return connection.ReadingHeld(); }, kWaitMs));
    constexpr int kHeldBeats = 5;
    int64_t lastBeatAt = 0;
    for (int i = 0; i < kHeldBeats; ++i) {
        const int64_t due = MonotonicMs() + 50;
        HoldUntil([due] { return MonotonicMs() >= due; }, kWaitMs);
        QVERIFY(beats.PushNotice(2011, beat));
        lastBeatAt = MonotonicMs();
    }
    if (end != PeerEnd::StaysOpen)
        beats.CloseClient(end == PeerEnd::Resets);
    // The watchdog asks, and the stop goes on until the last heartbeat is
    // well past the silence limit.
    QVERIFY(HoldUntil([&] {
        return !watchdog.Relogins().empty() && MonotonicMs() - lastBeatAt > timings.heartbeatSilenceMs + 2 * tickMs;
    }, kWaitMs));
    connection.ReleaseReading();
    QVERIFY(HoldUntil([&connection] { return connection.Heartbeats() == 4 + kHeldBeats; }, kWaitMs));
    QCOMPARE(CountKind(*m_Peer, 1), 1);

    // The window runs again and takes the relogin up.
    const int64_t arrivedAt = RunUntilNextLoginFrame(*m_Peer, 1);
    CheckFirstReloginSentAtOnce(takenAt, arrivedAt, timings);
}

// A relogin that times out leaves the window showing it is not logged in
// until a login succeeds again.
void ShellLoginTest::timedOutReloginShowsNotLoggedInUntilALoginSucceeds()
{
    KYVShell::SetTimings(QuickLoginTimeout(ShortTimings()));
    m_Peer->SetLoginAnswer(20, 1);
    m_Peer->StartStatusNotices(50);
    StartWindow(true);
    WaitForOnline();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedInShown(m_Window), kWaitMs);
    // A first login answered late on a busy machine may have timed out already.
    const int timeoutsBefore = LogCount(m_Window, kTimeoutText);

    m_Peer->SetSilent(true);
    m_Peer->StopStatusNotices();
    QTRY_VERIFY_WITH_TIMEOUT(LogCount(m_Window, kTimeoutText) > timeoutsBefore, kWaitMs);
    QVERIFY(LogCount(m_Window, kReloginText) >= 1);
    QVERIFY(!LoggedInShown(m_Window));

    // The server answers again (its heartbeats stay off: the relogins go on
    // only while the heartbeat is silent): the next relogin succeeds.
    m_Peer->SetSilent(false);
    QTRY_VERIFY_WITH_TIMEOUT(LoggedInShown(m_Window), kWaitMs);
    QVERIFY(LogCount(m_Window, "超级用户登录成功!") >= 2);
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

void ShellLoginTest::noticesBehindAStalledWindowStopAtTheBound()
{
    // A stalled window: the GUI thread runs no event while the server floods
    // online notices. What waits for the window stops at the bound, the rest
    // is dropped and its count logged, an automatic offline sent when the
    // queue is full still passes and empties the tables, and once the window
    // runs again it works through what waited, and only that.
    constexpr int kBound = 2000;
    constexpr int kDropped = 3000;
    KYVShellTimings timings = ShortTimings();
    timings.noticeQueueBound = kBound;
    KYVShell::SetTimings(timings);
    WriteConfig(NextAddress(), false);
    m_Window = new KYVShell();
    OrvaneTest::LogCapture log;  // after the display's own Log_Init
    QVERIFY(log.Ok());
    QTableView* base = m_Window->findChild<QTableView*>("BaseTableView");
    QTableView* rover = m_Window->findChild<QTableView*>("RoverTableView");
    const auto shownRows = [](QTableView* view) {
        int shown = 0;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            shown += view->isRowHidden(row) ? 0 : 1;
        return shown;
    };
    ProtoClientHandle* handle = ProtoClient_Create();
    ProtoClient_SetResponseCallback(handle, ProcessResponseMsg, m_Window);
    ProtoClient_SetNotifyCallback(handle, ProcessNotifyMsg, m_Window);
    ProtoClient_Dispatch(OrvaneTest::MakeAnswer(1004, 901, BaseStations({"B1", "B2", "B3"}, 3)()), handle);
    ProtoClient_Dispatch(OrvaneTest::MakeAnswer(1006, 902, Rover("R1", "B1", 1)()), handle);
    QTRY_VERIFY_WITH_TIMEOUT(shownRows(base) == 3 && shownRows(rover) == 1, kWaitMs);
    int delivered = 0;
    connect(m_Window, &KYVShell::DeviceLoginLogoutSignal, m_Window, [&delivered] { ++delivered; },
            Qt::QueuedConnection);

    std::thread decode([handle] {
        for (int i = 0; i < kBound + kDropped; ++i) {
            if (i == kBound + kDropped / 2)
                ProtoClient_Dispatch(OrvaneTest::MakeAnswer(2000, -1, BaseStations({"B1"})()), handle);
            const std::string name = "S" + std::to_string(i);
            ProtoClient_Dispatch(i % 2 ? OrvaneTest::MakeAnswer(2002, -1, BaseStations({name.c_str()})())
                                       : OrvaneTest::MakeAnswer(2004, -1, Rover(name.c_str(), "B1")()),
                                 handle);
        }
    });
    decode.join();
    QCOMPARE(m_Window->NoticesWaiting(), kBound + 1);

    QElapsedTimer drain;
    drain.start();
    QTRY_COMPARE_WITH_TIMEOUT(m_Window->NoticesWaiting(), 0, kWaitMs + kBound * 2);
    qInfo("%d notices worked through in %lld ms", kBound + 1, static_cast<long long>(drain.elapsed()));
    QCOMPARE(delivered, kBound);
    QCOMPARE(shownRows(base), 0);
    QCOMPARE(shownRows(rover), 0);
    // One line at the first drop, one a second, and the rest once the queue is empty.
    int logged = 0;
    const QRegularExpression line("^NoticeQueueGate::\\w+:(\\d+) notices dropped, (\\d+) waiting for the window$");
    for (const std::string& text : log.Texts("NoticeQueueGate::")) {
        const QRegularExpressionMatch match = line.match(QString::fromStdString(text));
        QVERIFY2(match.hasMatch(), text.c_str());
        logged += match.captured(1).toInt();
    }
    QCOMPARE(logged, kDropped);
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
        // A heartbeat is stamped as it arrives and queues nothing (the hold cases judge the stamp).
        {"heartbeat queues nothing for the window", 2011, status(1), {}},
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
    QTRY_VERIFY_WITH_TIMEOUT(LoggedInShown(m_Window), kWaitMs);
    // A time-out queued before the success arrived is stale: no text, still
    // online, and the status bar still shows it.
    emit m_Window->RemoteLoginResultSignal(LOGIN_RESULT_TIMEOUT, 1, KYV_RECEIVED_UNKNOWN);
    QCOMPARE(LogCount(m_Window, kTimeoutText), 0);
    QCOMPARE(m_Window->GetLoginState(), int(LOGIN_STATE_ONLINE));
    QVERIFY(LoggedInShown(m_Window));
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

QTEST_MAIN(ShellLoginTest)
#include "ShellLoginTest.moc"
