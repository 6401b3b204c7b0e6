#include "ProtoClient.h"

#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "CriticalSectionLock.h"
#include "KYVFrameCodec.h"
#include "KYVMsgKind.h"
#include "StationInfoMsg.pb.h"

struct ProtoClientHandle {
    DFW::DecodeFramework* framework;
    RRFWHandle* rrfw;
    ProtoClientCallback response;
    ProtoClientCallback notify;
    void* user;
    // The decode thread reads the callbacks while the window may set them.
    CriticalSectionLock callbackLock;
    // The logins and logouts sent whose answer has not come yet, newest
    // replacing oldest: only their answers pass a full table.
    struct Awaited {
        bool waiting;
        int sessionId;
    } awaited[PROTO_CLIENT_AWAITED_LOGINS];
    int nextAwaited;
    CriticalSectionLock awaitedLock;
};

namespace {

void OnReceiveThunk(const char* data, int length, int64_t receivedMs, void* user) {
    ProtoClient_OnReceive(data, length, static_cast<DFW::DecodeFramework*>(user), receivedMs);
}

void TakeCallback(ProtoClientHandle* handle, bool response, ProtoClientCallback* callback, void** user) {
    ScopedLock lock(handle->callbackLock);
    *callback = response ? handle->response : handle->notify;
    *user = handle->user;
}

// Allocator overhead of one heap block, and what a set text field costs
// before its contents: the runtime keeps each in a string object of its own.
const size_t kHeapBlockBytes = 16;
const size_t kTextObjectBytes = sizeof(std::string) + kHeapBlockBytes;

// What one object of a message type holds when every singular field is set:
// its own size, a heap block for each text (the runtime allocates one per set
// text, however short) and each submessage's full size. Reads descriptors and
// empty prototypes only, never a received message.
size_t ComputeFullObjectBytes(const google::protobuf::Descriptor* type, int depth) {
    using google::protobuf::FieldDescriptor;
    const google::protobuf::Message* prototype =
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(type);
    size_t bytes = (prototype ? prototype->SpaceUsedLong() : 0) + kHeapBlockBytes;
    if (depth >= 8) return bytes;  // the schemas nest two deep; recursion stops anyway
    for (int i = 0; i < type->field_count(); ++i) {
        const FieldDescriptor* f = type->field(i);
        if (f->is_repeated()) continue;
        if (f->cpp_type() == FieldDescriptor::CPPTYPE_STRING) bytes += kTextObjectBytes;
        if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) bytes += ComputeFullObjectBytes(f->message_type(), depth + 1);
    }
    return bytes;
}

// The same, computed once per type: descriptors live as long as the process.
// The cache is never destroyed: a process that ends through exit() runs its
// exit handlers while the decode thread may still be dispatching.
size_t FullObjectBytes(const google::protobuf::Descriptor* type) {
    static CriticalSectionLock& knownLock = *new CriticalSectionLock();
    static auto& known = *new std::unordered_map<const google::protobuf::Descriptor*, size_t>();
    ScopedLock lock(knownLock);
    auto found = known.find(type);
    if (found != known.end()) return found->second;
    const size_t bytes = ComputeFullObjectBytes(type, 0);
    known.emplace(type, bytes);
    return bytes;
}

// An upper estimate of the memory a decoded answer holds, from its payload
// length and the row counts of its top-level repeated fields, without walking
// the rows: each row costs a full object (or a text object) and a slot in its
// field's array; each wire byte becomes at most a few bytes of text contents
// or packed numbers.
size_t AnswerBytesBound(const KYV::KYVProtoMsg& message) {
    using google::protobuf::FieldDescriptor;
    const size_t kBytesPerWireByte = 8;  // a one-byte packed number becomes 4, doubled by growth
    const size_t kRowSlot = 2 * sizeof(void*);
    size_t bytes = sizeof(KYV::KYVProtoMsg) + kHeapBlockBytes +
                   kBytesPerWireByte * static_cast<size_t>(message.payload_length > 0 ? message.payload_length : 0);
    if (!message.payload) return bytes;
    const google::protobuf::Descriptor* type = message.payload->GetDescriptor();
    const google::protobuf::Reflection* reflection = message.payload->GetReflection();
    bytes += FullObjectBytes(type);
    for (int i = 0; i < type->field_count(); ++i) {
        const FieldDescriptor* f = type->field(i);
        if (!f->is_repeated()) continue;
        size_t row;
        if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE)
            row = FullObjectBytes(f->message_type());
        else if (f->cpp_type() == FieldDescriptor::CPPTYPE_STRING)
            row = kTextObjectBytes;
        else
            continue;  // packed numbers: within the wire bytes' share
        bytes += static_cast<size_t>(reflection->FieldSize(*message.payload, f)) * (row + kRowSlot);
    }
    return bytes;
}

