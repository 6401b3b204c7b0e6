#include "CasterConfigDialog.h"

#include <algorithm>
#include <optional>

#include <QMessageBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "Log.h"
#include "ui_CasterConfigDialog.h"

namespace {

using Info = ServiceOpMsg::ConfigServiceInfo;

// A whole number written in decimal: an optional minus sign and digits only,
// within 32 bits.
bool WholeNumber(const QString& text, int* value)
{
    static const QRegularExpression digits("^-?[0-9]+$");
    if (!digits.match(text).hasMatch())
        return false;
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (ok)
        *value = number;
    return ok;
}

// A day count: digits only, no sign, within 32 bits. A negative count would
// make the copies purge every file of their trees, today's included.
bool DayCount(const QString& text, int* value)
{
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; }))
        return false;
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (ok)
        *value = number;
    return ok;
}

bool PortNumber(const QString& text, int* value)
{
    int number = 0;
    if (text.startsWith('-') || !WholeNumber(text, &number) || number < 1 || number > 65535)
        return false;
    *value = number;
    return true;
}

} // namespace

// A box shows a field as checked only for 1 and sends 1 or 0.
struct CasterConfigDialog::FlagField
{
    QCheckBox* Ui::CasterConfigDialog::*box;
    bool CasterConfigDialog::*lastApplied;
    int (*get)(const Info&);
    void (*set)(Info&, bool);
};

const std::vector<CasterConfigDialog::FlagField>& CasterConfigDialog::FlagFields()
{
    using D = CasterConfigDialog;
    using U = Ui::CasterConfigDialog;
    static const std::vector<FlagField> fields = {
        {&U::m_BaseNoNameCheckBox, &D::m_LastBaseAnonymous,
         [](const Info& i) { return int(i.base_login_mode()); },
         [](Info& i, bool on) {
             i.set_base_login_mode(on ? ServiceOpMsg::STATION_LOGIN_MODE_ANONYMOUS
                                      : ServiceOpMsg::STATION_LOGIN_MODE_VERITY);
         }},
        {&U::m_MoveNoNameCheckBox, &D::m_LastRoverAnonymous,
         [](const Info& i) { return int(i.rover_login_mode()); },
         [](Info& i, bool on) {
             i.set_rover_login_mode(on ? ServiceOpMsg::STATION_LOGIN_MODE_ANONYMOUS
                                       : ServiceOpMsg::STATION_LOGIN_MODE_VERITY);
         }},
        {&U::m_UseSoftwareNameCheckBox, &D::m_LastUseSoftwareName,
         [](const Info& i) { return int(i.use_software_name()); },
         [](Info& i, bool on) { i.set_use_software_name(on ? 1 : 0); }},
        {&U::m_BroadCastNearestCheckBox, &D::m_LastBroadcastNearest,
         [](const Info& i) { return int(i.broadcast_nearest()); },
         [](Info& i, bool on) { i.set_broadcast_nearest(on ? 1 : 0); }},
        {&U::m_EnableOneAccountMultiUserCheckBox, &D::m_LastOneAccountMultiUser,
         [](const Info& i) { return int(i.one_account_multi_user()); },
         [](Info& i, bool on) { i.set_one_account_multi_user(on ? 1 : 0); }},
        {&U::m_GGASaveCheckBox, &D::m_LastRoverGgaLog,
         [](const Info& i) { return int(i.rover_gga_log()); },
         [](Info& i, bool on) { i.set_rover_gga_log(on ? 1 : 0); }},
    };
    return fields;
}

CasterConfigDialog::CasterConfigDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CasterConfigDialog>())
{
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(tr("配置服务"));
    setFixedSize(size());
    ui->m_UserLoginCountLineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]|[1-9][0-9]+$"), ui->m_UserLoginCountLineEdit));
    ui->m_ProtocolTypeCombo->addItem(tr("Ntrip1.0"));

    const int logSet = m_Purge.ReadLogSet();
    if (logSet == 1)
        ui->m_LogSetGroupBox->setChecked(true);
    else if (logSet == 0)
        ui->m_LogSetGroupBox->setChecked(false);

    ui->m_GGASaveDaysLabel->setEnabled(false);
    ui->m_GGASaveDaysLineEdit->setEnabled(false);

    connect(ui->m_SaveBtn, SIGNAL(clicked()), this, SLOT(SendConfigServiceSignalSlot()));
    connect(ui->m_CancelBtn, SIGNAL(clicked()), this, SLOT(CancleBtnClickedSlot()));
    connect(this, SIGNAL(rejected()), this, SLOT(CancleBtnClickedSlot()));
    connect(ui->m_EnableOneAccountMultiUserCheckBox, SIGNAL(clicked()), this,
            SLOT(OnClickOneAccountMultiUserCheckboxSlot()));
    connect(ui->m_GGASaveCheckBox, SIGNAL(clicked()), this, SLOT(OnClickGGASaveCheckBoxSlot()));
}

