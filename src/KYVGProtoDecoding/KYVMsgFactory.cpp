#include "KYVMsgFactory.h"

#include <memory>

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
// messages lists those fields below, once, with the generated accessors; every
// message object is looked at once and cleared only when it holds unknown
// fields, so a page costs no reflection walk over its rows. A type missing
// here keeps its submessages' unknown fields: the schema test that sends
// unknown fields at every depth of every kind finds it.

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

void DropUnknownFields(StationInfoMsg::BaseStationInfo& m);
void DropUnknownFields(StationInfoMsg::BaseStationInfoRequest& m);
void DropUnknownFields(StationInfoMsg::BaseStationInfoResponse& m);
void DropUnknownFields(StationInfoMsg::RoverStationInfo& m);
void DropUnknownFields(StationInfoMsg::RoverStationInfoRequest& m);
void DropUnknownFields(StationInfoMsg::RoverStationInfoResponse& m);
void DropUnknownFields(UserOpMsg::UserOpRequest& m);
void DropUnknownFields(UserOpMsg::UserOpResponse& m);
void DropUnknownFields(UserOpMsg::PageOfUserInfoResponse& m);
void DropUnknownFields(ServiceOpMsg::ConfigServiceRequest& m);
void DropUnknownFields(ServiceOpMsg::ConfigServiceResponse& m);
void DropUnknownFields(ServiceOpMsg::WarnConfigRequest& m);
void DropUnknownFields(ServiceOpMsg::WarnConfigResponse& m);
void DropUnknownFields(UpdClientInfoMsg::ClientInfo& m);
void DropUnknownFields(UpdClientInfoMsg::ClientInfoRequest& m);
void DropUnknownFields(UpdClientInfoMsg::ClientInfoResponse& m);
void DropUnknownFields(UpdClientInfoMsg::GetUpdCalculateParaResponse& m);
void DropUnknownFields(UpdClientInfoMsg::SaveUpdCalculateParaRequest& m);
void DropUnknownFields(UpdClientInfoMsg::SaveUpdCalculateParaResponse& m);
void DropUnknownFields(PPPRAInfoMsg::PPPRAStationInfo& m);
void DropUnknownFields(PPPRAInfoMsg::PPPRAStationRequest& m);
void DropUnknownFields(PPPRAInfoMsg::PPPRAStationInfoResponse& m);
void DropUnknownFields(PPPRAInfoMsg::PPPRAUserInfoResponse& m);

