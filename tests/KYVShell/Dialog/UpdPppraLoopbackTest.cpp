// The UPD and PPP-RA dialogs through the main window against the test peer
// over loopback: the UPD station forms, the UPD parameters and the UPD-server
// restart on the control server's connection; the PPP-RA login, station and
// logout on a second peer that stands for the PPP-RA service.
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

#include "KYVShell.h"
#include "MenuToolBarWidget.h"
#include "PPPRAAddStationDialog.h"
#include "PPPRAInfoMsg.pb.h"
#include "PPPRALoginDialog.h"
#include "PPPRALogoutDialog.h"
#include "RestartUpdServerDialog.h"
#include "UPDAlgorithmConfigDialog.h"
#include "UpdClientInfoMsg.pb.h"
#include "UpdStationModifyDialog.h"
#include "UpdStationRegisterDialog.h"
#include "support/MessageBoxRecorder.h"
#include "support/PeerMessages.h"
#include "support/PeerWindowCases.h"
#include "support/TestPeer.h"
#include "support/WindowFixture.h"

using OrvaneTest::ConfigText;
using OrvaneTest::CountKind;
using OrvaneTest::kOtherPassword;
using OrvaneTest::kWaitMs;
using OrvaneTest::LogCount;
using OrvaneTest::LoggedInShown;
using OrvaneTest::NextAddress;
using OrvaneTest::ParseLogin;
using OrvaneTest::PeerFrame;
using OrvaneTest::ShortTimings;
using OrvaneTest::TestPeer;

namespace {

// Decodes the literal as UTF-8, so the non-ASCII names and box texts below compare equal to the
// QStrings the dialogs produce.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// The edit name must be one the dialog has, since the result of findChild is used without a check.
void Type(QWidget* dialog, const char* edit, const QString& text)
{
    dialog->findChild<QLineEdit*>(edit)->setText(text);
}

// A real left click on the named button, so the dialog's own clicked() handling runs just as it
// does for an operator.
void Press(QWidget* dialog, const char* button)
{
    QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
}

} // namespace

// Each case uses m_Window and m_Peer from PeerWindowCases. init gives every case a new peer, and
// cleanup removes the window before it stops that peer.
class UpdPppraLoopbackTest : public OrvaneTest::PeerWindowCases
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void restartUpdServerSendsRequestAndShowsLoggedOut();
    void updStationDialogsSendTheirForms();
    void updParametersReadFillAndSave();
    void pppraLoginPagesAndLogoutUseThePPPRAConnection();
    void pppraDialogsDriveTheSecondConnection();
};

void UpdPppraLoopbackTest::initTestCase()
{
    PrepareWindows();
}

void UpdPppraLoopbackTest::init()
{
    NewPeer();
}

// Cases that delete m_Window themselves set it to nullptr before this runs.
void UpdPppraLoopbackTest::cleanup()
{
    DeleteWindow();
    StopPeer();
}

// Emitting the dialog's signal directly skips its form. The window must leave the logged-in view
// before any frame is awaited. The peer must then get exactly one frame of kind 31, with an empty
// payload.
void UpdPppraLoopbackTest::restartUpdServerSendsRequestAndShowsLoggedOut()
{
    StartLoggedIn();
    emit m_Window->findChild<RestartUpdServerDialog*>()->RestartUpdServerSignal();
    QVERIFY(!LoggedInShown(m_Window));
    PeerFrame request;
    QVERIFY(m_Peer->WaitForKind(31, kWaitMs, &request));
    QVERIFY(request.payload.empty());
    QCOMPARE(CountKind(*m_Peer, 31), 1);
}

