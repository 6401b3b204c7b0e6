/*
 * Finds the folder of the program that a systemd unit starts. Find looks for the unit in the
 * configured folders in order, rejects a masked unit, reads the file and has ExecStartProgram pull
 * the first word of ExecStart= from its [Service] section. The result holds either the folder,
 * ending in a slash, or a reason why none was found.
 */
#include "ServiceFolderProvider.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cstring>

#include <fcntl.h>

#include "RegularQFile.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

const char* const SystemdServiceFolderProvider::kUnitName = "Morvath.service";

std::vector<QString> SystemdServiceFolderProvider::DefaultUnitFolders()
{
    return {"/etc/systemd/system", "/run/systemd/system", "/usr/local/lib/systemd/system",
            "/lib/systemd/system", "/usr/lib/systemd/system"};
}

SystemdServiceFolderProvider::SystemdServiceFolderProvider(std::vector<QString> unitFolders, QString unitName)
    : m_UnitFolders(std::move(unitFolders))
    , m_UnitName(std::move(unitName))
{
}

ServiceFolder SystemdServiceFolderProvider::Find()
{
    ServiceFolder result;
    QString unitPath;
    for (const QString& folder : m_UnitFolders) {
        const QFileInfo info(folder + "/" + m_UnitName);
        // isSymLink also catches a link whose target is gone, so a dangling link still ends the
        // search at the first folder that has one.
        if (info.exists() || info.isSymLink()) {
            unitPath = info.filePath();
            break;
        }
    }
    if (unitPath.isEmpty()) {
        result.reason = QString("no unit %1").arg(m_UnitName);
        return result;
    }
    // A unit linked to /dev/null is masked, and canonicalFilePath resolves the whole link chain to
    // see it.
    if (QFileInfo(unitPath).canonicalFilePath() == "/dev/null") {
        result.reason = QString("unit %1 is masked").arg(unitPath);
        return result;
    }
    QFile unit;
    QString error;
    if (!OpenRegular(unit, unitPath, O_RDONLY, QIODevice::ReadOnly, &error)) {
        result.reason = QString("cannot read unit %1: %2").arg(unitPath, error);
        return result;
    }
    const QString program = ExecStartProgram(unit.readAll());
    if (program.isEmpty()) {
        result.reason = QString("no ExecStart= in unit %1").arg(unitPath);
        return result;
    }
    if (!program.startsWith('/')) {
        result.reason = QString("program %1 of unit %2 is not an absolute path").arg(program, unitPath);
        return result;
    }
    // Keeps the trailing slash, so for /opt/x/bin/run the folder is /opt/x/bin/.
    const QString folder = program.left(program.lastIndexOf('/') + 1);
    if (!QFileInfo(folder).isDir()) {
        result.reason = QString("folder %1 of unit %2 does not exist").arg(folder, unitPath);
        return result;
    }
    result.found = true;
    result.folder = folder;
    return result;
}

QString ExecStartProgram(const QByteArray& unitText)
{
    const QList<QByteArray> rawLines = unitText.split('\n');
    QByteArray section;
    for (int i = 0; i < rawLines.size(); ++i) {
        QByteArray line = rawLines[i].trimmed();
        // A backslash at the end continues the line.
        while (line.endsWith('\\') && i + 1 < rawLines.size()) {
            line.chop(1);
            line += ' ' + rawLines[++i].trimmed();
        }
        if (line.startsWith('[')) {
            section = line;
            continue;
        }
        // Comment lines and keys outside [Service] are skipped, and the section line is compared
        // exactly, brackets included.
        if (section != "[Service]" || line.startsWith('#') || line.startsWith(';'))
            continue;
        const int equals = line.indexOf('=');
        if (equals < 0 || line.left(equals).trimmed() != "ExecStart")
            continue;
        QByteArray value = line.mid(equals + 1).trimmed();
        int start = 0;
        // Drops systemd's executable prefixes, so -/usr/bin/x yields /usr/bin/x.
        while (start < value.size() && strchr("@-:+!", value[start]) != nullptr)
            ++start;
        value = value.mid(start);
        if (value.isEmpty())
            continue;
        QByteArray word;
        if (value[0] == '"' || value[0] == '\'') {
            // A quoted first word ends at the matching quote, or runs to the end when the quote is
            // never closed, and no escapes are undone.
            const int close = value.indexOf(value[0], 1);
            word = close < 0 ? value.mid(1) : value.mid(1, close - 1);
        } else {
            int end = 0;
            while (end < value.size() && !IsBlank(value[end]))
                ++end;
            word = value.left(end);
        }
        // An empty word, such as one from an empty pair of quotes, moves on to the next ExecStart=
        // line rather than ending the search, so the first nonempty word wins.
        if (!word.isEmpty())
            return QString::fromUtf8(word);
    }
    return QString();
}
