#include "KYVMsgFactory.h"

#include <algorithm>
#include <memory>

#include <google/protobuf/arena.h>
#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>

#include "CommonMsg.pb.h"
#include "KYVFrameCodec.h"
#include "KYVMsgKind.h"
#include "LoginMsg.pb.h"
#include "PPPRAInfoMsg.pb.h"
#include "ServiceOpMsg.pb.h"
#include "StationInfoMsg.pb.h"
#include "UpdClientInfoMsg.pb.h"
#include "UserOpMsg.pb.h"

namespace {

// The runtime keeps fields it does not know (and known numbers sent with
// another wire type) and would write them out again if the message were copied
// on; the protocol drops them on receipt. Each message type that holds
// messages lists those fields below, once, with the generated accessors (inner
// types first); every message object is looked at once and cleared only when
// it holds unknown fields, so a page costs no reflection walk over its rows. A
// type missing here keeps its submessages' unknown fields: the schema test that
// sends unknown fields at every depth of every kind finds it.

template <class M>
void DropOwn(M& m)
{
    static const google::protobuf::Reflection* const reflection = M::GetReflection();
    if (!reflection->GetUnknownFields(m).empty())
        reflection->MutableUnknownFields(&m)->Clear();
}

// A type without message fields.
template <class M>
void DropUnknownFields(M& m)
{
    DropOwn(m);
}

// A type with singular message fields (each looked at only when set), and a
// type with one repeated message field.
#define KYV_PART(field)                                                                        \
    if (m.has_##field())                                                                      \
        DropUnknownFields(*m.mutable_##field());
#define KYV_PARTS_OF(Type, parts)                                                              \
    void DropUnknownFields(Type& m)                                                           \
    {                                                                                         \
        DropOwn(m);                                                                           \
        parts                                                                                 \
    }
#define KYV_ROWS_OF(Type, rows)                                                                \
    void DropUnknownFields(Type& m)                                                           \
    {                                                                                         \
        DropOwn(m);                                                                           \
        for (auto& row : *m.mutable_##rows())                                                 \
            DropUnknownFields(row);                                                           \
    }

KYV_PARTS_OF(StationInfoMsg::BaseStationInfo, KYV_PART(base_station_blh))
KYV_ROWS_OF(StationInfoMsg::BaseStationInfoRequest, base_station_info)
KYV_ROWS_OF(StationInfoMsg::BaseStationInfoResponse, base_station_info)
KYV_PARTS_OF(StationInfoMsg::RoverStationInfo,
             KYV_PART(base_station_blh) KYV_PART(rover_station_blh) KYV_PART(gps_time))
KYV_ROWS_OF(StationInfoMsg::RoverStationInfoRequest, rover_station_info)
KYV_ROWS_OF(StationInfoMsg::RoverStationInfoResponse, rover_station_info)
KYV_ROWS_OF(UserOpMsg::UserOpRequest, user_info)
KYV_ROWS_OF(UserOpMsg::UserOpResponse, user_info)
KYV_ROWS_OF(UserOpMsg::PageOfUserInfoResponse, user_info)
KYV_PARTS_OF(ServiceOpMsg::ConfigServiceRequest, KYV_PART(config_info))
KYV_PARTS_OF(ServiceOpMsg::ConfigServiceResponse, KYV_PART(config_info))
KYV_PARTS_OF(ServiceOpMsg::WarnConfigRequest, KYV_PART(warn_config))
KYV_PARTS_OF(ServiceOpMsg::WarnConfigResponse, KYV_PART(warn_config))
KYV_PARTS_OF(UpdClientInfoMsg::ClientInfo, KYV_PART(client_blh) KYV_PART(client_vblh) KYV_PART(client_dneu))
KYV_ROWS_OF(UpdClientInfoMsg::ClientInfoRequest, client_info)
KYV_ROWS_OF(UpdClientInfoMsg::ClientInfoResponse, client_info)
KYV_PARTS_OF(UpdClientInfoMsg::GetUpdCalculateParaResponse, KYV_PART(upd_calculate_para))
KYV_PARTS_OF(UpdClientInfoMsg::SaveUpdCalculateParaRequest, KYV_PART(upd_calculate_para))
KYV_PARTS_OF(UpdClientInfoMsg::SaveUpdCalculateParaResponse, KYV_PART(upd_calculate_para))
KYV_PARTS_OF(PPPRAInfoMsg::PPPRAStationInfo, KYV_PART(client_blh) KYV_PART(gps_time) KYV_PART(station_v_xyz)
                                                 KYV_PART(station_neu) KYV_PART(station_m_xyz))
KYV_ROWS_OF(PPPRAInfoMsg::PPPRAStationRequest, client_info)
KYV_ROWS_OF(PPPRAInfoMsg::PPPRAStationInfoResponse, client_info)
KYV_ROWS_OF(PPPRAInfoMsg::PPPRAUserInfoResponse, user_info)

#undef KYV_PART
#undef KYV_PARTS_OF
#undef KYV_ROWS_OF

// A decoded payload lives on an arena of its own: a page of rows is a few
// blocks to allocate, and to free on whichever thread drops the answer last,
// instead of hundreds of small pieces. The first block is sized from the
// payload's bytes (the decoded form takes a few times as much); the blocks
// stay below the allocator's threshold for mapping pages of their own.
std::unique_ptr<google::protobuf::Arena> NewPayloadArena(int payloadBytes)
{
    constexpr size_t kFirstBlockMin = 256;
    constexpr size_t kBlockMax = 64 * 1024;
    google::protobuf::ArenaOptions options;
    options.start_block_size = std::min(kBlockMax, std::max(kFirstBlockMin, 4 * static_cast<size_t>(payloadBytes)));
    options.max_block_size = kBlockMax;
    return std::make_unique<google::protobuf::Arena>(options);
}

template <class T>
KYV::KYVProtoMsg* CreateMsgOf(const char* frame, int n, int kind, KYVSessionRule rule,
                              KYVAuxCopy aux)
{
    const int32_t session_id = static_cast<int32_t>(ReadFrameU32(frame + 12));
    if (rule == KYV_SESSION_NON_NEGATIVE && session_id < 0)
        return nullptr;
    if (rule == KYV_SESSION_MINUS_ONE && session_id != -1)
        return nullptr;

    std::unique_ptr<google::protobuf::Arena> arena = NewPayloadArena(n);
    T* payload = google::protobuf::Arena::CreateMessage<T>(arena.get());
    if (!payload->ParseFromArray(frame + KYV_FRAME_HEADER_LENGTH, n))
        return nullptr;
    DropUnknownFields(*payload);

    KYV::KYVProtoMsg* msg = new KYV::KYVProtoMsg;
    msg->session_id = session_id;
    msg->msg_kind = kind;
    if (aux != KYV_AUX_NONE)
        msg->aux_byte = static_cast<uint8_t>(frame[20]);
    if (aux == KYV_AUX_BYTE_AND_WORD)
        msg->aux_word = ReadFrameU32(frame + 21);
    msg->payload = payload;
    msg->payload_arena = std::move(arena);
    msg->payload_length = n;
    return msg;
}

} // namespace

#define KYV_KIND(k, T, rule, aux)                                                            \
    KYV::KYVProtoMsg* CreateMsg_##k(const char* frame, int n)                                 \
    {                                                                                         \
        return CreateMsgOf<T>(frame, n, k, rule, aux);                                        \
    }
#define KYV_KIND_SHARED(k, group, T, rule, aux)
#include "KYVMsgKindList.inc"
#undef KYV_KIND
#undef KYV_KIND_SHARED

KYV::KYVProtoMsg* CreateMsg_35to41(const char* frame, int n, int kind)
{
    if (kind < 35 || kind > 41)
        return nullptr;
    return CreateMsgOf<PPPRAInfoMsg::PPPRAStationRequest>(frame, n, kind,
                                                          KYV_SESSION_NON_NEGATIVE, KYV_AUX_NONE);
}

KYV::KYVProtoMsg* CreateMsg_1036to1042(const char* frame, int n, int kind)
{
    if (kind < 1036 || kind > 1042)
        return nullptr;
    return CreateMsgOf<PPPRAInfoMsg::PPPRAUserInfoResponse>(
        frame, n, kind, KYV_SESSION_NON_NEGATIVE, KYV_AUX_BYTE_ONLY);
}

KYV::KYVProtoMsg* CreateMsgForKind(int kind, const char* frame, int n, bool* known)
{
    *known = true;
    switch (kind) {
#define KYV_KIND(k, T, rule, aux)                                                            \
    case k:                                                                                   \
        return CreateMsg_##k(frame, n);
#define KYV_KIND_SHARED(k, group, T, rule, aux)                                               \
    case k:                                                                                   \
        return CreateMsg_##group(frame, n, k);
#include "KYVMsgKindList.inc"
#undef KYV_KIND
#undef KYV_KIND_SHARED
    default:
        *known = false;
        return nullptr;
    }
}
