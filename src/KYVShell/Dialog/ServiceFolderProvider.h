#pragma once

// Where the caster service is installed, read from its systemd unit.

#include <QByteArray>
#include <QString>

#include <vector>

// The caster service's folder, with a trailing "/", or the reason there is none.
struct ServiceFolder
{
    bool found = false;
    QString folder;
    QString reason;
};

// Finds the service's folder; the tests replace it.
class ServiceFolderProvider
{
public:
    virtual ~ServiceFolderProvider() = default;
    virtual ServiceFolder Find() = 0;
};

// Reads the systemd unit of the service: the first unit file found in the
// folders, the program of its first non-empty ExecStart=, and that program's
// folder when the path is absolute and the folder exists. Specifiers,
// variables and drop-ins are not looked at.
class SystemdServiceFolderProvider : public ServiceFolderProvider
{
public:
    static const char* const kUnitName;  // "Morvath.service"
    static std::vector<QString> DefaultUnitFolders();
    explicit SystemdServiceFolderProvider(std::vector<QString> unitFolders = DefaultUnitFolders(),
                                          QString unitName = kUnitName);
    ServiceFolder Find() override;

private:
    std::vector<QString> m_UnitFolders;
    QString m_UnitName;
};

// The program path of a unit file's first non-empty ExecStart= in [Service]:
// prefix characters "@-:+!" dropped, the first word, quotes removed. Empty
// when there is none.
QString ExecStartProgram(const QByteArray& unitText);
