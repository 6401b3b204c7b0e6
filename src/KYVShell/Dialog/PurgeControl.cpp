#include "PurgeControl.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>

#include "FileRewrite.h"
#include "IniFile.h"
#include "Log.h"
#include "RegularQFile.h"

namespace {

// The three copies: program name, the folder they purge below D and the file type.
struct CopyInfo
{
    // Also the file name that Program starts under the application folder, and the base of the
    // copy's record name, as in PurgewellGGA.pid.
    const char* program;
    // Empty for the client log copy, whose tree is the application folder itself; the other copies
    // step out of it with "/..".
    const char* folderBelowApp;  // appended to D
    // When set, Arguments passes it after --filetype.
    const char* fileType;        // null: every file
    // RestartCopy prints this to the notice stream when the caller's flag shows an earlier start.
    const char* notice;
};

// Info indexes this array by the PurgeCopy value cast to int, so entry N belongs to the copy whose
// value is N.
const CopyInfo kCopies[] = {
    {"PurgewellGGA", "/../OrvaneService/UserLog", nullptr, "PurgewellGGA has already been running\n"},
    {"PurgewellNtripLog", "/../OrvaneService", ".log", "PurgewellNtripLog has already been running\n"},
    {"PurgewellKYVLog", "", ".log", "PurgewellKYVLog has already been running\n"},
};

const CopyInfo& Info(PurgeCopy copy)
{
    return kCopies[static_cast<int>(copy)];
}

// The text is passed as the argument of "%s", so a percent sign in a path or system message is not
// read as a format; LogError does the same.
void LogInfo(const QString& text)
{
    Log_Info("%s", text.toUtf8().constData());
}

void LogError(const QString& text)
{
    Log_Error("%s", text.toUtf8().constData());
}

// Built on first use, and shared by SetEnvironment, Environment and every constructor.
PurgeEnvironment& CurrentEnvironment()
{
    static PurgeEnvironment environment;
    return environment;
}

// A carriage return is not a blank; ReplacePortLine strips a trailing CR before IsPortLine sees
// the line.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Blanks or tabs, "port" in quotes, optional blanks, a colon.
bool IsPortLine(const QByteArray& line)
{
    int i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    // The six bytes matched are the key with both of its quotes, which is why i moves on by 6, and
    // a key such as "ports" fails at the closing quote. Example: two tabs, "port", a blank and a
    // colon move i from 2 to 8, then to 9 past the blank, and the colon at 9 gives true.
    if (!line.mid(i).startsWith("\"port\""))
        return false;
    i += 6;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    // Only the key and the colon are checked, since the splice replaces everything after them.
    return i < line.size() && line[i] == ':';
}

} // namespace

bool ReplacePortLine(const QByteArray& text, int port, QByteArray* out)
{
    int begin = 0;
    for (int line = 1; line < 8; ++line) {
        const int newline = text.indexOf('\n', begin);
        if (newline < 0)
            return false;
        begin = newline + 1;
    }
    if (begin >= text.size())
        return false;
    const int newline = text.indexOf('\n', begin);
    const int next = newline < 0 ? text.size() : newline + 1;
    int end = newline < 0 ? text.size() : newline;
    if (end > begin && text[end - 1] == '\r')
        --end;
    if (!IsPortLine(text.mid(begin, end - begin)))
        return false;
    *out = text.left(begin) + "\t\t\"port\":\t" + QByteArray::number(port) + "," + text.mid(end, next - end)
        + text.mid(next);
    return true;
}