void UpdPppraLoopbackTest::pppraLoginPagesAndLogoutUseThePPPRAConnection()
{
    // A second TestPeer on its own address stands for the PPP-RA service, and its address and port
    // are read back from it.
    TestPeer pppra;
    QVERIFY(pppra.Start(NextAddress(), 0));
    const QString pppraAddress = QString::fromStdString(pppra.Address());
    // The short refresh interval makes the periodic page requests show up within kWaitMs.
    StartLoggedIn(ShortTimings().refreshIntervalMs);
    // Until the PPP-RA login, its page requests go nowhere.
    QTRY_VERIFY_WITH_TIMEOUT(CountKind(*m_Peer, 4) > 0, kWaitMs);
    // Before the PPP-RA login the second peer has received no frame of any kind.
    QCOMPARE(pppra.FrameCount(), size_t(0));

    MessageBoxRecorder boxes;
    // The login signal is emitted with the address, port, name and password directly, without
    // filling the login form.
    emit m_Window->findChild<PPPRALoginDialog*>()->EmitPPPRALoginSignal(pppraAddress, pppra.Port(), "puser", "ppw");
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes().first().text, U("登录成功"));
    QCOMPARE(LogCount(m_Window, "PPPRA用户  puser登录成功!"), 1);
    PeerFrame login;
    QVERIFY(pppra.WaitForKind(1, kWaitMs, &login));
    QCOMPARE(ParseLogin(login).login_name(), std::string("puser"));
    // QVERIFY2 with kOtherPassword reports a mismatch without printing either password, which
    // QCOMPARE would do.
    QVERIFY2(ParseLogin(login).login_password() == "ppw", kOtherPassword);
    // The PPP-RA address and port are stored for the next start.
    const QByteArray file = ConfigText();
    // The config text writes each key, a colon, a tab and the value: the address is quoted, and
    // the port is a bare number.
    QVERIFY2(file.contains("\"pppra_ip\":\t\"" + pppraAddress.toUtf8() + "\""), file.constData());
    QVERIFY2(file.contains("\"pppra_port\":\t" + QByteArray::number(pppra.Port())), file.constData());

    // The refresh asks the PPP-RA service for its two pages, the control server never.
    QTRY_VERIFY_WITH_TIMEOUT(CountKind(pppra, 32) > 0 && CountKind(pppra, 33) > 0, kWaitMs);
    QCOMPARE(CountKind(*m_Peer, 32), 0);
    QCOMPARE(CountKind(*m_Peer, 33), 0);
    // The kind-4 requests stay on the control server's connection after the PPP-RA login as well.
    QCOMPARE(CountKind(pppra, 4), 0);

    // Cleared so the next size check counts only the logout box.
    boxes.Clear();
    emit m_Window->findChild<PPPRALogoutDialog*>()->EmitPPPRALogOutSignal();
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes().first().text, U("退出登录成功"));
    QCOMPARE(LogCount(m_Window, "PPPRA用户  puser退出登录成功!"), 1);
    QVERIFY(pppra.WaitForKind(2, kWaitMs));
    QCOMPARE(CountKind(*m_Peer, 2), 0);
    // The control server still has its one login frame of kind 1 and never sees the logout of kind
    // 2.
    QCOMPARE(CountKind(*m_Peer, 1), 1);
    // The control-server login is untouched by either.
    QCOMPARE(m_Window->GetLoginState(), int(LOGIN_STATE_ONLINE));
    QVERIFY(LoggedInShown(m_Window));
    // The window goes while the local pppra peer still exists, and m_Window is set to nullptr
    // before cleanup.
    delete m_Window;
    m_Window = nullptr;
}

