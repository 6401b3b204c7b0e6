#pragma once

// What the tests that run the main window against the test peer share: short
// timings, the configuration file beside the test program, fresh loopback
// addresses, the frames the peer recorded and the text of the log pane.

#include <QtTest>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTextEdit>

#include <memory>
#include <string>
#include <vector>

#include "DisplayWidget.h"
#include "KYVShell.h"
#include "MenuToolBarWidget.h"
#include "support/ConfigFile.h"
#include "support/TestPeer.h"
#include "support/WaitUntil.h"

namespace OrvaneTest {

// Short timings: a relogin after 400 ms of silence, a page refresh every
// 100 ms, a logout poll of 1 s. A login times out only after about 200 ticks
// of 25 ms (5 s): a loaded machine can hold the GUI thread for longer than a
// short time-out between the answer's arrival and its handling.
inline KYVShellTimings ShortTimings()
{
    KYVShellTimings timings;
    timings.heartbeatSilenceMs = 400;
    timings.watchdogWaitMs = 20;
    timings.watchdogPauseMs = 5;
    timings.loginTimeoutTicks = 200;
    timings.refreshIntervalMs = 100;
    timings.answerPollRounds = 100;
    timings.answerPollIntervalMs = 10;
    return timings;
}

// For the tests that push frames or count logins: a relogin would replace the
// connection (and send one more login) at a moment the test does not choose,
// so no heartbeat silence is long enough to ask for one.
inline KYVShellTimings WithoutRelogin(KYVShellTimings timings)
{
    timings.heartbeatSilenceMs = 3600 * 1000;
    return timings;
}

// For the tests of the time-out itself: a login times out after about 21
// ticks of 25 ms.
inline KYVShellTimings QuickLoginTimeout(KYVShellTimings timings)
{
    timings.loginTimeoutTicks = 20;
    return timings;
}

// Long enough for the watchdog to time a login out and to ask again, and for the
// window's work in a sanitizer build on a busy machine.
constexpr int kWaitMs = kSlowWorkMs;

inline void WriteConfig(const std::string& address, bool autoLogin, const char* user = "admin",
                        const char* password = "secret", const char* language = "chinese")
{
    QJsonObject config;
    config.insert("port", 8097);
    config.insert("login_ip", QString::fromStdString(address));
    config.insert("language", language);
    config.insert("pppra_port", 8098);
    config.insert("pppra_ip", "127.0.0.1");
    config.insert("username", user);
    config.insert("password", password);
    config.insert("longitude", 121.5);
    config.insert("latitude", 31.25);
    config.insert("auto_login", autoLogin);
    QJsonObject root;
    root.insert("shell_config", config);
    QFile file(ConfigPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(root).toJson());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

inline std::vector<PeerFrame> FramesOfKind(const TestPeer& peer, int kind)
{
    std::vector<PeerFrame> result;
    for (const PeerFrame& frame : peer.Frames()) {
        if (frame.kind == kind)
            result.push_back(frame);
    }
    return result;
}

inline int CountKind(const TestPeer& peer, int kind)
{
    return static_cast<int>(FramesOfKind(peer, kind).size());
}

inline QString LogText(KYVShell* window)
{
    auto* pane = window->findChild<QTextEdit*>("LogTextEdit");
    return pane ? pane->toPlainText() : QString();
}

inline int LogCount(KYVShell* window, const char* text)
{
    return LogText(window).count(QString::fromUtf8(text));
}

// The menu's language choice, as the menu reports it to the window.
inline void ChooseLanguage(KYVShell* window, KYV_VERSION_LANGUAGE_TYPE language)
{
    auto* menu = window->findChild<MenuToolBarWidget*>();
    QVERIFY(menu);
    QVERIFY(QMetaObject::invokeMethod(menu, "SwitchKYVLanguageSignal", Q_ARG(KYV_VERSION_LANGUAGE_TYPE, language)));
}

// A fresh loopback address for every peer, so no client of an earlier case
// reaches the next one.
inline std::string NextAddress()
{
    static int index = 10;
    return TestPeer::LoopbackAddress(++index);
}

// A main window logged in to the peer on a fresh loopback address, and its
// display. The peer must already be given its login answer.
inline void StartLoggedInWindow(TestPeer& peer, KYVShell*& window, DisplayWidget*& display)
{
    const std::string address = NextAddress();
    QVERIFY(peer.Start(address, 8097));
    WriteConfig(address, true);
    window = new KYVShell();
    display = window->findChild<DisplayWidget*>();
    QVERIFY(display);
    QTRY_VERIFY_WITH_TIMEOUT(window->GetLoginState() == LOGIN_STATE_ONLINE, kWaitMs);
}

// Closes what StartLoggedInWindow opened and removes the configuration file.
inline void CloseLoggedInWindow(std::unique_ptr<TestPeer>& peer, KYVShell*& window, DisplayWidget*& display)
{
    delete window;
    window = nullptr;
    display = nullptr;
    peer.reset();
    QFile::remove(ConfigPath());
}

}  // namespace OrvaneTest
