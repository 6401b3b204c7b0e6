#pragma once

// Decoded answers as the decode thread hands them to the dispatcher, for tests
// that dispatch answers without a server.

#include <memory>
#include <utility>

#include <google/protobuf/message.h>

#include "KYVProtoMsg.h"

namespace OrvaneTest {

// A message of the given kind and session id that owns payload; the caller
// owns the message (the dispatcher takes it).
inline KYV::KYVProtoMsg* MakeAnswer(int kind, int sessionId, std::unique_ptr<google::protobuf::Message> payload)
{
    auto* message = new KYV::KYVProtoMsg();
    message->msg_kind = kind;
    message->session_id = sessionId;
    message->payload_length = static_cast<int32_t>(payload->ByteSizeLong());
    message->payload = payload.release();
    return message;
}

}  // namespace OrvaneTest
