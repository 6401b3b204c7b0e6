#pragma once

// What the caster configuration's Save does outside the client: the retention
// settings "Purgewell.ini", the three purge copies beside the client and the
// records of their process ids, the caster service's folder and the port line
// of its "MorvathConfig.json". Processes and the service folder sit behind two
// small interfaces that the tests replace (PurgeProcessController.h,
// ServiceFolderProvider.h); the file rewrite itself is the platform layer's.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "FileRewrite.h"
#include "IniFile.h"
#include "PurgeProcessController.h"
#include "ServiceFolderProvider.h"

// The file's text with line 8 replaced by the port line "\t\t\"port\":\t<port>,"
// (its own line ending kept). False, and out untouched, when the file has
// fewer than 8 lines or line 8 is not the port line.
bool ReplacePortLine(const QByteArray& text, int port, QByteArray* out);

// How a rewrite of the port line ended.
enum class PortLineStep {
    BadPort,      // the port is no number from 1 to 65535: nothing done
    NoFile,       // the path leads to no file
    NotReadable,  // the file cannot be opened or read
    NotPortLine,  // line 8 is not the port line: the file left as it was
    Rewritten     // the rewrite in place ran; result says how it ended
};

struct PortLineRewrite
{
    PortLineStep step = PortLineStep::Rewritten;
    QString path;         // the file as named
    QString target;       // the file it leads to (Rewritten)
    QString port;         // the port as given (BadPort)
    QString error;        // why it cannot be read (NotReadable)
    QString spareFolder;  // the other place for the copy of the new text
    KeptRewriteResult result;

    bool Written() const
    {
        return step == PortLineStep::Rewritten && result.outcome == KeptRewriteOutcome::Written;
    }
};

// The words for a rewrite's end: one log line (English) and, for every end
// but a written port line, the operator's warning (through the translator):
// the file, what happened, where a broken-off write stopped and where the new
// text is kept.
struct PortLineReport
{
    QString log;      // empty: nothing to log
    bool logError = false;
    QString warning;  // empty: nothing to show
};

PortLineReport DescribePortLineRewrite(const PortLineRewrite& rewrite);

// Rewrites the port line of the file (a symbolic link is followed) in the file
// itself, so that it keeps its inode, owner, group, mode, ACLs, extended
// attributes and hard links. The file is opened for reading and writing
// first; then the new text is kept, flushed, in a temporary file beside the
// target, or in spareFolder where the target's folder takes no new file; the
// log names that copy, and it is removed once the file holds the text and is
// synced, or wherever nothing was written; after a write that did not end
// written it stays. The file is read again just before the write, and after
// it the file at path (its link followed) must be ours and read back as the
// text: where the service has written it meanwhile, put a new file in its
// place or pointed the link at another, the port line is made again on what
// the file at path holds now, once that is a whole text of the service (see
// RewriteInPlaceKeepingCopy). The end is logged as DescribePortLineRewrite
// words it, and returned for the operator's warning.
PortLineRewrite RewritePortLineOfFile(const QString& path, int port, const QString& spareFolder,
                                      const FileRewriteOps& ops = SystemFileRewriteOps());

// The client's own state folder for the installation in appDir:
// $XDG_STATE_HOME (default ~/.local/state), "Orvane", then a name made from
// appDir's path, so that two installations never share one.
QString ClientStateFolder(const QString& appDir);

// The three copies and the settings file.
enum class PurgeCopy { Gga, ServiceLog, ClientLog };

// How a retention step's save of its day count ended. A count the settings
// file did not take starts no copy: the dialog shows the file's counts, and a
// copy purging by another would go on unseen.
struct RetentionSave
{
    // A copy not started because its record could be made in neither folder.
    struct Unrecorded
    {
        QString program;
        QString recordFolder;
        QString stateFolder;
        QString reason;  // each folder's, or the one both share
    };

    bool saved = true;
    QString error;           // why the file took nothing
    QStringList notStarted;  // the copies the step left as they were, by program name
    std::vector<Unrecorded> unrecorded;  // with the count saved

    // Both steps of one Save in one: the first reason, every copy.
    RetentionSave& operator+=(const RetentionSave& other);
};

// The operator's warning for day counts not saved (through the translator):
// the file, the reason and the copies not started. Empty when all were saved.
QString DescribeUnsavedDays(const QString& file, const RetentionSave& save);

