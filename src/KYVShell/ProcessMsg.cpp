/*
 * Turns decoded server messages into calls on the KYVShell passed as the user pointer. Four entry
 * points, two per connection, switch on the message kind and call a handler. Each handler holds
 * its connection's lock for its whole run, downcasts the payload, and either emits the data to the
 * shell or writes a translated line to the display. Notices are admitted by the shell's gate
 * before their handler runs, except the heartbeat, which bypasses it. JSON carried in a common
 * response is parsed and routed by its own id through DispatchCommonJsonMsg.
 */
#include "ProcessMsg.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>

#include "CommonMsg.pb.h"
#include "CriticalSectionLock.h"
#include "KYVAckStatus.h"
#include "KYVMsgKind.h"
#include "KYVProtoMsg.h"
#include "KYVShell.h"
#include "LoginMsg.pb.h"
#include "PPPRAInfoMsg.pb.h"
#include "ServiceOpMsg.pb.h"
#include "StationInfoMsg.pb.h"
#include "UpdClientInfoMsg.pb.h"
#include "UserOpMsg.pb.h"

// One lock per connection: its handlers run one at a time, whole.
CriticalSectionLock ProcessMsgLock;
// Separate from ProcessMsgLock, so a slow handler on one connection never blocks the other
// connection's handlers.
CriticalSectionLock PPPRAProcessMsgLock;

