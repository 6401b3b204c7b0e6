/*
 * Owns one decoded frame's payload, which the destructor frees unless an arena holds it, and which
 * Clone deep-copies.
 */
#include "KYVProtoMsg.h"

#include <google/protobuf/arena.h>
#include <google/protobuf/message.h>

namespace KYV {

KYVProtoMsg::~KYVProtoMsg()
{
    if (!payload_arena)
        delete payload;
}

int KYVProtoMsg::GetClassId() const
{
    return KYV_PROTO_MSG_CLASS_ID;
}

int KYVProtoMsg::GetMsgKind() const
{
    return msg_kind;
}

KYVProtoMsg* KYVProtoMsg::Clone() const
{
    KYVProtoMsg* copy = new KYVProtoMsg;
    copy->msg_kind = msg_kind;
    copy->session_id = session_id;
    copy->aux_byte = aux_byte;
    copy->aux_word = aux_word;
    copy->payload_length = payload_length;
    copy->received_ms = received_ms;
    if (payload) {
        // New() without an arena puts the copy on the heap, so the clone's empty payload_arena
        // makes its destructor delete it.
        copy->payload = payload->New();
        copy->payload->CopyFrom(*payload);
    }
    return copy;
}

} // namespace KYV
