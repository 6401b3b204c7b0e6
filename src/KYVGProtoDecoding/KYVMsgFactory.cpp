#include "KYVMsgFactory.h"

#include <cstring>
#include <memory>

#include <google/protobuf/descriptor.h>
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

uint32_t ReadU32(const char* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The runtime keeps fields it does not know (and known numbers sent with
// another wire type) and would write them out again if the message were copied
// on; the protocol drops them on receipt. Walks only the message-typed fields,
// which is much cheaper than the runtime's own DiscardUnknownFields.
void DropUnknownFields(google::protobuf::Message* msg)
{
    using google::protobuf::FieldDescriptor;
    const google::protobuf::Reflection* r = msg->GetReflection();
    if (!r->GetUnknownFields(*msg).empty())
        r->MutableUnknownFields(msg)->Clear();
    const google::protobuf::Descriptor* d = msg->GetDescriptor();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        if (f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE)
            continue;
        if (f->is_repeated()) {
            const int count = r->FieldSize(*msg, f);
            for (int k = 0; k < count; ++k)
                DropUnknownFields(r->MutableRepeatedMessage(msg, f, k));
        } else if (r->HasField(*msg, f)) {
            DropUnknownFields(r->MutableMessage(msg, f));
        }
    }
}

template <class T>
KYV::KYVProtoMsg* CreateMsgOf(const char* frame, int n, int kind, KYVSessionRule rule,
                              KYVAuxCopy aux)
{
    const int32_t session_id = static_cast<int32_t>(ReadU32(frame + 12));
    if (rule == KYV_SESSION_NON_NEGATIVE && session_id < 0)
        return nullptr;
    if (rule == KYV_SESSION_MINUS_ONE && session_id != -1)
        return nullptr;

    std::unique_ptr<T> payload(new T);
    if (!payload->ParseFromArray(frame + KYV_FRAME_HEADER_LENGTH, n))
        return nullptr;
    DropUnknownFields(payload.get());

    KYV::KYVProtoMsg* msg = new KYV::KYVProtoMsg;
    msg->session_id = session_id;
    msg->msg_kind = kind;
    if (aux != KYV_AUX_NONE)
        msg->aux_byte = static_cast<uint8_t>(frame[20]);
    if (aux == KYV_AUX_BYTE_AND_WORD)
        msg->aux_word = ReadU32(frame + 21);
    msg->payload = payload.release();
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