namespace {

QString FromSystem(const std::string& error)
{
    return QString::fromLocal8Bit(error.c_str());
}

// An empty log means there is nothing to report, as for a plain Written with no retries and no
// replacements.
void LogReport(const PortLineReport& report)
{
    if (report.log.isEmpty())
        return;
    if (report.logError)
        LogError(report.log);
    else
        LogInfo(report.log);
}

// Words the log line (English) and the operator's warning (Chinese in the
// source, English from the translator) from one list of values, so that both
// name the same things; each value fills its own %N once.
template <typename... Values>
void Word(PortLineReport* report, const char* log, const char* warning, const Values&... values)
{
    // The multi-argument arg() fills placeholders by their number, not by where they stand in the
    // text, so a sentence may name %3 last. The context given to translate must match the one in
    // the QT_TRANSLATE_NOOP marks; otherwise no translation is found and the source text is shown.
    report->log = QString::fromUtf8(log).arg(values...);
    report->warning = QCoreApplication::translate("PortLineRewrite", warning).arg(values...);
}

template <typename... Values>
QString Filled(const QString& text, const Values&... values)
{
    // arg() needs at least one value, so a sentence with no %N, such as the NotWhole one, is used
    // as it stands.
    if constexpr (sizeof...(values) == 0)
        return text;
    else
        return text.arg(values...);
}

// This only marks the text for extraction; WordAfterWrite translates it at run time under the same
// context.
const char* const kWrittenButThen =
    QT_TRANSLATE_NOOP("PortLineRewrite", "服务配置文件 %1 的端口行已写入，但随后%2；该文件可能不是有效的内容。完整的新内容保存在 %3。");

// Words an end that came after a write of ours had reached the file: what
// happened then fills the sentence's %2 (English in the log, the translator's
// in the warning), and the file may not hold a valid text.
template <typename... Values>
void WordAfterWrite(PortLineReport* report, const QString& file, const QString& kept, const char* log,
                    const char* warning, const Values&... values)
{
    // The inner sentence is filled before it goes in as %2. The multi-argument arg() replaces in a
    // single pass, so a %N that happens to sit in a path or message is left as it is.
    report->log = QString("The port line of %1 was written, but then %2; the file may not hold a valid text, and its "
                          "new text is kept in %3")
                      .arg(file, Filled(QString::fromUtf8(log), values...), kept);
    report->warning = QCoreApplication::translate("PortLineRewrite", kWrittenButThen)
                          .arg(file, Filled(QCoreApplication::translate("PortLineRewrite", warning), values...), kept);
}

// After our write the path that the service reads led to no file we could
// open: what is there is named, not the file we wrote, which may be whole.
void DescribeLostPath(PortLineReport* report, const QString& file, const QString& path, const QString& kept,
                      const KeptRewriteResult& result)
{
    // Three cases, and the first that matches wins: the path is now a link that cannot be opened,
    // nothing is at the path (ENOENT), or any other open error. The values go in as %1 file, %2
    // path, %3 kept copy, %4 link target and %5 reason, whatever order they take in the sentence.
    const QString reason = FromSystem(result.fileError);
    if (!result.pathLink.empty())
        Word(report,
             "The port line of %1 was written, but then the path the service reads, %2, is a link to %4 that cannot "
             "be opened (%5); its new text is kept in %3",
             QT_TRANSLATE_NOOP("PortLineRewrite",
                               "服务配置文件 %1 的端口行已写入，但随后服务读取的路径 %2 成为指向 %4 "
                               "的链接，无法打开（%5）。完整的新内容保存在 %3。"),
             file, path, kept, QFile::decodeName(result.pathLink.c_str()), reason);
    else if (result.fileErrno == ENOENT)
        Word(report,
             "The port line of %1 was written, but then the path the service reads, %2, was removed: there is no "
             "file there now; its new text is kept in %3",
             QT_TRANSLATE_NOOP("PortLineRewrite",
                               "服务配置文件 %1 的端口行已写入，但随后服务读取的路径 %2 被删除，该处已没有文件。完整的新内容保存在 %3。"),
             file, path, kept);
    else
        Word(report,
             "The port line of %1 was written, but then the file at the path the service reads, %2, cannot be "
             "opened (%4); its new text is kept in %3",
             QT_TRANSLATE_NOOP("PortLineRewrite",
                               "服务配置文件 %1 的端口行已写入，但随后无法打开服务读取的路径 %2 上的文件（%4）。完整的新内容保存在 %3。"),
             file, path, kept, reason);
}

// The end of a rewrite that had written the file before: never "left as it was".
void DescribeAfterWrite(PortLineReport* report, const QString& file, const QString& path, const QString& kept,
                        const KeptRewriteResult& result)
{
    // Reached only when afterWrite is set and the outcome is neither Written nor WriteFailed. A
    // NotOpened whose path was lost names that path rather than the file.
    switch (result.outcome) {
    case KeptRewriteOutcome::NotOpened:
        if (result.pathLost) {
            DescribeLostPath(report, file, path, kept, result);
            break;
        }
        WordAfterWrite(report, file, kept, "it could not be opened or read again (%1)",
                       QT_TRANSLATE_NOOP("PortLineRewrite", "无法再次打开或读取该文件（%1）"),
                       FromSystem(result.fileError));
        break;
    case KeptRewriteOutcome::NotKept:
        // The copy kept the text it held: our port line on what the file held before this change.
        Word(report,
             "The port line of %1 was written, but then it changed, or was replaced, and the copy could not take the "
             "port line made again on it (%2); the file may not hold a valid text, and %3 still holds, whole, the port "
             "line written on an earlier text of the file",
             QT_TRANSLATE_NOOP("PortLineRewrite",
                               "服务配置文件 %1 的端口行已写入，但随后该文件被改动或替换，且新内容副本无法更新为重新改写的内容"
                               "（%2）；该文件可能不是有效的内容。%3 仍完整保存着在该文件较早内容上改写端口行后的内容。"),
             file, FromSystem(result.besideError), kept);
        break;
    case KeptRewriteOutcome::NotWhole:
        WordAfterWrite(report, file, kept, "it changed, and what it now holds is not a whole text of the service",
                       QT_TRANSLATE_NOOP("PortLineRewrite", "该文件被改动，其现有内容不是服务写出的完整内容"));
        break;
    case KeptRewriteOutcome::NotRedone:
        WordAfterWrite(report, file, kept, "it changed, or was replaced, and line 8 is no longer the port line",
                       QT_TRANSLATE_NOOP("PortLineRewrite", "该文件被改动或替换，第8行已不是端口行"));
        break;
    case KeptRewriteOutcome::KeptChanging:
        WordAfterWrite(report, file, kept, "it changed, or was replaced, again at each of %1 tries",
                       QT_TRANSLATE_NOOP("PortLineRewrite", "该文件在 %1 次重试中一再被改动或替换"),
                       QString::number(result.retries));
        break;
    case KeptRewriteOutcome::NoFreeSpace:
        WordAfterWrite(report, file, kept,
                       "it changed, or was replaced, and there was too little free space to write it again (%1 bytes "
                       "free, %2 needed)",
                       QT_TRANSLATE_NOOP("PortLineRewrite",
                                         "该文件被改动或替换，且磁盘空间不足，无法再次写入（可用 %1 字节，需要 %2 字节）"),
                       QString::number(result.freeBytes), QString::number(result.neededBytes));
        break;
    case KeptRewriteOutcome::NotReserved:
        WordAfterWrite(report, file, kept,
                       "it changed, or was replaced, and blocks for its longer text could not be reserved (%1)",
                       QT_TRANSLATE_NOOP("PortLineRewrite", "该文件被改动或替换，且无法为其更长内容预留空间（%1）"),
                       FromSystem(result.writeError));
        break;
    case KeptRewriteOutcome::WriteUndone:
        WordAfterWrite(report, file, kept,
                       "it changed, or was replaced, and writing it again failed (%1); what it held before that write "
                       "is written back",
                       QT_TRANSLATE_NOOP("PortLineRewrite",
                                         "该文件被改动或替换，再次写入失败（%1），已恢复该次写入前的内容"),
                       FromSystem(result.writeError));
        break;
    // DescribePortLineRewrite never sends these two here, since it words them in its own switch.
    case KeptRewriteOutcome::Written:
    case KeptRewriteOutcome::WriteFailed:
        break;
    }
}

} // namespace

