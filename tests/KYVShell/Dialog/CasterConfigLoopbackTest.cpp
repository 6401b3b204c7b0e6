// The caster configuration dialog inside the main window, against the test
// peer over loopback: the configuration read after login fills it, Save sends
// the save and the restart, and the server's verdict shows in the hint box.
// The purge side runs on its doubles in a temporary folder. The save signal
// on its own sends the save, then the restart, and leaves the window logged out.
#include <QtTest>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "CasterConfigDialog.h"
#include "KYVShell.h"
#include "PurgeDoubles.h"
#include "RemoteLoginDialog.h"
#include "ServiceOpMsg.pb.h"
#include "support/ChildWidget.h"
#include "support/MessageBoxRecorder.h"
#include "support/PeerWindowCases.h"
#include "support/TestPeer.h"
#include "support/WindowFixture.h"

using OrvaneTest::Child;
using OrvaneTest::CountKind;
using OrvaneTest::kWaitMs;
using OrvaneTest::LogCount;
using OrvaneTest::LoggedInShown;
using OrvaneTest::PeerFrame;
using OrvaneTest::PurgeSandbox;
using OrvaneTest::TestPeer;
using OrvaneTest::WriteConfig;

namespace {

// Wraps a UTF-8 literal so that the Chinese verdict and title texts compare equal to the QStrings
// the dialog and the message box hold.
QString U(const char* text) { return QString::fromUtf8(text); }

// Builds the configuration the peer sends back. Cases read back the offline time of 60 in
// m_OffLineTimeLineEdit, the anonymous rover login mode as a ticked m_MoveNoNameCheckBox, and the
// user count of 4. Only the port varies, so the port field shows which answer the dialog last
// took.
ServiceOpMsg::ConfigServiceInfo Configuration(int port)
{
    ServiceOpMsg::ConfigServiceInfo info;
    info.set_protocol_type(ServiceOpMsg::PROTOCOL_TYPE_NTRIP1);
    info.set_port(port);
    info.set_base_auto_offline_time(60);
    info.set_rover_login_mode(ServiceOpMsg::STATION_LOGIN_MODE_ANONYMOUS);
    info.set_broadcast_nearest(1);
    info.set_user_count(4);
    return info;
}

// Serves both the answer to the read (kind 16) and the answer to the save (kind 17): the status
// carries the server's verdict, and the configuration rides along with it.
ServiceOpMsg::ConfigServiceResponse Answer(int status, int port)
{
    ServiceOpMsg::ConfigServiceResponse answer;
    answer.set_ack_status(status);
    *answer.mutable_config_info() = Configuration(port);
    return answer;
}

} // namespace

class CasterConfigLoopbackTest : public OrvaneTest::PeerWindowCases
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void readFillsSaveSendsAndVerdictShows_data();
    void readFillsSaveSendsAndVerdictShows();
    void savingCasterConfigurationRestartsService();

private:
    // Lives for one case and is reset in cleanup, after the window and the peer are gone.
    std::unique_ptr<PurgeSandbox> m_Sandbox;
};

void CasterConfigLoopbackTest::initTestCase()
{
    // With no startup pause and hour-long heartbeat and refresh intervals, only the case's own
    // steps reach the peer.
    KYVShell::SetStartupPauseMs(0);
    KYVShellTimings timings;
    timings.heartbeatSilenceMs = 3600 * 1000;  // no relogin in the middle of a case
    timings.refreshIntervalMs = 3600 * 1000;
    KYVShell::SetTimings(timings);
    QApplication::setQuitOnLastWindowClosed(false);
}

void CasterConfigLoopbackTest::cleanup()
{
    // The window goes before the peer it talks to, and the sandbox last.
    DeleteWindow();
    StopPeer();
    m_Sandbox.reset();
}

void CasterConfigLoopbackTest::readFillsSaveSendsAndVerdictShows_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("portShown");  // after the verdict
    // With status 20 the port field shows 2102, the port from the save's answer. With 40 or 41 it
    // shows 2101 again, the port from the read.
    QTest::newRow("20 saved: the new configuration shows") << 20 << U("服务配置信息保存成功") << "2102";
    QTest::newRow("40 not written") << 40 << U("服务配置信息写配置文件失败") << "2101";
    QTest::newRow("41 another error") << 41 << U("服务配置信息保存错误") << "2101";
}