void UpdPppraLoopbackTest::updStationDialogsSendTheirForms()
{
    StartLoggedIn();
    auto* add = m_Window->findChild<UpdStationRegisterDialog*>();
    // Pairs of edit name and text. The station name is non-ASCII so that the UTF-8 bytes in the
    // frame can be checked through fromStdString.
    const char* const texts[][2] = {{"m_stationNameEdit", "站一"},    {"m_antNameEdit", "ANT"},
                                    {"m_stationIpEdit", "10.0.0.7"}, {"m_stationPortEdit", "2101"},
                                    {"m_userNameEdit", "op"},        {"m_userPwdEdit", "pw"},
                                    {"m_stationBEdit", "30.5"},      {"m_stationDUEdit", "-0.25"}};
    for (const auto& t : texts)
        Type(add, t[0], U(t[1]));
    // Index 1 in these two combos arrives as login protocol 1 and data type "EPH", as the checks
    // below show.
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
    // The B and DU edits arrive as numbers: "30.5" becomes b 30.5, and "-0.25" becomes the u of
    // client_dneu.
    QCOMPARE(info.client_blh().b(), 30.5);
    QCOMPARE(info.client_dneu().u(), -0.25);

    // The modify case uses a copy with id 77, an eight-decimal b and a vblh value. Its serialized
    // bytes must equal what goes out, so every field passes through the form unchanged.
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

void UpdPppraLoopbackTest::updParametersReadFillAndSave()
{
    // The answer to kind 29 is set before login, so the dialog's first read receives these values.
    UpdClientInfoMsg::GetUpdCalculateParaResponse read;
    read.set_ack_status(1);
    read.mutable_upd_calculate_para()->set_gnss_mode(2);
    read.mutable_upd_calculate_para()->set_ppp_type(230);
    read.mutable_upd_calculate_para()->set_ele_cutf(10);
    m_Peer->SetAnswer(29, read);
    StartLoggedIn();
    auto* dialog = m_Window->findChild<UPDAlgorithmConfigDialog*>();
    auto* save = dialog->findChild<QPushButton*>("m_SaveBtn");
    // Save stays disabled until a read answer has filled the form.
    QVERIFY(!save->isEnabled());
    emit m_Window->findChild<MenuToolBarWidget*>()->ShowUpdAlgorithmConfigDialogSignal();
    QVERIFY(m_Peer->WaitForKind(29, kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), kWaitMs);
    // From the read answer, ppp_type 230 shows the interval "30", and gnss_mode 2 checks the
    // GPS-and-BDS radio.
    QCOMPARE(dialog->findChild<QLineEdit*>("m_IntervalEdit")->text(), QString("30"));
    QVERIFY(dialog->findChild<QRadioButton*>("m_GpsAndBdsRBtn")->isChecked());

    struct Case { int status; const char* text; };
    // Status 1 must show the success text and status 20 the failure text. The frame count is
    // compared with its value before the click because the loop saves twice.
    for (const Case& c : {Case{1, "UPD服务配置成功"}, Case{20, "UPD服务配置失败"}}) {
        UpdClientInfoMsg::SaveUpdCalculateParaResponse answer;
        answer.set_ack_status(c.status);
        m_Peer->SetAnswer(30, answer);
        const int before = CountKind(*m_Peer, 30);
        // The recorder is made inside the loop, so each pass counts only its own box.
        MessageBoxRecorder boxes;
        Type(dialog, "m_IntervalEdit", "120");
        Press(dialog, "m_SaveBtn");
        QTRY_COMPARE_WITH_TIMEOUT(CountKind(*m_Peer, 30), before + 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Boxes().size(), 1, kWaitMs);
        QCOMPARE(boxes.Boxes()[0].title, U("提示"));
        QCOMPARE(boxes.Boxes()[0].text, U(c.text));
    }
    UpdClientInfoMsg::SaveUpdCalculateParaRequest saved;
    // ParseFromString replaces the message each time, so this keeps the last kind-30 frame, the
    // second save.
    for (const PeerFrame& f : m_Peer->Frames()) {
        if (f.kind == 30)
            QVERIFY(saved.ParseFromString(f.payload));
    }
    // After 120 is typed into the interval, the saved ppp_type is 2120 instead of the 230 that was
    // read. gnss_mode and ele_cutf go back as read.
    QCOMPARE(saved.upd_calculate_para().ppp_type(), 2120);
    QCOMPARE(saved.upd_calculate_para().gnss_mode(), 2);
    QCOMPARE(saved.upd_calculate_para().ele_cutf(), 10);
}

void UpdPppraLoopbackTest::pppraDialogsDriveTheSecondConnection()
{
    TestPeer pppra;
    QVERIFY(pppra.Start(NextAddress(), 0));
    StartLoggedIn();
    auto* login = m_Window->findChild<PPPRALoginDialog*>();
    auto* logout = m_Window->findChild<PPPRALogoutDialog*>();
    auto* yes = logout->findChild<QPushButton*>("m_LoginOutYesBtn");
    // The logout Yes button is disabled until a PPP-RA login succeeds.
    QVERIFY(!yes->isEnabled());
    Type(login, "m_IpEdit", QString::fromStdString(pppra.Address()));
    Type(login, "m_PortEdit", QString::number(pppra.Port()));
    Type(login, "m_UserNameEdit", "puser");
    Type(login, "m_PwdEdit", "ppw");
    MessageBoxRecorder boxes;
    // The login dialog is shown so that the check after the click can see it hidden.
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
    // A new station goes out with station_id -1. The port and the latitude and longitude are
    // parsed from their edit texts.
    QCOMPARE(request.client_info(0).station_id(), -1);
    QCOMPARE(request.client_info(0).station_port(), 8000);
    QCOMPARE(request.client_info(0).client_blh().b(), 31.2);
    QCOMPARE(request.client_info(0).client_blh().l(), 121.5);
    // The station request reaches only the PPP-RA peer, never the control server.
    QCOMPARE(CountKind(*m_Peer, 39), 0);

    logout->show();
    // After Yes, the logout of kind 2 goes to the PPP-RA peer, Yes is disabled again and the
    // logout dialog hides.
    QTest::mouseClick(yes, Qt::LeftButton);
    QVERIFY(pppra.WaitForKind(2, kWaitMs));
    QVERIFY(!yes->isEnabled());
    QVERIFY(!logout->isVisible());
    delete m_Window;
    m_Window = nullptr;
}

QTEST_MAIN(UpdPppraLoopbackTest)
#include "UpdPppraLoopbackTest.moc"