// Words a finished or refused rewrite as a log line and a warning built from the same values.
// Steps before Rewritten return at once and name the path as given. logError stays true in every
// case except Written.
PortLineReport DescribePortLineRewrite(const PortLineRewrite& rewrite)
{
    PortLineReport report;
    report.logError = true;
    const QString& path = rewrite.path;
    switch (rewrite.step) {
    case PortLineStep::BadPort:
        Word(&report, "Port %2 is not a number from 1 to 65535; %1 left as it was",
             QT_TRANSLATE_NOOP("PortLineRewrite", "端口 %2 不是1到65535之间的整数，服务配置文件 %1 的端口行未改写。"),
             path, rewrite.port);
        return report;
    case PortLineStep::NoFile:
        Word(&report, "Cannot open %1: no such file",
             QT_TRANSLATE_NOOP("PortLineRewrite", "找不到服务配置文件 %1，端口行未改写。"), path);
        return report;
    case PortLineStep::NotReadable:
        Word(&report, "Cannot read %1: %2",
             QT_TRANSLATE_NOOP("PortLineRewrite", "无法读取服务配置文件 %1（%2），端口行未改写。"), path,
             rewrite.error);
        return report;
    case PortLineStep::NotPortLine:
        Word(&report, "Line 8 of %1 is not the port line; the file is left as it was",
             QT_TRANSLATE_NOOP("PortLineRewrite", "服务配置文件 %1 的第8行不是端口行，文件保持原样。"), path);
        return report;
    case PortLineStep::Rewritten:
        break;
    }
    const KeptRewriteResult& result = rewrite.result;
    // This is the canonical file when RewritePortLineOfFile resolved it, and otherwise the path as
    // given.
    const QString file = rewrite.target.isEmpty() ? path : rewrite.target;
    const QString kept = QFile::decodeName(result.keptPath.c_str());
    // Written and WriteFailed take the same wording below whether or not a write had already
    // reached the file.
    if (result.afterWrite && result.outcome != KeptRewriteOutcome::Written
        && result.outcome != KeptRewriteOutcome::WriteFailed) {
        DescribeAfterWrite(&report, file, path, kept, result);
        return report;
    }
    switch (result.outcome) {
    case KeptRewriteOutcome::Written:
        report.logError = false;
        // A replaced file is reported in preference to retries. When there was neither, log stays
        // empty and LogReport writes nothing.
        if (result.replacements > 0)
            report.log = QString("%1 was replaced by another file while its port line was rewritten; the new file "
                                 "holds the port line")
                             .arg(file);
        else if (result.retries > 0)
            report.log =
                QString("%1 had changed since it was read; its port line is made again on its new text").arg(file);
        break;
    case KeptRewriteOutcome::NotOpened:
        Word(&report, "Cannot open %1 for writing: %2; the file is left as it was",
             QT_TRANSLATE_NOOP("PortLineRewrite", "无法打开服务配置文件 %1 进行写入（%2），文件保持原样。"), file,
             FromSystem(result.fileError));
        break;
    case KeptRewriteOutcome::NotKept:
        Word(&report, "Cannot keep the new text of %1 beside it (%2) nor in %3 (%4); the file is left as it was",
             QT_TRANSLATE_NOOP("PortLineRewrite",
                               "无法保存服务配置文件 %1 的新内容副本（文件旁：%2；%3：%4），文件保持原样。"),
             file, FromSystem(result.besideError), rewrite.spareFolder, FromSystem(result.spareError));
        break;
    case KeptRewriteOutcome::NotRedone:
        Word(&report,
             "%1 changed while its port line was rewritten and line 8 is no longer the port line; the file is left "
             "as it was",
             QT_TRANSLATE_NOOP("PortLineRewrite", "改写期间服务配置文件 %1 被改动，第8行已不是端口行，文件保持原样。"),
             file);
        break;
    case KeptRewriteOutcome::KeptChanging:
        Word(&report,
             "%1 changed, or was replaced, again at each of %2 tries while its port line was rewritten; the file is "
             "left as it was",
             QT_TRANSLATE_NOOP("PortLineRewrite",
                               "改写期间服务配置文件 %1 在 %2 次重试中一再被改动或替换，文件保持原样。"),
             file, QString::number(result.retries));
        break;
    case KeptRewriteOutcome::NotWhole:
        Word(&report,
             "%1 changed while its port line was rewritten, and what it held at each of %2 tries was not a whole text "
             "of the service; the file is left as it was",
             QT_TRANSLATE_NOOP("PortLineRewrite",
                               "改写期间服务配置文件 %1 被改动，%2 次重试中其内容都不是服务写出的完整内容，文件保持原样。"),
             file, QString::number(result.retries));
        break;
    case KeptRewriteOutcome::NoFreeSpace:
        Word(&report,
             "Too little free space to rewrite %1 in place: %2 bytes free, %3 needed for the write and its undo; the "
             "file is left as it was",
             QT_TRANSLATE_NOOP("PortLineRewrite",
                               "磁盘空间不足，无法安全改写服务配置文件 %1（可用 %2 字节，需要 %3 字节），文件保持原样。"),
             file, QString::number(result.freeBytes), QString::number(result.neededBytes));
        break;
    case KeptRewriteOutcome::NotReserved:
        // "No room" only where the disk or the quota is full.
        if (result.reserveErrno == ENOSPC || result.reserveErrno == EDQUOT)
            Word(&report, "No room for the longer text of %1: %2; the file is left as it was",
                 QT_TRANSLATE_NOOP("PortLineRewrite", "没有空间容纳服务配置文件 %1 的更长内容（%2），文件保持原样。"),
                 file, FromSystem(result.writeError));
        else
            Word(&report, "Cannot reserve blocks for the longer text of %1: %2; the file is left as it was",
                 QT_TRANSLATE_NOOP("PortLineRewrite",
                                   "无法为服务配置文件 %1 的更长内容预留空间（%2），文件保持原样。"),
                 file, FromSystem(result.writeError));
        break;
    case KeptRewriteOutcome::WriteUndone:
        Word(&report, "Writing %1 in place failed: %2; its old text is written back",
             QT_TRANSLATE_NOOP("PortLineRewrite", "写入服务配置文件 %1 失败（%2），已恢复原内容。"), file,
             FromSystem(result.writeError));
        break;
    case KeptRewriteOutcome::WriteFailed:
        // The step that failed decides the wording; only a write that broke off names the line and
        // byte where it stopped.
        switch (result.failedStep) {
        case RewriteStep::Write:
            Word(&report,
                 "Writing %1 in place failed: %4, and its old text could not be written back (%5); the write broke "
                 "off in line %2 (byte %3); its new text is kept in %6",
                 QT_TRANSLATE_NOOP("PortLineRewrite",
                                   "写入服务配置文件 %1 时在第 %2 行（第 %3 "
                                   "字节）中断（%4），且无法恢复原内容（%5）。完整的新内容保存在 %6。"),
                 file, QString::number(result.brokenLine), QString::number(result.brokenAt),
                 FromSystem(result.writeError), FromSystem(result.restoreError), kept);
            break;
        // The whole text reached the file: no line broke off.
        case RewriteStep::Cut:
            Word(&report,
                 "Writing %1 in place failed: its whole new text was written, but cutting the file to its length "
                 "failed (%2), and its old text could not be written back (%3); its new text is kept in %4",
                 QT_TRANSLATE_NOOP("PortLineRewrite",
                                   "服务配置文件 %1 的新内容已完整写入，但将文件截断到新长度失败（%2），且无法恢复原内容"
                                   "（%3）。完整的新内容保存在 %4。"),
                 file, FromSystem(result.writeError), FromSystem(result.restoreError), kept);
            break;
        case RewriteStep::Sync:
            Word(&report,
                 "Writing %1 in place failed: its whole new text was written, but syncing it to the disk failed "
                 "(%2), and its old text could not be written back (%3); its new text is kept in %4",
                 QT_TRANSLATE_NOOP("PortLineRewrite",
                                   "服务配置文件 %1 的新内容已完整写入，但同步到磁盘失败（%2），且无法恢复原内容（%3）。"
                                   "完整的新内容保存在 %4。"),
                 file, FromSystem(result.writeError), FromSystem(result.restoreError), kept);
            break;
        }
        break;
    }
    return report;
}

