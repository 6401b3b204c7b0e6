#pragma once

// Test doubles of the caster configuration's outside world: a recording
// process controller, a service-folder provider with a fixed answer, a
// temporary application folder and the client log's text.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

#include "PurgeControl.h"
#include "support/LogCapture.h"

namespace OrvaneTest {

// Records starts and stops as text: "start <program> <arguments...>" and
// "stop <program> <pid>", with the application folder written as "D"; beside
// each stop's note, the tree it was given.
class FakePurgeController : public PurgeProcessController
{
public:
    explicit FakePurgeController(QString appDir) : m_AppDir(std::move(appDir)) {}

    qint64 Start(const QString& program, const QStringList& arguments, const QString&) override
    {
        Note("start " + program + " " + arguments.join(' '));
        return failStarts ? -1 : nextPid++;
    }
    StopResult Stop(qint64 pid, const QString& program, const QString& tree) override
    {
        const QString stop = QString("stop %1 %2").arg(program).arg(pid);
        stopTrees << Written(stop) + " on " + Written(tree);
        Note(stop);
        return stopResult;
    }

    QStringList calls;
    QStringList stopTrees;  // "stop <program> <pid> on <tree>", one for each stop
    qint64 nextPid = 1000;
    bool failStarts = false;
    StopResult stopResult = StopResult::Stopped;
    std::function<void(const QString&)> observer;  // sees each call as it happens

private:
    QString Written(QString text) const { return text.replace(m_AppDir, "D"); }
    void Note(const QString& text)
    {
        const QString call = Written(text);
        calls << call;
        if (observer)
            observer(call);
    }
    QString m_AppDir;
};

class FixedServiceFolder : public ServiceFolderProvider
{
public:
    ServiceFolder Find() override
    {
        ++lookups;
        if (observer)
            observer();
        return answer;
    }
    ServiceFolder answer;
    int lookups = 0;
    std::function<void()> observer;
};

// A temporary folder T with the application folder D = T + "/client" in it,
// so that D + "/.." stays inside T, and the client's state folder
// T + "/state". Points PurgeControl at them and the doubles while it lives.
class PurgeSandbox
{
public:
    PurgeSandbox()
        : m_NoticeFile(tmpfile())
    {
        QDir(root.path()).mkpath("client");
        appDir = root.path() + "/client";
        stateFolder = root.path() + "/state";
        controller = std::make_shared<FakePurgeController>(appDir);
        folders = std::make_shared<FixedServiceFolder>();
        folders->answer.reason = "no unit in this test";
        PurgeEnvironment environment;
        environment.applicationDir = appDir;
        environment.stateFolder = stateFolder;
        environment.controller = controller;
        environment.serviceFolders = folders;
        environment.noticeOut = m_NoticeFile;
        PurgeControl::SetEnvironment(environment);
    }
    ~PurgeSandbox()
    {
        PurgeControl::SetEnvironment(PurgeEnvironment());
        fclose(m_NoticeFile);
    }
    PurgeSandbox(const PurgeSandbox&) = delete;
    PurgeSandbox& operator=(const PurgeSandbox&) = delete;

    // Everything printed as restart notices so far.
    QByteArray Notices() const
    {
        fflush(m_NoticeFile);
        QByteArray text;
        rewind(m_NoticeFile);
        char buffer[256];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, m_NoticeFile)) > 0)
            text.append(buffer, int(n));
        return text;
    }
    QString Ini() const { return appDir + "/Purgewell.ini"; }

    QTemporaryDir root;
    QString appDir;
    QString stateFolder;
    std::shared_ptr<FakePurgeController> controller;
    std::shared_ptr<FixedServiceFolder> folders;

private:
    FILE* m_NoticeFile;
};

// The client log's lines (LogCapture) as one text, each line ending in "\n".
inline QString LogText(const LogCapture& log)
{
    QString text;
    for (const std::string& line : log.Lines())
        text += QString::fromStdString(line) + "\n";
    return text;
}

} // namespace OrvaneTest
