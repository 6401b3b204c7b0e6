#pragma once

// A base for the test classes that build the main window case by case against
// the test peer: the peer on a fresh loopback address, the configuration file
// beside the program, and the window, logged in or not. The class's own slots
// call these; its cleanup deletes the window before the peer goes.

#include <QtTest>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QLabel>

#include <memory>
#include <string>

#include "KYVShell.h"
#include "support/ConfigFile.h"
#include "support/TestPeer.h"
#include "support/WindowFixture.h"

namespace OrvaneTest {

// The status bar shows "logged in" and hides "not logged in".
inline bool LoggedInShown(KYVShell* window)
{
    return window->findChild<QLabel*>("LoginStatusLabel")->isVisible()
        && !window->findChild<QLabel*>("NotLoginStatusLabel")->isVisible();
}

inline QByteArray ConfigText()
{
    QFile file(ConfigPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PeerWindowCases : public QObject
{
protected:
    // For initTestCase: no pause at start, short timings, and the application
    // stays when a window closes.
    static void PrepareWindows()
    {
        KYVShell::SetStartupPauseMs(0);
        KYVShell::SetTimings(ShortTimings());
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // For init: the short timings again (a case may have changed them) and a
    // new peer, not yet started.
    void NewPeer()
    {
        KYVShell::SetTimings(ShortTimings());
        m_Peer.reset(new TestPeer());
    }

    // Starts the peer on a new address, writes the configuration and builds
    // the window, which logs in when autoLogin is set.
    void StartWindow(bool autoLogin)
    {
        const std::string address = NextAddress();
        QVERIFY(m_Peer->Start(address, 8097));
        WriteConfig(address, autoLogin);
        m_Window = new KYVShell();
    }

    void WaitForOnline()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_Window->GetLoginState() == LOGIN_STATE_ONLINE, kWaitMs);
    }

    // Logged in automatically, without refresh or relogin unless refreshMs is given.
    void StartLoggedIn(int refreshMs = 3600 * 1000)
    {
        KYVShellTimings timings = WithoutRelogin(ShortTimings());
        timings.refreshIntervalMs = refreshMs;
        KYVShell::SetTimings(timings);
        m_Peer->SetLoginAnswer(20, 1);
        StartWindow(true);
        WaitForOnline();
        QTRY_VERIFY_WITH_TIMEOUT(LoggedInShown(m_Window), kWaitMs);
    }

    void DeleteWindow()
    {
        delete m_Window;
        m_Window = nullptr;
    }

    // After DeleteWindow and whatever watched the window.
    void StopPeer()
    {
        m_Peer.reset();
        QFile::remove(ConfigPath());
    }

    std::unique_ptr<TestPeer> m_Peer;
    KYVShell* m_Window = nullptr;
};

}  // namespace OrvaneTest