PortLineRewrite RewritePortLineOfFile(const QString& path, int port, const QString& spareFolder,
                                      const FileRewriteOps& ops)
{
    PortLineRewrite rewrite;
    rewrite.path = path;
    // Stored as text so that every value Word passes is a string, as the multi-argument arg()
    // requires.
    rewrite.port = QString::number(port);
    rewrite.spareFolder = spareFolder;
    // Each exit sets the step and logs the report before returning a copy of the record. The call
    // near the end is made only for its log.
    const auto ended = [&rewrite](PortLineStep step) {
        rewrite.step = step;
        LogReport(DescribePortLineRewrite(rewrite));
        return rewrite;
    };
    // canonicalFilePath resolves links and is empty when nothing exists at their end, and that
    // case counts as no file.
    const QString targetPath = QFileInfo(path).canonicalFilePath();
    if (targetPath.isEmpty())
        return ended(PortLineStep::NoFile);
    // A pipe or a device there would keep the read waiting, or never end it.
    QFile in;
    if (!OpenRegular(in, targetPath, O_RDONLY, QIODevice::ReadOnly, &rewrite.error))
        return ended(PortLineStep::NotReadable);
    const QByteArray text = in.readAll();
    // A failed read is told apart from an empty file by the device's error, not by the text it
    // returned.
    if (in.error() != QFileDevice::NoError) {
        rewrite.error = in.errorString();
        return ended(PortLineStep::NotReadable);
    }
    in.close();
    QByteArray rewritten;
    if (!ReplacePortLine(text, port, &rewritten))
        return ended(PortLineStep::NotPortLine);
    // target is set only from this point on, so the earlier steps are worded with the path as
    // given.
    rewrite.target = targetPath;
    const auto kept = [&targetPath](const std::string& keptPath) {
        LogInfo(QString("The new text of %1 is kept in %2 until the file holds it")
                    .arg(targetPath, QFile::decodeName(keptPath.c_str())));
    };
    // The service writes its file too, between our read and our write as like as not.
    const auto redo = [port](const std::string& current, std::string* changed) {
        QByteArray redone;
        if (!ReplacePortLine(QByteArray::fromStdString(current), port, &redone))
            return false;
        *changed = redone.toStdString();
        return true;
    };
    // The path as named too: the service reads the file through it, and may
    // put another file there, or point its link elsewhere, while we write.
    rewrite.result = RewriteInPlaceKeepingCopy(
        QFile::encodeName(path).toStdString(), QFile::encodeName(targetPath).toStdString(), text.toStdString(),
        rewritten.toStdString(), QFile::encodeName(spareFolder).toStdString(), kept, redo, ops);
    ended(PortLineStep::Rewritten);
    // A kept copy that could not be removed is logged separately from the outcome's report.
    if (!rewrite.result.removeError.empty())
        LogError(QString("Cannot remove %1: %2")
                     .arg(QFile::decodeName(rewrite.result.keptPath.c_str()), FromSystem(rewrite.result.removeError)));
    return rewrite;
}