void AwaitAnswer(ProtoClientHandle* handle, int sessionId) {
    ScopedLock lock(handle->awaitedLock);
    handle->awaited[handle->nextAwaited] = {true, sessionId};
    handle->nextAwaited = (handle->nextAwaited + 1) % PROTO_CLIENT_AWAITED_LOGINS;
}

// True once for the answer to a login or logout sent; a second answer with the
// same id, or one nobody asked for, is an answer like any other.
bool TakeAwaitedAnswer(ProtoClientHandle* handle, int sessionId) {
    if (!handle) return false;
    ScopedLock lock(handle->awaitedLock);
    for (auto& awaited : handle->awaited) {
        if (awaited.waiting && awaited.sessionId == sessionId) {
            awaited.waiting = false;
            return true;
        }
    }
    return false;
}

// Packs with a fresh session id and queues the frame; the id, or -1.
int SendFrame(ProtoClientHandle* handle, int kind, const google::protobuf::Message* request) {
    if (!handle) return -1;
    char buffer[KYV_FRAME_MAX_LENGTH];
    std::memset(buffer, 0, sizeof(buffer));
    int length = 0;
    int id = RRFW_NextSessionId();
    if (PackFrame(kind, id, request, buffer, &length) < 0) return -1;
    if (handle->rrfw) RRFW_Send(handle->rrfw, buffer, length);
    return id;
}

}  // namespace

ProtoClientHandle* ProtoClient_CreateWithOptions(const ProtoClientOptions& options) {
    ProtoClientHandle* handle = new (std::nothrow) ProtoClientHandle();
    if (!handle) return nullptr;  // value-initialised: every pointer null
    handle->framework = DFW::DecodeFramework_Create();
    if (handle->framework) {
        handle->framework->Init(handle);
        handle->framework->SetStalledFrameMs(options.stalledFrameMs);
    }
    handle->rrfw = RRFW_CreateClientMgrWith(options.rrfw, options.table);
    if (handle->framework && handle->rrfw) RRFW_SetDataCallback(handle->rrfw, &OnReceiveThunk, handle->framework);
    return handle;
}

ProtoClientHandle* ProtoClient_Create() { return ProtoClient_CreateWithOptions(ProtoClientOptions()); }

void ProtoClient_Destroy(ProtoClientHandle** handle) {
    if (!handle || !*handle) return;
    ProtoClientHandle* h = *handle;
    // Manager first: after it no bytes arrive. Then the decode thread, so no
    // dispatch can store into the table. Then the table.
    RRFW_StopClientMgr(h->rrfw);
    DFW::DecodeFramework_Destroy(&h->framework);
    RRFW_DestroyClientMgr(&h->rrfw);
    delete h;
    *handle = nullptr;
}

void ProtoClient_SetResponseCallback(ProtoClientHandle* handle, ProtoClientCallback callback, void* user) {
    if (!handle) return;
    ScopedLock lock(handle->callbackLock);
    handle->response = callback;
    handle->user = user;
}

void ProtoClient_SetNotifyCallback(ProtoClientHandle* handle, ProtoClientCallback callback, void* user) {
    if (!handle) return;
    ScopedLock lock(handle->callbackLock);
    handle->notify = callback;
    handle->user = user;
}

void ProtoClient_CallResponseCallback(ProtoClientHandle* handle, KYV::KYVProtoMsg* argument) {
    if (!handle) return;
    ProtoClientCallback callback;
    void* user;
    TakeCallback(handle, true, &callback, &user);
    if (callback) callback(argument, user);
}

void ProtoClient_CallNotifyCallback(ProtoClientHandle* handle, KYV::KYVProtoMsg* argument) {
    if (!handle) return;
    ProtoClientCallback callback;
    void* user;
    TakeCallback(handle, false, &callback, &user);
    if (callback) callback(argument, user);
}

Tavrel::LogRoot* ProtoClient_FindSession(ProtoClientHandle* handle, int sessionId) {
    if (!handle || !handle->rrfw) return nullptr;
    return RRFW_FindSession(handle->rrfw, sessionId);
}

