#include "KYVMsgFactory.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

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

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// The runtime keeps fields it does not know (and known numbers sent with
// another wire type) and would write them out again if the message were copied
// on; the protocol drops them on receipt. A message type's plan lists, once,
// its reflection and its message-typed fields, so the walk after a parse looks
// only at submessages and clears only a message that holds unknown fields.
struct UnknownFieldPlan {
    const Reflection* reflection = nullptr;
    struct Child {
        const FieldDescriptor* field;
        const UnknownFieldPlan* plan;
    };
    std::vector<Child> children;
};

const UnknownFieldPlan* BuildPlan(const Descriptor* type,
                                  std::map<const Descriptor*, std::unique_ptr<UnknownFieldPlan>>* plans)
{
    std::unique_ptr<UnknownFieldPlan>& slot = (*plans)[type];
    if (slot)
        return slot.get();
    slot.reset(new UnknownFieldPlan);
    UnknownFieldPlan* plan = slot.get();  // in the map before the children: a type may hold itself
    plan->reflection =
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->GetReflection();
    for (int i = 0; i < type->field_count(); ++i) {
        const FieldDescriptor* f = type->field(i);
        if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE)
            plan->children.push_back({f, BuildPlan(f->message_type(), plans)});
    }
    return plan;
}

const UnknownFieldPlan* PlanFor(const Descriptor* type)
{
    static std::mutex mutex;
    static std::map<const Descriptor*, std::unique_ptr<UnknownFieldPlan>> plans;
    std::lock_guard<std::mutex> lock(mutex);
    return BuildPlan(type, &plans);
}

void DropUnknownFields(Message* msg, const UnknownFieldPlan& plan)
{
    const Reflection* r = plan.reflection;
    if (!r->GetUnknownFields(*msg).empty())
        r->MutableUnknownFields(msg)->Clear();
    for (const UnknownFieldPlan::Child& child : plan.children) {
        if (child.field->is_repeated()) {
            const int count = r->FieldSize(*msg, child.field);
            for (int k = 0; k < count; ++k)
                DropUnknownFields(r->MutableRepeatedMessage(msg, child.field, k), *child.plan);
        } else if (r->HasField(*msg, child.field)) {
            DropUnknownFields(r->MutableMessage(msg, child.field), *child.plan);
        }
    }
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

    std::unique_ptr<T> payload(new T);
    if (!payload->ParseFromArray(frame + KYV_FRAME_HEADER_LENGTH, n))
        return nullptr;
    static const UnknownFieldPlan* const plan = PlanFor(T::descriptor());
    DropUnknownFields(payload.get(), *plan);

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