// A state folder for each installation, used when the record folder cannot hold records. Its path
// is the state base, then a fixed folder name, then the installation folder's name, a dash and the
// first 16 hex digits of the SHA-256 of the installation path. XDG_STATE_HOME counts only when it
// is absolute; otherwise ~/.local/state is used. Two installations whose folders are both named
// bin therefore get different digits.
QString ClientStateFolder(const QString& appDir)
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + "/.local/state";
    // The canonical path, so a link to the installation gives the same folder; the absolute path
    // is used when the folder does not exist.
    QString installation = QFileInfo(appDir).canonicalFilePath();
    if (installation.isEmpty())
        installation = QFileInfo(appDir).absoluteFilePath();
    const QByteArray digest =
        QCryptographicHash::hash(installation.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return base + "/Orvane/" + QFileInfo(installation).fileName() + "-" + QString::fromLatin1(digest);
}

// Merges a second save into this one: the result is saved only if both were, the error of the
// first failure is kept, and the two lists are appended. Example: a saved one plus a failure with
// error x gives unsaved with x, and adding a further failure with y still keeps x.
RetentionSave& RetentionSave::operator+=(const RetentionSave& other)
{
    if (saved && !other.saved)
        error = other.error;
    saved = saved && other.saved;
    notStarted += other.notStarted;
    unrecorded.insert(unrecorded.end(), other.unrecorded.begin(), other.unrecorded.end());
    return *this;
}