namespace {

// Texts follow the translator installed when the message is handled.
QString Tr(const char* text)
{
    // Every source text is looked up in the "QObject" context, so translation files must list them
    // there.
    return QCoreApplication::translate("QObject", text);
}

// Station names and server texts arrive as UTF-8; a name ends at its first zero byte.
QString Utf8(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

template <typename T>
T* PayloadAs(KYV::KYVProtoMsg* message)
{
    // dynamic_cast yields null when the payload is of another type, so each handler's null check
    // ignores a kind paired with an unexpected payload, and a null message as well.
    return message ? dynamic_cast<T*>(message->payload) : nullptr;
}

void Log(KYVShell* shell, const QString& text)
{
    // Every line goes through the shell; no handler writes to the display widget directly.
    shell->EmitAddDisplayWidgetTextEditInfo(text);
}

// ---- Answers on the control-server connection ----

void ProcessUpdateBWListReply(const QJsonObject&)
{
}

void ProcessLoginResponse(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    // The scoped lock is held to the end of the function, including the calls into the shell.
    ScopedLock lock(ProcessMsgLock);
    auto* answer = PayloadAs<LoginMsg::LoginResponse>(message);
    if (!answer)
        return;
    // A failed login answer is left to the watchdog's time-out.
    if (answer->ack_status() == KYV_ACK_OK)
        shell->EmitRemoteLoginResult(LOGIN_RESULT_OK, answer->user_role(), message->received_ms);
}

void ProcessBaseStationInfoResponse(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(ProcessMsgLock);
    // The query kind and the page kind both arrive here, so the receiver gets one payload type for
    // either.
    if (auto* answer = PayloadAs<StationInfoMsg::BaseStationInfoResponse>(message))
        shell->EmitSetBaseStationInfo(HoldPayload(message, answer), message->session_id);
}

void ProcessRoverStationInfoResponse(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(ProcessMsgLock);
    if (auto* answer = PayloadAs<StationInfoMsg::RoverStationInfoResponse>(message))
        shell->EmitSetRoverStationInfo(HoldPayload(message, answer), message->session_id);
}

// Kinds 1007 to 1010: one line, success on 20, failure otherwise.
template <typename T>
void ProcessSuccessOrErrorResponse(KYV::KYVProtoMsg* message, KYVShell* shell, const char* success, const char* error)
{
    ScopedLock lock(ProcessMsgLock);
    auto* answer = PayloadAs<T>(message);
    if (!answer)
        return;
    // The ternary picks the source text before translation, so both texts need an entry.
    Log(shell, Tr(answer->ack_status() == KYV_ACK_OK ? success : error));
}

void ProcessRegisterUserResponse(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(ProcessMsgLock);
    auto* answer = PayloadAs<UserOpMsg::UserOpResponse>(message);
    if (!answer)
        return;
    // Statuses outside these four log nothing and send no hint to the shell.
    switch (answer->ack_status()) {
    case KYV_ACK_OK:
        Log(shell, Tr("注册成功"));
        // The hint follows the log line; only success passes true.
        shell->EmitUserRegisterHintMsg(true);
        break;
    case KYV_ACK_REGISTER_NO_DATABASE:
        Log(shell, Tr("数据库未打开,注册失败"));
        shell->EmitUserRegisterHintMsg(false);
        break;
    case KYV_ACK_REGISTER_NAME_TAKEN:
        Log(shell, Tr("该类型的用户名已经存在，注册失败"));
        shell->EmitUserRegisterHintMsg(false);
        break;
    case KYV_ACK_REGISTER_FAILED:
        Log(shell, Tr("注册失败"));
        shell->EmitUserRegisterHintMsg(false);
        break;
    default:
        break;
    }
}

// The failures shared by the user query (1012) and the user page (1015).
void LogUserQueryFailure(KYVShell* shell, int status)
{
    // Shared so both callers log the same three failures; any other status logs nothing.
    switch (status) {
    case KYV_ACK_QUERY_NO_RECORD:
        Log(shell, Tr("无符合条件的记录"));
        break;
    case KYV_ACK_QUERY_NO_DATABASE:
        Log(shell, Tr("数据库未打开"));
        break;
    case KYV_ACK_QUERY_ERROR:
        Log(shell, Tr("查询错误"));
        break;
    default:
        break;
    }
}

void ProcessQueryUserResponse(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(ProcessMsgLock);
    auto* answer = PayloadAs<UserOpMsg::UserOpResponse>(message);
    if (!answer)
        return;
    // Users are emitted one at a time and then counted: an answer with three users gives three
    // EmitSetUserInfo calls and one line showing 3.
    if (answer->ack_status() == KYV_ACK_OK) {
        for (const UserOpMsg::UserInfo& info : answer->user_info())
            shell->EmitSetUserInfo(info);
        Log(shell, Tr("查找到 %1 条记录").arg(answer->user_info_size()));
    } else {
        LogUserQueryFailure(shell, answer->ack_status());
    }
}

void ProcessModifyUserResponse(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(ProcessMsgLock);
    auto* answer = PayloadAs<UserOpMsg::UserOpResponse>(message);
    if (!answer)
        return;
    switch (answer->ack_status()) {
    case KYV_ACK_OK:
        Log(shell, Tr("修改用户信息时-OK"));
        // Only success also emits EmitUserItemsRefresh; each failure reports false to
        // RefreshUsersAfterModify and refreshes nothing.
        shell->RefreshUsersAfterModify(true);
        shell->EmitUserItemsRefresh();
        break;
    case KYV_ACK_MODIFY_NO_RECORD:
        Log(shell, Tr("修改用户信息时—无符合条件的记录"));
        shell->RefreshUsersAfterModify(false);
        break;
    case KYV_ACK_MODIFY_NO_DATABASE:
        Log(shell, Tr("修改用户信息时-数据库未打开"));
        shell->RefreshUsersAfterModify(false);
        break;
    case KYV_ACK_MODIFY_QUERY_ERROR:
        Log(shell, Tr("修改用户信息时-查询错误"));
        shell->RefreshUsersAfterModify(false);
        break;
    default:
        break;
    }
}

void ProcessDeleteUserResponse(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(ProcessMsgLock);
    auto* answer = PayloadAs<UserOpMsg::UserOpResponse>(message);
    if (!answer)
        return;
    switch (answer->ack_status()) {
    // One answer may delete several users: two ids give two EmitDeleteUserInfoResp calls, each
    // followed by its own refresh, and then one line. Each id is narrowed to int.
    case KYV_ACK_OK:
        for (const UserOpMsg::UserInfo& info : answer->user_info()) {
            shell->EmitDeleteUserInfoResp(static_cast<int>(info.id()));
            shell->EmitUserItemsRefresh();
        }
        Log(shell, Tr("删除用户信息时-OK"));
        break;
    case KYV_ACK_DELETE_NO_DATABASE:
        Log(shell, Tr("删除用户信息时-未打开数据库"));
        break;
    case KYV_ACK_DELETE_QUERY_ERROR:
        Log(shell, Tr("修改用户信息时-查询错误"));
        break;
    default:
        break;
    }
}

void ProcessPageOfUserInfoResponse(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(ProcessMsgLock);
    auto* answer = PayloadAs<UserOpMsg::PageOfUserInfoResponse>(message);
    if (!answer)
        return;
    // The whole page is handed on at once, not user by user as in the query answer.
    if (answer->ack_status() == KYV_ACK_OK) {
        shell->EmitSetPageUserInfo(HoldPayload(message, answer), message->session_id);
        Log(shell, Tr("查找到 %1 条记录").arg(answer->user_info_size()));
    } else {
        LogUserQueryFailure(shell, answer->ack_status());
    }
}

// The settings of the service (1016 read, 1017 save) and of the alarms (1021
// read, 1022 save) answer alike; each kind below says what differs.
struct ServiceSettings
{
    using Answer = ServiceOpMsg::ConfigServiceResponse;
    // A traits struct: the two templates below read the answer type, the two emit calls and the
    // five source texts from it.
    static void EmitSettings(KYVShell* shell, const Answer& answer) { shell->EmitSetConfigService(answer.config_info()); }
    static void EmitHint(KYVShell* shell, const QString& text) { shell->EmitConfigServiceHintMsg(text); }
    static constexpr const char* kReadOk = "获取服务配置信息成功";
    static constexpr const char* kReadFailed = "获取服务配置信息失败";
    static constexpr const char* kSaved = "服务配置信息保存成功";
    static constexpr const char* kNotWritten = "服务配置信息写配置文件失败";
    static constexpr const char* kSaveError = "服务配置信息保存错误";
};

// Has the same members as ServiceSettings, but for the alarm answers.
struct WarnSettings
{
    using Answer = ServiceOpMsg::WarnConfigResponse;
    static void EmitSettings(KYVShell* shell, const Answer& answer) { shell->EmitSetWarningConfig(answer.warn_config()); }
    static void EmitHint(KYVShell* shell, const QString& text) { shell->EmitWarningSetHintMsg(text); }
    static constexpr const char* kReadOk = "获取报警设置信息成功";
    static constexpr const char* kReadFailed = "获取报警设置信息失败";
    static constexpr const char* kSaved = "报警设置信息保存成功";
    static constexpr const char* kNotWritten = "报警设置信息写配置文件失败";
    static constexpr const char* kSaveError = "报警设置信息保存错误";
};

template <typename Settings>
void ProcessGetSettingsResponse(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(ProcessMsgLock);
    auto* answer = PayloadAs<typename Settings::Answer>(message);
    if (!answer)
        return;
    // Settings are passed on only with a success status; any failure logs one line and nothing
    // else.
    if (answer->ack_status() == KYV_ACK_OK) {
        Settings::EmitSettings(shell, *answer);
        Log(shell, Tr(Settings::kReadOk));
    } else {
        Log(shell, Tr(Settings::kReadFailed));
    }
}

template <typename Settings>
void ProcessSaveSettingsResponse(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(ProcessMsgLock);
    auto* answer = PayloadAs<typename Settings::Answer>(message);
    if (!answer)
        return;
    QString text;
    if (answer->ack_status() == KYV_ACK_OK) {
        // On success the settings carried by the save answer are emitted to the shell as well.
        Settings::EmitSettings(shell, *answer);
        text = Tr(Settings::kSaved);
    } else if (answer->ack_status() == KYV_ACK_CONFIG_NOT_WRITTEN) {
        text = Tr(Settings::kNotWritten);
    } else {
        text = Tr(Settings::kSaveError);
    }
    // The same text goes to the log and, as a hint, to the shell.
    Log(shell, text);
    Settings::EmitHint(shell, text);
}

void ProcessServerVersionResponse(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(ProcessMsgLock);
    auto* answer = PayloadAs<ServiceOpMsg::ConfigServiceResponse>(message);
    if (!answer)
        return;
    // Statuses other than success and version failure log nothing.
    if (answer->ack_status() == KYV_ACK_OK) {
        shell->EmitSetCtrlCenterVersion(Utf8(answer->ctrl_center_version()));
        Log(shell, Tr("成功获取KYVServer版本号"));
    } else if (answer->ack_status() == KYV_ACK_VERSION_FAILED) {
        Log(shell, Tr("获取KYVServer版本号失败"));
    }
}

void ProcessUpdClientInfoResponse(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(ProcessMsgLock);
    if (auto* answer = PayloadAs<UpdClientInfoMsg::ClientInfoResponse>(message))
        shell->EmitSetUpdClientInfo(HoldPayload(message, answer), message->session_id);
}

void ProcessGetUpdCalculateParaResponse(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(ProcessMsgLock);
    if (auto* answer = PayloadAs<UpdClientInfoMsg::GetUpdCalculateParaResponse>(message))
        shell->EmitSetUpdCalculateInfo(HoldPayload(message, answer));
}

void ProcessSaveUpdCalculateParaResponse(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(ProcessMsgLock);
    auto* answer = PayloadAs<UpdClientInfoMsg::SaveUpdCalculateParaResponse>(message);
    if (!answer)
        return;
    // Success here is KYV_ACK_UPD_PARA_SAVED, not KYV_ACK_OK; every other status counts as
    // failure.
    const QString text = Tr(answer->ack_status() == KYV_ACK_UPD_PARA_SAVED ? "UPD服务配置成功" : "UPD服务配置失败");
    // The flag carries the translated text, which also goes to the log.
    shell->EmitUpdSaveConfigFlag(text);
    Log(shell, text);
}

void ProcessCommonJsonMsg(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    // The lock stays held through DispatchCommonJsonMsg, so the JSON handlers run under it too.
    ScopedLock lock(ProcessMsgLock);
    auto* body = PayloadAs<CommonMsg::MessageBody>(message);
    if (!body)
        return;
    QJsonParseError error;
    // A body that is not valid JSON is dropped without a log line.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body->msg()), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    // object() of a top-level array is empty, so such a document fails the key check below and is
    // dropped.
    const QJsonObject object = document.object();
    if (!object.contains("MsgId") || !object.contains("MsgData"))
        return;
    // A non-numeric MsgId becomes 0 and a non-object MsgData becomes an empty object; 0 matches no
    // case in the dispatch.
    DispatchCommonJsonMsg(object.value("MsgId").toInt(0), object.value("MsgData").toObject(), shell);
}

// ---- Notices on the control-server connection ----

void ProcessStationAutoOfflineNotify(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(ProcessMsgLock);
    auto* notice = PayloadAs<StationInfoMsg::BaseStationInfoResponse>(message);
    // A notice without a station says nothing: ignored.
    if (!notice || notice->base_station_info_size() == 0)
        return;
    // Only the first station's access point is read, and it appears only in the log line; both
    // tables are cleared whichever station it names.
    const QString accessPoint = Utf8(notice->base_station_info(0).access_point());
    shell->EmitClearDisplayWidgetBaseTableView();
    shell->EmitClearDisplayWidgetRoverTableView();
    Log(shell, Tr("基站 ") + accessPoint + Tr(" 自动下线"));
}

void ProcessBaseStationOnOffNotify(KYV::KYVProtoMsg* message, KYVShell* shell, bool online)
{
    ScopedLock lock(ProcessMsgLock);
    auto* notice = PayloadAs<StationInfoMsg::BaseStationInfoResponse>(message);
    if (!notice || notice->base_station_info_size() == 0)
        return;
    const QString accessPoint = Utf8(notice->base_station_info(0).access_point());
    Log(shell, Tr("基站 ") + accessPoint + Tr(online ? " 上线" : " 下线"));
    // A second argument of 0 marks a base station; the third is 0 for online and 1 for offline. A
    // base going offline sends (access point, 0, 1).
    shell->EmitDeviceLoginLogout(accessPoint, 0, online ? 0 : 1);
}

void ProcessRoverStationOnOffNotify(KYV::KYVProtoMsg* message, KYVShell* shell, bool online)
{
    ScopedLock lock(ProcessMsgLock);
    auto* notice = PayloadAs<StationInfoMsg::RoverStationInfoResponse>(message);
    if (!notice || notice->rover_station_info_size() == 0)
        return;
    const StationInfoMsg::RoverStationInfo& rover = notice->rover_station_info(0);
    // A rover is reported by its name, with type 1; its access point appears only in the log line.
    const QString name = Utf8(rover.rover_station_name());
    Log(shell, Tr("移动站 ") + name + Tr(online ? " 上线" : " 下线") + Tr(",挂载点为 ") + Utf8(rover.access_point()));
    shell->EmitDeviceLoginLogout(name, 1, online ? 0 : 1);
}

void ProcessUpdLogInfoNotify(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(ProcessMsgLock);
    if (auto* notice = PayloadAs<UpdClientInfoMsg::UpdLogInfoNotify>(message))
        shell->EmitAddDisplayWidgetUpdTextEditInfo(Utf8(notice->log_info()));
}

// A service status notice of status 1 is the server's heartbeat. It counts
// from when its bytes reached this host, and queues nothing for the GUI
// thread: neither a busy window nor a process stopped with the heartbeat
// waiting in the socket may make an old heartbeat look new, and none is lost
// to the notice queue's bound.
void ProcessServiceStatusNotify(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    // Taking the connection lock orders the heartbeat with the other handlers of this connection.
    ScopedLock lock(ProcessMsgLock);
    auto* notice = PayloadAs<ServiceOpMsg::ServiceStatusMsg>(message);
    // Any other status, or a payload of another type, is ignored.
    if (notice && notice->status() == 1)
        shell->HeartbeatReceived(message->received_ms);
}

// ---- Answers on the PPP-RA connection ----

void ProcessPPPRAStationInfoResponse(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(PPPRAProcessMsgLock);
    if (auto* answer = PayloadAs<PPPRAInfoMsg::PPPRAStationInfoResponse>(message))
        shell->EmitSetPPPRAStationInfo(HoldPayload(message, answer), message->session_id);
}

void ProcessPPPRAUserInfoResponse(KYV::KYVProtoMsg* message, KYVShell* shell)
{
    ScopedLock lock(PPPRAProcessMsgLock);
    if (auto* answer = PayloadAs<PPPRAInfoMsg::PPPRAUserInfoResponse>(message))
        shell->EmitSetPPPRAUserInfo(HoldPayload(message, answer), message->session_id);
}

} // namespace

// Defined outside the anonymous namespace, unlike the handlers, so it is visible beyond this file;
// ids other than the two below are ignored.
void DispatchCommonJsonMsg(int msgId, QJsonObject msgData, KYVShell* shell)
{
    // The JSON message ids of the list dialog's requests, not message kinds.
    switch (msgId) {
    case 1000:
        // The dialog's list models belong to the GUI thread.
        shell->SetBlackWhiteListQueued(msgData);
        break;
    case 1001:
        ProcessUpdateBWListReply(msgData);
        break;
    default:
        break;
    }
}

// A null message or shell returns at once, and kinds without a case are ignored.
void ProcessResponseMsg(KYV::KYVProtoMsg* message, void* user)
{
    auto* shell = static_cast<KYVShell*>(user);
    if (!message || !shell)
        return;
    switch (message->GetMsgKind()) {
    // The common response carries JSON, which is routed by its own MsgId rather than by the kind.
    case KYV_MSG_COMMON_RESPONSE: ProcessCommonJsonMsg(message, shell); break;
    case KYV_MSG_LOGIN_RESPONSE: ProcessLoginResponse(message, shell); break;
    case KYV_MSG_QUERY_BASE_STATION_RESPONSE:
    case KYV_MSG_PAGE_OF_BASE_STATION_RESPONSE: ProcessBaseStationInfoResponse(message, shell); break;
    case KYV_MSG_QUERY_ROVER_STATION_RESPONSE:
    case KYV_MSG_PAGE_OF_ROVER_STATION_RESPONSE: ProcessRoverStationInfoResponse(message, shell); break;
    // The template argument is the payload type each kind carries; a payload of another type makes
    // the handler return silently.
    case KYV_MSG_STOP_BASE_STATION_RESPONSE:
        ProcessSuccessOrErrorResponse<StationInfoMsg::BaseStationInfoResponse>(message, shell, "停止基站成功",
                                                                               "停止基站出错");
        break;
    case KYV_MSG_REMOVE_BASE_STATION_RESPONSE:
        ProcessSuccessOrErrorResponse<StationInfoMsg::BaseStationInfoResponse>(message, shell, "删除基站成功",
                                                                               "删除基站出错");
        break;
    case KYV_MSG_STOP_ROVER_STATION_RESPONSE:
        ProcessSuccessOrErrorResponse<StationInfoMsg::RoverStationInfoResponse>(message, shell, "停止移动站成功",
                                                                                "停止移动站出错");
        break;
    case KYV_MSG_ADD_TO_BASE_STATION_BLACKLIST_RESPONSE:
        ProcessSuccessOrErrorResponse<StationInfoMsg::BaseStationInfoResponse>(message, shell, "添加基站到黑名单成功",
                                                                               "添加基站到黑名单失败");
        break;
    case KYV_MSG_REGISTER_USER_RESPONSE: ProcessRegisterUserResponse(message, shell); break;
    case KYV_MSG_QUERY_USER_RESPONSE: ProcessQueryUserResponse(message, shell); break;
    case KYV_MSG_MODIFY_USER_RESPONSE: ProcessModifyUserResponse(message, shell); break;
    case KYV_MSG_DELETE_USER_RESPONSE: ProcessDeleteUserResponse(message, shell); break;
    case KYV_MSG_PAGE_OF_USER_RESPONSE: ProcessPageOfUserInfoResponse(message, shell); break;
    case KYV_MSG_GET_SERVICE_CONFIG_RESPONSE: ProcessGetSettingsResponse<ServiceSettings>(message, shell); break;
    case KYV_MSG_CONFIG_SERVICE_RESPONSE: ProcessSaveSettingsResponse<ServiceSettings>(message, shell); break;
    case KYV_MSG_GET_SERVER_VERSION_RESPONSE: ProcessServerVersionResponse(message, shell); break;
    case KYV_MSG_GET_WARN_CONFIG_RESPONSE: ProcessGetSettingsResponse<WarnSettings>(message, shell); break;
    case KYV_MSG_WARN_CONFIG_RESPONSE: ProcessSaveSettingsResponse<WarnSettings>(message, shell); break;
    case KYV_MSG_PAGE_OF_UPD_CLIENT_RESPONSE: ProcessUpdClientInfoResponse(message, shell); break;
    case KYV_MSG_GET_UPD_CALCULATE_PARA_RESPONSE: ProcessGetUpdCalculateParaResponse(message, shell); break;
    case KYV_MSG_SAVE_UPD_CALCULATE_PARA_RESPONSE: ProcessSaveUpdCalculateParaResponse(message, shell); break;
    default: break;
    }
}

// Unlike responses, notices are first picked, then admitted, then handled, so every admitted kind
// shares one gate call.
void ProcessNotifyMsg(KYV::KYVProtoMsg* message, void* user)
{
    auto* shell = static_cast<KYVShell*>(user);
    if (!message || !shell)
        return;
    using Handler = void (*)(KYV::KYVProtoMsg*, KYVShell*);
    // Captureless lambdas convert to this plain function pointer, which lets the online and
    // offline cases bind their flag.
    Handler handler = nullptr;
    const int kind = message->GetMsgKind();
    switch (kind) {
    case KYV_MSG_BASE_STATION_AUTO_OFFLINE_NOTIFY: handler = ProcessStationAutoOfflineNotify; break;
    case KYV_MSG_BASE_STATION_ONLINE_NOTIFY:
        handler = [](KYV::KYVProtoMsg* m, KYVShell* s) { ProcessBaseStationOnOffNotify(m, s, true); };
        break;
    case KYV_MSG_BASE_STATION_OFFLINE_NOTIFY:
        handler = [](KYV::KYVProtoMsg* m, KYVShell* s) { ProcessBaseStationOnOffNotify(m, s, false); };
        break;
    case KYV_MSG_ROVER_STATION_ONLINE_NOTIFY:
        handler = [](KYV::KYVProtoMsg* m, KYVShell* s) { ProcessRoverStationOnOffNotify(m, s, true); };
        break;
    case KYV_MSG_ROVER_STATION_OFFLINE_NOTIFY:
        handler = [](KYV::KYVProtoMsg* m, KYVShell* s) { ProcessRoverStationOnOffNotify(m, s, false); };
        break;
    case KYV_MSG_UPD_LOG_INFO_NOTIFY: handler = ProcessUpdLogInfoNotify; break;
    case KYV_MSG_SERVICE_STATUS_NOTIFY:
        // Before the gate: it queues nothing.
        ProcessServiceStatusNotify(message, shell);
        return;
    default: return;
    }
    // A window that does not run its queue must not let a flood of notices
    // fill the memory. The automatic offline, which empties the tables, has
    // room beyond the others' bound, up to a second bound of its own.
    if (!shell->AdmitNotice(kind == KYV_MSG_BASE_STATION_AUTO_OFFLINE_NOTIFY))
        return;
    // A refused notice has already returned above: no handler runs, so there is no log line and no
    // emission.
    handler(message, shell);
    // Called only for admitted notices, after their handler has run.
    shell->NoticeQueued();
}

void ProcessPPPRAResponseMsg(KYV::KYVProtoMsg* message, void* user)
{
    auto* shell = static_cast<KYVShell*>(user);
    if (!message || !shell)
        return;
    // Only these two kinds are handled; all others are ignored.
    switch (message->GetMsgKind()) {
    case KYV_MSG_PAGE_OF_PPPRA_STATION_RESPONSE: ProcessPPPRAStationInfoResponse(message, shell); break;
    case KYV_MSG_PAGE_OF_PPPRA_USER_RESPONSE: ProcessPPPRAUserInfoResponse(message, shell); break;
    default: break;
    }
}

void ProcessPPPRANotifyMsg(KYV::KYVProtoMsg*, void*)
{
    // Every PPP-RA notice is ignored.
}