bool ProtoClient_AddSession(ProtoClientHandle* handle, Tavrel::LogRoot* message) {
    if (!handle || !handle->rrfw) return false;
    return RRFW_AddSession(handle->rrfw, message);
}

void ProtoClient_OnReceive(const char* data, int length, DFW::DecodeFramework* framework, int64_t receivedMs) {
    if (!framework) return;
    if (!data && length == 0) {
        framework->BeginConnection();  // a new connection starts
        return;
    }
    if (length <= 0) return;
    framework->PushData(data, length, receivedMs);
}

void ProtoClient_NotifyAndDelete(KYV::KYVProtoMsg* message, ProtoClientHandle* handle) {
    ProtoClient_CallNotifyCallback(handle, message);
    delete message;
}

void ProtoClient_Dispatch(KYV::KYVProtoMsg* message, ProtoClientHandle* handle) {
    if (!message) return;
    int kind = message->GetMsgKind();
    if (kind < KYV_MSG_ANSWER_FIRST) {
        delete message;  // a request kind sent back: nobody waits for it
        return;
    }
    if (kind < KYV_MSG_NOTICE_FIRST) {
        // Room first: the callback hands out pointers into the answer, which
        // must then be counted against the caps. The answer to a login or
        // logout sent is always kept, so a flood of pages cannot turn a good
        // login into a time-out; unasked ones count like any answer. Owned
        // from before the callback: the deliveries it queues share the answer
        // with the table and keep it past a sweep.
        SessionTable* table = handle && handle->rrfw ? handle->rrfw->table : nullptr;
        const bool awaited = kind == KYV_MSG_LOGIN_RESPONSE && TakeAwaitedAnswer(handle, message->session_id);
        SessionEntry* room = SessionTable::Reserve(table, AnswerBytesBound(*message), awaited);
        if (!room) {
            delete message;
            return;
        }
        SessionTable::Adopt(table, room, message);
        ProtoClient_CallResponseCallback(handle, message);
        SessionTable::Commit(table, room, message);
        return;
    }
    ProtoClient_NotifyAndDelete(message, handle);
}

void ProtoClient_GetStatus(ProtoClientHandle* handle, int* status, int* error) {
    if (status) *status = 0;
    if (error) *error = 0;
    if (!handle || !handle->rrfw || !handle->rrfw->manager) return;
    handle->rrfw->manager->GetStatusAndError(status, error);
}

RRFWHandle* ProtoClient_GetRRFW(ProtoClientHandle* handle) { return handle ? handle->rrfw : nullptr; }

DFW::DecodeFramework* ProtoClient_GetFramework(ProtoClientHandle* handle) {
    return handle ? handle->framework : nullptr;
}

int ProtoClient_Login(ProtoClientHandle* handle, const char* ip, int port, const char* user, const char* password) {
    if (!handle) return -1;
    char buffer[KYV_FRAME_MAX_LENGTH];
    std::memset(buffer, 0, sizeof(buffer));
    int length = 0;
    int id = RRFW_NextSessionId();
    if (PackLoginRequest(id, ip, port, user, password, buffer, &length) < 0) return -1;
    AwaitAnswer(handle, id);  // before the frame is queued: the answer may come at once
    if (handle->rrfw) RRFW_Login(handle->rrfw, ip, port, buffer, length);
    std::memset(buffer, 0, sizeof(buffer));  // it holds the password
    return id;
}

int ProtoClient_Logout(ProtoClientHandle* handle, const char* ip, int port, const char* user, const char* password) {
    if (!handle) return -1;
    char buffer[KYV_FRAME_MAX_LENGTH];
    std::memset(buffer, 0, sizeof(buffer));
    int length = 0;
    int id = RRFW_NextSessionId();
    if (PackLogoutRequest(id, ip, port, user, password, buffer, &length) < 0) return -1;
    AwaitAnswer(handle, id);
    if (handle->rrfw) RRFW_Send(handle->rrfw, buffer, length);
    std::memset(buffer, 0, sizeof(buffer));
    return id;
}

int ProtoClient_QueryBaseStations(ProtoClientHandle* handle, int value) {
    StationInfoMsg::BaseStationInfoRequest request;
    request.set_reserve_status(value);
    return SendFrame(handle, KYV_MSG_QUERY_BASE_STATION_REQUEST, &request);
}

int ProtoClient_QueryRoverStations(ProtoClientHandle* handle, int value) {
    StationInfoMsg::RoverStationInfoRequest request;
    request.set_reserve_status(value);
    return SendFrame(handle, KYV_MSG_QUERY_ROVER_STATION_REQUEST, &request);
}