CasterConfigDialog::~CasterConfigDialog() = default;

void CasterConfigDialog::SwitchLanguage(QString)
{
    ui->retranslateUi(this);
    ui->m_ProtocolTypeCombo->setItemText(0, tr("Ntrip1.0"));
    setWindowTitle(tr("配置服务"));
}

void CasterConfigDialog::SetConfigServiceInfoSlot(ServiceOpMsg::ConfigServiceInfo info)
{
    m_LastPort = QString::number(info.port());
    m_LastOffLineTime = QString::number(info.base_auto_offline_time());
    for (const FlagField& field : FlagFields())
        this->*field.lastApplied = field.get(info) == 1;
    m_LastUserCount = info.user_count();

    ShowLastApplied();
    // Only a change to "on" enables the GGA days; "off" leaves them as they are.
    if (m_LastRoverGgaLog) {
        ui->m_GGASaveDaysLabel->setEnabled(true);
        ui->m_GGASaveDaysLineEdit->setEnabled(true);
    }
    OnClickOneAccountMultiUserCheckboxSlot();

    const QString ggaDays = m_Purge.ReadDays("GGA_SAVE_DAYS");
    if (!ggaDays.isEmpty())
        ui->m_GGASaveDaysLineEdit->setText(ggaDays);
    const QString logDays = m_Purge.ReadDays("LOG_SAVE_DAYS");
    if (!logDays.isEmpty())
        ui->m_LogSaveDaysLineEdit->setText(logDays);
}

void CasterConfigDialog::ShowLastApplied()
{
    ui->m_PortLineEdit->setText(m_LastPort);
    ui->m_OffLineTimeLineEdit->setText(m_LastOffLineTime);
    for (const FlagField& field : FlagFields())
        ((*ui).*field.box)->setChecked(this->*field.lastApplied);
    ui->m_UserLoginCountLineEdit->setText(QString::number(m_LastUserCount));
}

void CasterConfigDialog::ShowInputError(const char* text)
{
    QMessageBox::critical(this, tr("错误"), tr(text), QMessageBox::Ok);
}

bool CasterConfigDialog::CheckInput(CheckedInput* input)
{
    const QString port = ui->m_PortLineEdit->text();
    if (port.isEmpty()) {
        ShowInputError(QT_TR_NOOP("端口号不能为空"));
        return false;
    }
    const QString offlineTime = ui->m_OffLineTimeLineEdit->text();
    if (offlineTime.isEmpty()) {
        ShowInputError(QT_TR_NOOP("基站自动下线时间不能为空"));
        return false;
    }
    // A text that is no number would go out as 0: a port that stops the
    // service, or a retention that purges everything older than today.
    if (!PortNumber(port, &input->port)) {
        ShowInputError(QT_TR_NOOP("端口号必须是1到65535之间的整数"));
        return false;
    }
    if (!WholeNumber(offlineTime, &input->offlineTime)) {
        ShowInputError(QT_TR_NOOP("基站自动下线时间必须是整数"));
        return false;
    }
    const QString ggaDays = ui->m_GGASaveDaysLineEdit->text();
    const QString logDays = ui->m_LogSaveDaysLineEdit->text();
    input->hasGgaDays = !ggaDays.isEmpty();
    input->hasLogDays = !logDays.isEmpty();
    if ((input->hasGgaDays && !DayCount(ggaDays, &input->ggaDays))
        || (input->hasLogDays && !DayCount(logDays, &input->logDays))) {
        ShowInputError(QT_TR_NOOP("保留天数必须是非负整数"));
        return false;
    }
    return true;
}

ServiceOpMsg::ConfigServiceRequest CasterConfigDialog::BuildRequest(const CheckedInput& input) const
{
    ServiceOpMsg::ConfigServiceRequest request;
    Info* info = request.mutable_config_info();
    info->set_protocol_type(ServiceOpMsg::PROTOCOL_TYPE_NTRIP1);
    info->set_port(input.port);
    info->set_base_auto_offline_time(input.offlineTime);
    for (const FlagField& field : FlagFields())
        field.set(*info, ((*ui).*field.box)->isChecked());
    if (!ui->m_LogSetGroupBox->isChecked())
        info->set_rover_gga_log(0);
    info->set_user_count(ui->m_UserLoginCountLineEdit->text().toInt(nullptr, 10));
    return request;
}