// Returns an empty string when the days were saved. Otherwise it gives the file and the error, and
// lists the copies that were not started when there are any.
QString DescribeUnsavedDays(const QString& file, const RetentionSave& save)
{
    if (save.saved)
        return QString();
    if (save.notStarted.isEmpty())
        return QCoreApplication::translate("RetentionSettings", "无法将保留天数保存到 %1（%2）。").arg(file, save.error);
    return QCoreApplication::translate("RetentionSettings", "无法将保留天数保存到 %1（%2），以下清理程序未启动：%3。")
        .arg(file, save.error, save.notStarted.join(", "));
}

QString DescribeUnsavedRetentionOff(const QString& file, const QString& error)
{
    return QCoreApplication::translate("RetentionSettings", "无法将日志存储设置（关闭）保存到 %1（%2），但清理程序已停止。")
        .arg(file, error);
}

// Takes effect only for controls built afterwards, since each constructor copies the values.
void PurgeControl::SetEnvironment(const PurgeEnvironment& environment)
{
    CurrentEnvironment() = environment;
}

PurgeEnvironment PurgeControl::Environment()
{
    return CurrentEnvironment();
}

// Each empty or null field of the environment falls back to a default: the executable's folder,
// SystemProcessController, SystemdServiceFolderProvider, stdout, the application folder for
// records, and a state folder derived from the application folder chosen here.
PurgeControl::PurgeControl()
{
    const PurgeEnvironment environment = Environment();
    m_AppDir = environment.applicationDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                    : environment.applicationDir;
    m_Controller = environment.controller ? environment.controller : std::make_shared<SystemProcessController>();
    m_ServiceFolders = environment.serviceFolders ? environment.serviceFolders
                                                  : std::make_shared<SystemdServiceFolderProvider>();
    m_NoticeOut = environment.noticeOut ? environment.noticeOut : stdout;
    m_LockWaitMs = environment.settingsLockWaitMs;
    m_LockClock = environment.settingsLockClock;
    m_RecordFolder = environment.recordFolder.isEmpty() ? m_AppDir : environment.recordFolder;
    m_StateFolder = environment.stateFolder.isEmpty() ? ClientStateFolder(m_AppDir) : environment.stateFolder;
}

// While a Save lives, every WriteSetting of this control uses m_SaveWait, so the writes of one
// save share one bound and one refusal. Once the Save is gone, each write waits on its own.
PurgeControl::Save::Save(PurgeControl& control) : m_Control(control)
{
    m_Control.m_SaveWait.emplace(m_Control.m_LockWaitMs, m_Control.m_LockClock);
}

PurgeControl::Save::~Save()
{
    m_Control.m_SaveWait.reset();
}

QString PurgeControl::SettingsPath() const
{
    return m_AppDir + "/Purgewell.ini";
}

// Gives 0 for a missing key or file, and also for a value that is not a whole number, since toInt
// returns 0 then.
int PurgeControl::ReadLogSet() const
{
    return IniFile(SettingsPath()).Value("LOGSET", 0).toInt();
}

QString PurgeControl::ReadDays(const char* key) const
{
    return IniFile(SettingsPath()).Value(key).toString();
}

// Writes key=value to Purgewell.ini and logs any failure; *error receives the reason only when the
// write fails.
bool PurgeControl::WriteSetting(const char* key, int value, QString* error)
{
    QString reason;
    // Written now: the copies started next belong to this value. A value not
    // written stays nowhere, so nothing writes it later behind the operator.
    IniLockWait own(m_LockWaitMs, m_LockClock);
    // own is built on every call, so there is always a wait to point at when no Save is open.
    if (IniFile(SettingsPath()).SetValue(key, value, &reason, m_SaveWait ? &*m_SaveWait : &own))
        return true;
    LogError(QString("Cannot write %1 to %2: %3").arg(key, SettingsPath(), reason));
    if (error)
        *error = reason;
    return false;
}

QString PurgeControl::Program(PurgeCopy copy) const
{
    return m_AppDir + "/" + Info(copy).program;
}

// The path is plain concatenation and is not normalised: the client log copy's tree is the
// application folder itself, and the other copies keep their ".." step.
QString PurgeControl::Tree(PurgeCopy copy) const
{
    return m_AppDir + Info(copy).folderBelowApp;
}

// Example: ServiceLog with 7 days gives --filepath, its tree, --retention 7, --filetype .log; the
// GGA copy gets no --filetype.
QStringList PurgeControl::Arguments(PurgeCopy copy, int days) const
{
    const CopyInfo& info = Info(copy);
    QStringList arguments{"--filepath", Tree(copy), "--retention", QString::number(days)};
    if (info.fileType)
        arguments << "--filetype" << info.fileType;
    return arguments;
}

QString PurgeControl::RecordPath(PurgeCopy copy) const
{
    return m_RecordFolder + "/" + Info(copy).program + ".pid";
}