int ProtoClient_SendCommonMsg(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_COMMON_REQUEST, request);
}

int ProtoClient_GetPageOfBaseStation(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_PAGE_OF_BASE_STATION_REQUEST, request);
}

int ProtoClient_GetPageOfRoverStation(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_PAGE_OF_ROVER_STATION_REQUEST, request);
}

int ProtoClient_StopBaseStation(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_STOP_BASE_STATION_REQUEST, request);
}

int ProtoClient_RemoveBaseStation(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_REMOVE_BASE_STATION_REQUEST, request);
}

int ProtoClient_StopRoverStation(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_STOP_ROVER_STATION_REQUEST, request);
}

int ProtoClient_AddToBaseStationBlacklist(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_ADD_TO_BASE_STATION_BLACKLIST_REQUEST, request);
}

int ProtoClient_RegisterUser(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_REGISTER_USER_REQUEST, request);
}

int ProtoClient_QueryUser(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_QUERY_USER_REQUEST, request);
}

int ProtoClient_ModifyUserInfo(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_MODIFY_USER_REQUEST, request);
}

int ProtoClient_DeleteUserInfo(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_DELETE_USER_REQUEST, request);
}

int ProtoClient_QueryPageUser(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_PAGE_OF_USER_REQUEST, request);
}

int ProtoClient_GetServiceConfig(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_GET_SERVICE_CONFIG_REQUEST, request);
}

int ProtoClient_ConfigService(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_CONFIG_SERVICE_REQUEST, request);
}

int ProtoClient_RestartService(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_RESTART_SERVICE_REQUEST, request);
}

int ProtoClient_GetServerVersion(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_GET_SERVER_VERSION_REQUEST, request);
}

int ProtoClient_GetPageOfUpdClientInfo(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_PAGE_OF_UPD_CLIENT_REQUEST, request);
}

int ProtoClient_ConnectUpdClient(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_CONNECT_UPD_CLIENT_REQUEST, request);
}

int ProtoClient_ConnectOneUpdClient(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_CONNECT_ONE_UPD_CLIENT_REQUEST, request);
}

int ProtoClient_StopUpdClientConnect(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_STOP_UPD_CLIENT_CONNECT_REQUEST, request);
}

int ProtoClient_DeleteUpdClientInfo(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_DELETE_UPD_CLIENT_REQUEST, request);
}

int ProtoClient_RegisterUpdClientInfo(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_REGISTER_UPD_CLIENT_REQUEST, request);
}

int ProtoClient_ModifyUpdClientInfo(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_MODIFY_UPD_CLIENT_REQUEST, request);
}

int ProtoClient_GetUpdCalculatePara(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_GET_UPD_CALCULATE_PARA_REQUEST, request);
}

int ProtoClient_SaveUpdCalculatePara(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_SAVE_UPD_CALCULATE_PARA_REQUEST, request);
}

int ProtoClient_RestartUpdServer(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_RESTART_UPD_SERVER_REQUEST, request);
}

int ProtoClient_GetPageOfPPPRAStation(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_PAGE_OF_PPPRA_STATION_REQUEST, request);
}

int ProtoClient_GetPageOfPPPRAUserInfo(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_PAGE_OF_PPPRA_USER_REQUEST, request);
}

int ProtoClient_PPPRAConnectAllStation(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_PPPRA_CONNECT_ALL_STATION_REQUEST, request);
}

int ProtoClient_PPPRAConnectOneStation(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_PPPRA_CONNECT_ONE_STATION_REQUEST, request);
}

int ProtoClient_PPPRAStationRequest37(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_PPPRA_STATION_37_REQUEST, request);
}

int ProtoClient_PPPRAStopOneStation(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_PPPRA_STOP_ONE_STATION_REQUEST, request);
}

int ProtoClient_PPPRAAddStationInfo(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_PPPRA_ADD_STATION_REQUEST, request);
}

int ProtoClient_PPPRAStationRequest40(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_PPPRA_STATION_40_REQUEST, request);
}

int ProtoClient_PPPRADeleteOneStation(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_PPPRA_DELETE_ONE_STATION_REQUEST, request);
}

int ProtoClient_GetWarnConfig(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_GET_WARN_CONFIG_REQUEST, request);
}

int ProtoClient_WarnConfig(ProtoClientHandle* handle, const google::protobuf::Message* request) {
    return SendFrame(handle, KYV_MSG_WARN_CONFIG_REQUEST, request);
}