// The operator's warning for retention switched off whose LOGSET=0 the file
// did not take (through the translator): the file and the reason, and that
// the copies were stopped all the same.
QString DescribeUnsavedRetentionOff(const QString& file, const QString& error);

struct PurgeEnvironment
{
    QString applicationDir;  // empty: the application's own folder
    QString recordFolder;    // where the records go first; empty: the application folder
    QString stateFolder;     // where they go otherwise; empty: ClientStateFolder(application folder)
    std::shared_ptr<PurgeProcessController> controller;  // null: SystemProcessController
    std::shared_ptr<ServiceFolderProvider> serviceFolders;  // null: SystemdServiceFolderProvider
    FILE* noticeOut = stdout;  // the restart notices
    int settingsLockWaitMs = IniLockWait::kDefaultBoundMs;  // one Save's wait for the settings file's lock
    IniLockClock settingsLockClock;  // that wait's clock; empty: the monotonic clock
};

class PurgeControl
{
public:
    // For controls constructed afterwards; tests point it at their own folder and doubles.
    static void SetEnvironment(const PurgeEnvironment& environment);
    static PurgeEnvironment Environment();

    PurgeControl();

    // The settings writes made while it lives are one Save's: they share one
    // wait for the file's lock (IniLockWait), so that a Save waits no longer
    // than that in all, and once the lock was refused to one of them the
    // later ones are refused at once for the same reason.
    class Save
    {
    public:
        explicit Save(PurgeControl& control);
        ~Save();
        Save(const Save&) = delete;
        Save& operator=(const Save&) = delete;

    private:
        PurgeControl& m_Control;
    };

    QString ApplicationDir() const { return m_AppDir; }
    QString SettingsPath() const;  // D + "/Purgewell.ini"
    int ReadLogSet() const;        // a missing key reads 0
    QString ReadDays(const char* key) const;
    // Written at once; false, with the reason in *error, where the file takes
    // nothing. Inside a Save it waits for the lock as the Save allows.
    bool WriteSetting(const char* key, int value, QString* error = nullptr);

    QString Program(PurgeCopy copy) const;
    QString Tree(PurgeCopy copy) const;  // the folder the copy purges, its --filepath
    QStringList Arguments(PurgeCopy copy, int days) const;
    QString RecordPath(PurgeCopy copy) const;       // "PurgewellGGA.pid" beside the client
    QString StateRecordPath(PurgeCopy copy) const;  // the same name in the state folder
    QString StateFolder() const { return m_StateFolder; }

    // GGA_SAVE_DAYS, then the GGA copy restarted when start is true.
    RetentionSave GgaRetention(int days, bool start, int& ggaStarted);
    // LOG_SAVE_DAYS, then the service-log and client-log copies restarted when start is true.
    // Neither starts a program whose earlier copy could not be stopped: that
    // copy keeps its record, and the error names it. Where the count is not
    // saved, the copies are neither stopped nor started.
    RetentionSave LogRetention(int days, bool start, int& serviceStarted, int& clientStarted);
    // Stops the recorded copies, GGA, service log, client log.
    void StopAll();

    ServiceFolder FindServiceFolder();

private:
    // Writes the day count; where it is not saved and the copies were to start, names them.
    RetentionSave SaveDays(const char* key, int days, bool start, std::initializer_list<PurgeCopy> copies);
    void RestartCopy(PurgeCopy copy, int days, int& started, RetentionSave& save);
    // The ids of the copy that could not be stopped; their records are kept.
    std::vector<qint64> StopCopy(PurgeCopy copy);
    // The open record and its path; null, with why in *unrecorded, where
    // neither folder takes it.
    std::unique_ptr<QFile> CreateRecord(PurgeCopy copy, QString* path, RetentionSave::Unrecorded* unrecorded);

    QString m_AppDir;
    QString m_RecordFolder;
    QString m_StateFolder;
    std::shared_ptr<PurgeProcessController> m_Controller;
    std::shared_ptr<ServiceFolderProvider> m_ServiceFolders;
    FILE* m_NoticeOut;
    int m_LockWaitMs;
    IniLockClock m_LockClock;
    std::optional<IniLockWait> m_SaveWait;  // while a Save lives
    qint64 m_Ids[3] = {-1, -1, -1};
};