void CasterConfigDialog::SendConfigServiceSignalSlot()
{
    CheckedInput input;
    if (!CheckInput(&input))
        return;
    const ServiceOpMsg::ConfigServiceRequest request = BuildRequest(input);

    // With retention off the day counts are kept, but no copy may run.
    const bool retention = ui->m_LogSetGroupBox->isChecked();
    const PurgeControl::Save save(m_Purge);
    RetentionSave days;
    if (input.hasGgaDays)
        days += m_Purge.GgaRetention(input.ggaDays, retention, m_GgaPurgeStarted);
    if (input.hasLogDays)
        days += m_Purge.LogRetention(input.logDays, retention, m_ServicePurgeStarted, m_ClientPurgeStarted);
    bool retentionOffSaved = true;
    QString retentionOffError;
    if (retention) {
        m_Purge.WriteSetting("LOGSET", 1);
    } else {
        // Stopped whether or not the file takes the 0: where it does not, the
        // next opening shows retention as the file has it while no copy runs,
        // and the operator hears of it below.
        m_Purge.StopAll();
        retentionOffSaved = m_Purge.WriteSetting("LOGSET", 0, &retentionOffError);
    }

    emit SaveConfigServiceSignal(request);
    // Closing rejects: the widgets go back to the last applied values until
    // the server's answer brings the saved ones.
    close();

    // A client on another machine finds no service folder at every Save: that stays in the log.
    const QString folder = GetMorvathServiceDirectory();
    std::optional<PortLineRewrite> rewrite;
    if (folder.isEmpty()) {
        Log_Error("Read morvathconf path error.");
    } else {
        m_ServiceConfigPath = folder + "MorvathConfig.json";
        rewrite = RewriteMorvathConfigPort(m_ServiceConfigPath, QString::number(input.port));
    }
    Log_Info("%s", m_ServiceConfigPath.toUtf8().constData());
    // The server's answer may never come (the Save restarts the service), so
    // the operator hears of unsaved days, retention not saved as off, copies
    // not started for want of a record and an unwritten port line now, once
    // the port line is done; the server's box may open over these.
    QStringList unsaved;
    if (!days.saved)
        unsaved << DescribeUnsavedDays(m_Purge.SettingsPath(), days);
    if (!retentionOffSaved)
        unsaved << DescribeUnsavedRetentionOff(m_Purge.SettingsPath(), retentionOffError);
    for (const RetentionSave::Unrecorded& copy : days.unrecorded)
        unsaved << tr("%1 未启动：其记录无法写入 %2 或 %3（%4）。")
                       .arg(copy.program, copy.recordFolder, copy.stateFolder, copy.reason);
    if (!unsaved.isEmpty())
        QMessageBox::warning(this, tr("错误"), unsaved.join('\n'), QMessageBox::Ok);
    if (rewrite && !rewrite->Written())
        QMessageBox::warning(this, tr("错误"), DescribePortLineRewrite(*rewrite).warning, QMessageBox::Ok);
}

void CasterConfigDialog::CancleBtnClickedSlot()
{
    ShowLastApplied();
    close();
}

void CasterConfigDialog::ShowConfigServiceHintMsg(QString text)
{
    QMessageBox::information(this, tr("提示"), text, QMessageBox::Ok);
}

void CasterConfigDialog::OnClickOneAccountMultiUserCheckboxSlot()
{
    const bool enabled = ui->m_EnableOneAccountMultiUserCheckBox->isChecked();
    ui->m_UserLoginCountLineEdit->setEnabled(enabled);
    ui->m_EnableLoginCountLabel->setEnabled(enabled);
}

void CasterConfigDialog::OnClickGGASaveCheckBoxSlot()
{
    const bool enabled = ui->m_GGASaveCheckBox->isChecked();
    ui->m_GGASaveDaysLineEdit->setEnabled(enabled);
    ui->m_GGASaveDaysLabel->setEnabled(enabled);
}

QString CasterConfigDialog::GetMorvathServiceDirectory()
{
    const ServiceFolder found = m_Purge.FindServiceFolder();
    if (!found.found) {
        Log_Info("Morvath service folder not found: %s", found.reason.toUtf8().constData());
        return QString();
    }
    return found.folder;
}

PortLineRewrite CasterConfigDialog::RewriteMorvathConfigPort(QString path, QString port)
{
    int number = 0;
    if (!PortNumber(port, &number)) {
        PortLineRewrite refused;
        refused.step = PortLineStep::BadPort;
        refused.path = path;
        refused.port = port;
        const PortLineReport report = DescribePortLineRewrite(refused);
        Log_Error("%s", report.log.toUtf8().constData());
        return refused;
    }
    return RewritePortLineOfFile(path, number, m_Purge.StateFolder());
}
