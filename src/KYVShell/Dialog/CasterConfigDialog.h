#pragma once

#include <memory>
#include <vector>

#include <QDialog>
#include <QString>

#include "PurgeControl.h"
#include "ServiceOpMsg.pb.h"

namespace Ui { class CasterConfigDialog; }

// The caster service configuration and its log retention. Everything outside
// the client (the retention file, the purge copies, the service's own
// configuration file) goes through m_Purge.
class CasterConfigDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CasterConfigDialog(QWidget* parent = nullptr);
    ~CasterConfigDialog() override;

    void SwitchLanguage(QString language);
    // The caster service's folder with a trailing "/", or empty (the reason is logged).
    QString GetMorvathServiceDirectory();
    // Writes the port (a number from 1 to 65535) into line 8 of the file; logs
    // how that ended and gives it back.
    PortLineRewrite RewriteMorvathConfigPort(QString path, QString port);

signals:
    void SaveConfigServiceSignal(ServiceOpMsg::ConfigServiceRequest request);

public slots:
    void SendConfigServiceSignalSlot();
    void CancleBtnClickedSlot();
    void ShowConfigServiceHintMsg(QString text);
    void OnClickOneAccountMultiUserCheckboxSlot();
    void OnClickGGASaveCheckBoxSlot();
    void SetConfigServiceInfoSlot(ServiceOpMsg::ConfigServiceInfo info);

private:
    // The numbers Save checked; the request, the retention file, the copies
    // and the port line all get these, never the typed text.
    struct CheckedInput
    {
        int port = 0;
        int offlineTime = 0;
        bool hasGgaDays = false;
        int ggaDays = 0;
        bool hasLogDays = false;
        int logDays = 0;
    };
    // One row per check box of the configuration: the field, the box and its last applied value.
    struct FlagField;
    static const std::vector<FlagField>& FlagFields();

    bool CheckInput(CheckedInput* input);
    void ShowInputError(const char* text);
    ServiceOpMsg::ConfigServiceRequest BuildRequest(const CheckedInput& input) const;
    void ShowLastApplied();

    std::unique_ptr<Ui::CasterConfigDialog> ui;

    QString m_LastPort;
    QString m_LastOffLineTime;
    bool m_LastBaseAnonymous = false;
    bool m_LastRoverAnonymous = false;
    bool m_LastUseSoftwareName = false;
    bool m_LastBroadcastNearest = true;
    bool m_LastOneAccountMultiUser = false;
    bool m_LastRoverGgaLog = false;
    int m_LastUserCount = 10;
    int m_GgaPurgeStarted = 0;
    int m_ServicePurgeStarted = 0;
    int m_ClientPurgeStarted = 0;
    QString m_ServiceConfigPath;

    PurgeControl m_Purge;
};
