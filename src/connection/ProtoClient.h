#pragma once

#include "DecodeFramework.h"
#include "KYVProtoMsg.h"
#include "RRFWClientMgr.h"
#include "SessionTable.h"

namespace google {
namespace protobuf {
class Message;
}
}  // namespace google

// Called on the handle's decode thread. A notice is lent for the call and
// deleted after it. An answer is shared: the table of answers keeps it, and
// work that the callback hands to its own thread may hold it on through
// message->weak_from_this() until that work has run; it counts against the
// table's caps as long as anybody holds it.
typedef void (*ProtoClientCallback)(KYV::KYVProtoMsg* message, void* user);

struct ProtoClientHandle;

// Logins and logouts sent whose answers a handle keeps however full its table
// of answers is; a newer one takes the place of the oldest.
constexpr int PROTO_CLIENT_AWAITED_LOGINS = 8;

// Timings of a handle; the defaults are the shipped ones, tests shorten them.
struct ProtoClientOptions {
    RRFWTimings rrfw;
    SessionTableOptions table;
    int stalledFrameMs = DFW::DFW_STALLED_FRAME_MS;
};

// One server connection: manager thread, decode thread, table of answers.
ProtoClientHandle* ProtoClient_Create();
ProtoClientHandle* ProtoClient_CreateWithOptions(const ProtoClientOptions& options);
// Stops the manager (and its connection thread), then the decode thread,
// then the table, and frees the handle; sets *handle to null.
void ProtoClient_Destroy(ProtoClientHandle** handle);

void ProtoClient_SetResponseCallback(ProtoClientHandle* handle, ProtoClientCallback callback, void* user);
void ProtoClient_SetNotifyCallback(ProtoClientHandle* handle, ProtoClientCallback callback, void* user);
void ProtoClient_CallResponseCallback(ProtoClientHandle* handle, KYV::KYVProtoMsg* argument);
void ProtoClient_CallNotifyCallback(ProtoClientHandle* handle, KYV::KYVProtoMsg* argument);

// A new copy of the newest stored answer with that id (the caller deletes it), or null.
Tavrel::LogRoot* ProtoClient_FindSession(ProtoClientHandle* handle, int sessionId);
// Stores message (taking it) when it is a Tavrel::SessionMsg.
bool ProtoClient_AddSession(ProtoClientHandle* handle, Tavrel::LogRoot* message);

// The manager's data callback (connection thread; no data and length 0: a new
// connection starts; receivedMs: when the bytes reached this host, which the
// messages decoded from them carry) and the framework's dispatch callback
// (decode thread).
void ProtoClient_OnReceive(const char* data, int length, DFW::DecodeFramework* framework, int64_t receivedMs);
void ProtoClient_Dispatch(KYV::KYVProtoMsg* message, ProtoClientHandle* handle);
void ProtoClient_NotifyAndDelete(KYV::KYVProtoMsg* message, ProtoClientHandle* handle);

// The manager's view of the connection (status and error of GetStatusAndError).
void ProtoClient_GetStatus(ProtoClientHandle* handle, int* status, int* error);
RRFWHandle* ProtoClient_GetRRFW(ProtoClientHandle* handle);
DFW::DecodeFramework* ProtoClient_GetFramework(ProtoClientHandle* handle);

// Senders: each returns the new session id, or -1 (null handle, or a frame
// over 2048 bytes). The id is returned whether or not the connection is up.
int ProtoClient_Login(ProtoClientHandle* handle, const char* ip, int port, const char* user, const char* password);
int ProtoClient_Logout(ProtoClientHandle* handle, const char* ip, int port, const char* user, const char* password);
int ProtoClient_QueryBaseStations(ProtoClientHandle* handle, int value);   // kind 3
int ProtoClient_QueryRoverStations(ProtoClientHandle* handle, int value);  // kind 5
int ProtoClient_SendCommonMsg(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 0
int ProtoClient_GetPageOfBaseStation(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 4
int ProtoClient_GetPageOfRoverStation(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 6
int ProtoClient_StopBaseStation(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 7
int ProtoClient_RemoveBaseStation(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 8
int ProtoClient_StopRoverStation(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 9
int ProtoClient_AddToBaseStationBlacklist(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 10
int ProtoClient_RegisterUser(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 11
int ProtoClient_QueryUser(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 12
int ProtoClient_ModifyUserInfo(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 13
int ProtoClient_DeleteUserInfo(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 14
int ProtoClient_QueryPageUser(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 15
int ProtoClient_GetServiceConfig(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 16
int ProtoClient_ConfigService(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 17
int ProtoClient_RestartService(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 18
int ProtoClient_GetServerVersion(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 21
int ProtoClient_GetPageOfUpdClientInfo(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 22
int ProtoClient_ConnectUpdClient(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 23
int ProtoClient_ConnectOneUpdClient(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 24
int ProtoClient_StopUpdClientConnect(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 25
int ProtoClient_DeleteUpdClientInfo(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 26
int ProtoClient_RegisterUpdClientInfo(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 27
int ProtoClient_ModifyUpdClientInfo(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 28
int ProtoClient_GetUpdCalculatePara(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 29
int ProtoClient_SaveUpdCalculatePara(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 30
int ProtoClient_RestartUpdServer(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 31
int ProtoClient_GetPageOfPPPRAStation(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 32
int ProtoClient_GetPageOfPPPRAUserInfo(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 33
int ProtoClient_PPPRAConnectAllStation(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 35
int ProtoClient_PPPRAConnectOneStation(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 36
int ProtoClient_PPPRAStationRequest37(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 37
int ProtoClient_PPPRAStopOneStation(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 38
int ProtoClient_PPPRAAddStationInfo(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 39
int ProtoClient_PPPRAStationRequest40(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 40
int ProtoClient_PPPRADeleteOneStation(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 41
int ProtoClient_GetWarnConfig(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 46
int ProtoClient_WarnConfig(ProtoClientHandle* handle, const google::protobuf::Message* request);  // kind 47