QString PurgeControl::StateRecordPath(PurgeCopy copy) const
{
    return m_StateFolder + "/" + Info(copy).program + ".pid";
}

// Writes the days. When that fails and a start was asked for, each listed copy is recorded as not
// started and logged. When start is false, a failure leaves notStarted empty.
RetentionSave PurgeControl::SaveDays(const char* key, int days, bool start, std::initializer_list<PurgeCopy> copies)
{
    RetentionSave save;
    save.saved = WriteSetting(key, days, &save.error);
    if (save.saved || !start)
        return save;
    // The copies running now purge by the count the file still holds.
    for (const PurgeCopy copy : copies) {
        save.notStarted << Info(copy).program;
        LogError(QString("%1 is not started: %2 could not be saved").arg(Info(copy).program, key));
    }
    return save;
}

RetentionSave PurgeControl::GgaRetention(int days, bool start, int& ggaStarted)
{
    // ggaStarted is the caller's flag and is handed on to RestartCopy, which sets it to 1 when it
    // starts the copy.
    RetentionSave save = SaveDays("GGA_SAVE_DAYS", days, start, {PurgeCopy::Gga});
    if (save.saved && start)
        RestartCopy(PurgeCopy::Gga, days, ggaStarted, save);
    return save;
}

RetentionSave PurgeControl::LogRetention(int days, bool start, int& serviceStarted, int& clientStarted)
{
    RetentionSave save = SaveDays("LOG_SAVE_DAYS", days, start, {PurgeCopy::ServiceLog, PurgeCopy::ClientLog});
    // The client log copy is still tried when the service log copy could not be started; each
    // one's failure is logged or added to save separately.
    if (save.saved && start) {
        RestartCopy(PurgeCopy::ServiceLog, days, serviceStarted, save);
        RestartCopy(PurgeCopy::ClientLog, days, clientStarted, save);
    }
    return save;
}

// The ids that could not be stopped are not reported here. Their records and kept ids stay, so the
// next StopCopy tries them again.
void PurgeControl::StopAll()
{
    StopCopy(PurgeCopy::Gga);
    StopCopy(PurgeCopy::ServiceLog);
    StopCopy(PurgeCopy::ClientLog);
}

ServiceFolder PurgeControl::FindServiceFolder()
{
    return m_ServiceFolders->Find();
}

// Stops every known process of the copy, then opens a record, starts the program with the given
// days and writes the new id into the record. Each step that fails is logged, or added to
// save.unrecorded, and ends the call.
void PurgeControl::RestartCopy(PurgeCopy copy, int days, int& started, RetentionSave& save)
{
    // started == 1 means this flag has seen a start before. The notice is printed and flushed, and
    // the restart still goes ahead.
    if (started == 1) {
        fputs(Info(copy).notice, m_NoticeOut);
        fflush(m_NoticeOut);
    }
    // Also a copy recorded by an earlier run: it would go on purging with its old retention.
    const std::vector<qint64> unstopped = StopCopy(copy);
    // Its record is the only way to reach a copy that still runs: a new copy
    // would take the record's place, and two copies would purge side by side.
    if (!unstopped.empty()) {
        QStringList ids;
        for (const qint64 pid : unstopped)
            ids << QString::number(pid);
        LogError(QString("%1 is not started: its earlier copy, process %2, could not be stopped")
                     .arg(Info(copy).program, ids.join(", ")));
        return;
    }
    // A copy without a record could be stopped by no later run: no record, no copy.
    QString recordPath;
    RetentionSave::Unrecorded unrecorded;
    const std::unique_ptr<QFile> record = CreateRecord(copy, &recordPath, &unrecorded);
    if (!record) {
        save.unrecorded.push_back(unrecorded);
        return;
    }
    // By name: QFile::remove() refuses a file whose last write failed.
    const auto dropRecord = [&record, &recordPath] {
        record->close();
        QFile::remove(recordPath);
    };
    // The copy runs in this process's current folder. A pid of 0 or below counts as a failed
    // start, and its record is closed and removed.
    const qint64 pid = m_Controller->Start(Program(copy), Arguments(copy, days), QDir::currentPath());
    if (pid <= 0) {
        dropRecord();
        LogError(QString("Cannot start %1").arg(Program(copy)));
        return;
    }
    started = 1;
    // The id and a newline, flushed so that a write error shows up here. If either step fails, the
    // record is removed and the new process is stopped.
    if (record->write(QByteArray::number(pid) + "\n") < 0 || !record->flush()) {
        LogError(QString("Cannot write the record %1: %2; process %3 is stopped again")
                     .arg(recordPath, record->errorString())
                     .arg(pid));
        dropRecord();
        m_Controller->Stop(pid, Program(copy), Tree(copy));
        return;
    }
    // The id is kept here as well, so StopCopy still reaches this process if its record is later
    // removed or cannot be read.
    m_Ids[static_cast<int>(copy)] = pid;
}

