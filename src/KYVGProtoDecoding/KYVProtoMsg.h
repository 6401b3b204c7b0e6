#pragma once

#include "SessionMsg.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace google {
namespace protobuf {
class Arena;
class Message;
}
} // namespace google

#define KYV_PROTO_MSG_CLASS_ID 22000

// received_ms of a message that did not come off a connection.
constexpr int64_t KYV_RECEIVED_UNKNOWN = std::numeric_limits<int64_t>::min();

namespace KYV {

// One decoded frame: header fields plus the protobuf payload, which it owns.
// The payload's dynamic type is the one the kind table gives for msg_kind.
class KYVProtoMsg : public Tavrel::SessionMsg {
public:
    KYVProtoMsg() = default;
    ~KYVProtoMsg() override;
    KYVProtoMsg(const KYVProtoMsg&) = delete;
    KYVProtoMsg& operator=(const KYVProtoMsg&) = delete;

    int GetClassId() const override;
    int GetMsgKind() const override;
    // Deep copy: the clone owns a payload of the same type. Needs a payload.
    KYVProtoMsg* Clone() const override;

    int32_t msg_kind = -1;
    // Owned: deleted with the message, or, when the payload was made on
    // payload_arena, freed with the arena.
    google::protobuf::Message* payload = nullptr;
    std::unique_ptr<google::protobuf::Arena> payload_arena;
    // Bytes of the payload in the frame; what the decoded form may hold is
    // estimated from it without walking the message.
    int32_t payload_length = 0;
    // When the frame's last byte reached this host (MonotonicMs), as the
    // connection read it; KYV_RECEIVED_UNKNOWN when it came from elsewhere.
    int64_t received_ms = KYV_RECEIVED_UNKNOWN;
};

} // namespace KYV