void CasterConfigLoopbackTest::readFillsSaveSendsAndVerdictShows()
{
    QFETCH(int, status);
    QFETCH(QString, verdict);
    QFETCH(QString, portShown);
    const std::string address = OrvaneTest::NextAddress();
    m_Sandbox = std::make_unique<PurgeSandbox>();
    m_Peer = std::make_unique<TestPeer>();
    m_Peer->SetLoginAnswer(20, 1);
    // The read answers with port 2101 and status 20; the save answers with the row's status and
    // port 2102.
    m_Peer->SetAnswer(16, Answer(20, 2101));
    m_Peer->SetAnswer(17, Answer(status, 2102));
    QVERIFY(m_Peer->Start(address, 8097));
    WriteConfig(address, true);
    m_Window = new KYVShell();
    auto* dialog = m_Window->findChild<CasterConfigDialog*>();
    QVERIFY(dialog);

    // The read after login (16) is answered with the server's configuration.
    QTRY_COMPARE_WITH_TIMEOUT(Child<QLineEdit>(*dialog, "m_PortLineEdit")->text(), QString("2101"), kWaitMs);
    QCOMPARE(Child<QLineEdit>(*dialog, "m_OffLineTimeLineEdit")->text(), QString("60"));
    QVERIFY(Child<QCheckBox>(*dialog, "m_MoveNoNameCheckBox")->isChecked());
    QCOMPARE(Child<QLineEdit>(*dialog, "m_UserLoginCountLineEdit")->text(), QString("4"));

    dialog->show();
    Child<QLineEdit>(*dialog, "m_PortLineEdit")->setText("2102");
    // Made before the click, so it records the box that the verdict raises.
    MessageBoxRecorder boxes;
    QTest::mouseClick(Child<QPushButton>(*dialog, "m_SaveBtn"), Qt::LeftButton);

    // The save (17), then the restart (18). The answers reach the window
    // through this thread's event loop: no blocking wait.
    QTRY_VERIFY_WITH_TIMEOUT(m_Peer->WaitForKind(18, 0), kWaitMs);
    std::vector<PeerFrame> saveAndRestart;
    // The frames also hold the login and the read, so only kinds 17 and 18 are kept, in the order
    // they arrived.
    for (const PeerFrame& frame : m_Peer->Frames()) {
        if (frame.kind == 17 || frame.kind == 18)
            saveAndRestart.push_back(frame);
    }
    QCOMPARE(saveAndRestart.size(), size_t(2));
    QCOMPARE(saveAndRestart[0].kind, 17);
    QCOMPARE(saveAndRestart[1].kind, 18);
    ServiceOpMsg::ConfigServiceRequest sent;
    QVERIFY(sent.ParseFromString(saveAndRestart[0].payload));
    // Only the port was edited. The login mode and the user count go out as the dialog took them
    // from the read.
    QCOMPARE(sent.config_info().port(), 2102);
    QCOMPARE(int(sent.config_info().rover_login_mode()), 1);
    QCOMPARE(sent.config_info().user_count(), 4);

    // Exactly one box appears: the verdict, with no error box beside it.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.Boxes().size(), 1, kWaitMs);
    QCOMPARE(boxes.Boxes()[0].icon, QMessageBox::Information);
    QCOMPARE(boxes.Boxes()[0].title, U("提示"));
    QCOMPARE(boxes.Boxes()[0].text, verdict);
    QCOMPARE(Child<QLineEdit>(*dialog, "m_PortLineEdit")->text(), portShown);
}

void CasterConfigLoopbackTest::savingCasterConfigurationRestartsService()
{
    m_Peer = std::make_unique<TestPeer>();
    m_Peer->SetLoginAnswer(20, 1);
    // The window logs in to the peer and shows itself logged in before the save is emitted.
    StartWindow(true);
    WaitForOnline();
    QTRY_VERIFY_WITH_TIMEOUT(LoggedInShown(m_Window), kWaitMs);

    ServiceOpMsg::ConfigServiceRequest request;
    // An empty request is emitted straight from the dialog's signal, without the Save button or
    // the dialog's fields.
    emit m_Window->findChild<CasterConfigDialog*>()->SaveConfigServiceSignal(request);
    QVERIFY(m_Peer->WaitForKind(18, kWaitMs));
    // Each holds the first index of its kind, or -1 if that kind never came. If the restart never
    // came, the check save < restart fails.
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
    // Each of the save and the restart is sent once.
    QCOMPARE(CountKind(*m_Peer, 17), 1);
    QCOMPARE(CountKind(*m_Peer, 18), 1);
    QCOMPARE(LogCount(m_Window, "重启服务中..."), 1);
    // After the restart the window is logged out: the login dialog shows and the base station
    // button is disabled.
    QVERIFY(!LoggedInShown(m_Window));
    QVERIFY(m_Window->findChild<RemoteLoginDialog*>()->isVisible());
    QVERIFY(!m_Window->findChild<QPushButton*>("BaseStationBtn")->isEnabled());
}

QTEST_MAIN(CasterConfigLoopbackTest)
#include "CasterConfigLoopbackTest.moc"