// A singular message field (looked at only when set) and a repeated one.
#define KYV_DROP_IN(field)                                                                     \
    if (m.has_##field())                                                                      \
    DropUnknownFields(*m.mutable_##field())
#define KYV_DROP_IN_ROWS(field)                                                                \
    for (auto& row : *m.mutable_##field())                                                    \
    DropUnknownFields(row)

void DropUnknownFields(StationInfoMsg::BaseStationInfo& m)
{
    DropOwn(m);
    KYV_DROP_IN(base_station_blh);
}

void DropUnknownFields(StationInfoMsg::BaseStationInfoRequest& m)
{
    DropOwn(m);
    KYV_DROP_IN_ROWS(base_station_info);
}

void DropUnknownFields(StationInfoMsg::BaseStationInfoResponse& m)
{
    DropOwn(m);
    KYV_DROP_IN_ROWS(base_station_info);
}

void DropUnknownFields(StationInfoMsg::RoverStationInfo& m)
{
    DropOwn(m);
    KYV_DROP_IN(base_station_blh);
    KYV_DROP_IN(rover_station_blh);
    KYV_DROP_IN(gps_time);
}

void DropUnknownFields(StationInfoMsg::RoverStationInfoRequest& m)
{
    DropOwn(m);
    KYV_DROP_IN_ROWS(rover_station_info);
}

void DropUnknownFields(StationInfoMsg::RoverStationInfoResponse& m)
{
    DropOwn(m);
    KYV_DROP_IN_ROWS(rover_station_info);
}

void DropUnknownFields(UserOpMsg::UserOpRequest& m)
{
    DropOwn(m);
    KYV_DROP_IN_ROWS(user_info);
}

void DropUnknownFields(UserOpMsg::UserOpResponse& m)
{
    DropOwn(m);
    KYV_DROP_IN_ROWS(user_info);
}

void DropUnknownFields(UserOpMsg::PageOfUserInfoResponse& m)
{
    DropOwn(m);
    KYV_DROP_IN_ROWS(user_info);
}

void DropUnknownFields(ServiceOpMsg::ConfigServiceRequest& m)
{
    DropOwn(m);
    KYV_DROP_IN(config_info);
}

void DropUnknownFields(ServiceOpMsg::ConfigServiceResponse& m)
{
    DropOwn(m);
    KYV_DROP_IN(config_info);
}

void DropUnknownFields(ServiceOpMsg::WarnConfigRequest& m)
{
    DropOwn(m);
    KYV_DROP_IN(warn_config);
}

void DropUnknownFields(ServiceOpMsg::WarnConfigResponse& m)
{
    DropOwn(m);
    KYV_DROP_IN(warn_config);
}

void DropUnknownFields(UpdClientInfoMsg::ClientInfo& m)
{
    DropOwn(m);
    KYV_DROP_IN(client_blh);
    KYV_DROP_IN(client_vblh);
    KYV_DROP_IN(client_dneu);
}

void DropUnknownFields(UpdClientInfoMsg::ClientInfoRequest& m)
{
    DropOwn(m);
    KYV_DROP_IN_ROWS(client_info);
}

void DropUnknownFields(UpdClientInfoMsg::ClientInfoResponse& m)
{
    DropOwn(m);
    KYV_DROP_IN_ROWS(client_info);
}

void DropUnknownFields(UpdClientInfoMsg::GetUpdCalculateParaResponse& m)
{
    DropOwn(m);
    KYV_DROP_IN(upd_calculate_para);
}

void DropUnknownFields(UpdClientInfoMsg::SaveUpdCalculateParaRequest& m)
{
    DropOwn(m);
    KYV_DROP_IN(upd_calculate_para);
}

void DropUnknownFields(UpdClientInfoMsg::SaveUpdCalculateParaResponse& m)
{
    DropOwn(m);
    KYV_DROP_IN(upd_calculate_para);
}

void DropUnknownFields(PPPRAInfoMsg::PPPRAStationInfo& m)
{
    DropOwn(m);
    KYV_DROP_IN(client_blh);
    KYV_DROP_IN(gps_time);
    KYV_DROP_IN(station_v_xyz);
    KYV_DROP_IN(station_neu);
    KYV_DROP_IN(station_m_xyz);
}

void DropUnknownFields(PPPRAInfoMsg::PPPRAStationRequest& m)
{
    DropOwn(m);
    KYV_DROP_IN_ROWS(client_info);
}

void DropUnknownFields(PPPRAInfoMsg::PPPRAStationInfoResponse& m)
{
    DropOwn(m);
    KYV_DROP_IN_ROWS(client_info);
}

void DropUnknownFields(PPPRAInfoMsg::PPPRAUserInfoResponse& m)
{
    DropOwn(m);
    KYV_DROP_IN_ROWS(user_info);
}

#undef KYV_DROP_IN
#undef KYV_DROP_IN_ROWS

template <class T>
KYV::KYVProtoMsg* CreateMsgOf(const char* frame, int n, int kind, KYVSessionRule rule,
                              KYVAuxCopy aux)
{
    const int32_t session_id = static_cast<int32_t>(ReadFrameU32(frame + 12));
    if (rule == KYV_SESSION_NON_NEGATIVE && session_id < 0)
        return nullptr;
    if (rule == KYV_SESSION_MINUS_ONE && session_id != -1)
        return nullptr;

    std::unique_ptr<T> payload(new T);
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
    msg->payload = payload.release();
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