// Opens a record, truncated, first in the record folder and then in the state folder, which is
// made if missing. Returns it open with *path set, or returns null with *unrecorded filled in and
// an error logged.
std::unique_ptr<QFile> PurgeControl::CreateRecord(PurgeCopy copy, QString* path, RetentionSave::Unrecorded* unrecorded)
{
    auto record = std::make_unique<QFile>();
    const QString beside = RecordPath(copy);
    QString besideError;
    if (OpenRegular(*record, beside, O_WRONLY | O_CREAT | O_TRUNC, QIODevice::WriteOnly, &besideError)) {
        *path = beside;
        return record;
    }
    const QString spare = StateRecordPath(copy);
    // This stays as the reason when mkpath fails, because OpenRegular is then never called.
    QString spareError = "cannot create the folder";
    if (QDir().mkpath(m_StateFolder)) {
        if (OpenRegular(*record, spare, O_WRONLY | O_CREAT | O_TRUNC, QIODevice::WriteOnly, &spareError)) {
            LogInfo(QString("Cannot create the record %1 (%2); it goes to %3").arg(beside, besideError, spare));
            *path = spare;
            return record;
        }
    }
    // Two equal reasons are given once; different ones are joined with "; ".
    LogError(QString("Cannot create a record for %1 in %2 (%3) nor in %4 (%5); it is not started")
                 .arg(Info(copy).program, m_RecordFolder, besideError, m_StateFolder, spareError));
    *unrecorded = {Info(copy).program, m_RecordFolder, m_StateFolder,
                   besideError == spareError ? besideError : besideError + "; " + spareError};
    return nullptr;
}

namespace {

// The id a record names; -1 when it names none, with why in *why.
qint64 ReadRecord(const QString& path, QString* why = nullptr)
{
    QFile record;
    QString error;
    if (!OpenRegular(record, path, O_RDONLY, QIODevice::ReadOnly, &error)) {
        if (why)
            *why = error;
        return -1;
    }
    // At most 32 bytes are read, then trimmed and parsed. Only ids above 1 count, so 0, 1 and
    // negative values name nothing. Example: "4321" and a newline give 4321, while "abc" gives -1
    // with the reason that the record holds no process id.
    const QByteArray text = record.read(32);
    bool ok = false;
    const qint64 pid = text.trimmed().toLongLong(&ok);
    if (ok && pid > 1)
        return pid;
    if (why)
        *why = record.error() != QFileDevice::NoError ? record.errorString() : QString("it holds no process id");
    return -1;
}

} // namespace

// Stops the process this control started and those that both records name, each id once, and
// returns the ids that could not be stopped. Example: kept 100, beside record 100, state record
// 200 give the ids 100 and 200. If only 200 fails, kept becomes -1, the beside record is removed,
// the state record stays, and {200} is returned.
std::vector<qint64> PurgeControl::StopCopy(PurgeCopy copy)
{
    const QString records[] = {RecordPath(copy), StateRecordPath(copy)};
    qint64& kept = m_Ids[static_cast<int>(copy)];
    // Each id once: the one this control started and those the records name.
    std::vector<qint64> ids;
    if (kept > 0)
        ids.push_back(kept);
    for (const QString& record : records) {
        const qint64 pid = ReadRecord(record);
        if (pid > 0 && std::find(ids.begin(), ids.end(), pid) == ids.end())
            ids.push_back(pid);
    }
    std::vector<qint64> failed;
    for (const qint64 pid : ids) {
        // NotOurs counts as gone, not as failed, so its id is cleared and its record removed.
        switch (m_Controller->Stop(pid, Program(copy), Tree(copy))) {
        case PurgeProcessController::StopResult::Stopped:
            break;
        case PurgeProcessController::StopResult::NotOurs:
            LogInfo(QString("Process %1 recorded for %2 no longer runs it; record dropped").arg(pid).arg(Info(copy).program));
            break;
        case PurgeProcessController::StopResult::Failed:
            LogError(QString("Cannot stop process %1 of %2").arg(pid).arg(Info(copy).program));
            failed.push_back(pid);
            break;
        }
    }
    // failed holds only ids above 0, so the -1 of an unreadable record never counts as still
    // running.
    const auto stillRuns = [&](qint64 pid) { return std::find(failed.begin(), failed.end(), pid) != failed.end(); };
    // kept is cleared unless its own stop failed, so a failed id is tried again by the next
    // StopCopy.
    if (!stillRuns(kept))
        kept = -1;
    // An unreadable record names nothing to stop and goes as well.
    for (const QString& record : records) {
        QString why;
        const qint64 pid = ReadRecord(record, &why);
        // Each record is read again here. One that names a still-running id, or that is not there,
        // is left as it is.
        if (stillRuns(pid) || !QFileInfo::exists(record))
            continue;
        if (pid < 0)
            LogInfo(QString("The record %1 names no copy (%2); it is removed").arg(record, why));
        QFile file(record);
        if (!file.remove())
            LogError(QString("Cannot remove the record %1: %2").arg(record, file.errorString()));
    }
    return failed;
}
