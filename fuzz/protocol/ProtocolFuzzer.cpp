// libFuzzer target: arbitrary bytes arrive in pieces and go through the
// decode loop (ParseFrameCallback until nothing is consumed), as the decode
// thread runs it. Every decoded message is cloned and packed again, and the
// repacked frame must decode to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/message.h>

#include "KYVFrameCodec.h"
#include "KYVProtoMsg.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "protocol fuzzer: %s\n", what);
        std::abort();
    }
}

void Repack(const KYV::KYVProtoMsg& msg)
{
    std::unique_ptr<KYV::KYVProtoMsg> clone(msg.Clone());
    Check(clone->payload != nullptr, "clone without payload");
    Check(clone->msg_kind == msg.msg_kind && clone->session_id == msg.session_id,
          "clone header differs");

    std::vector<char> frame(clone->payload->ByteSizeLong() + KYV_FRAME_OVERHEAD);
    int length = 0;
    Check(PackFrameEx(clone->msg_kind, clone->session_id, clone->aux_byte, clone->aux_word,
                      clone->payload, frame.data(), static_cast<int>(frame.size()), &length) == 0,
          "repack failed");
    KYV::KYVProtoMsg* again = nullptr;
    int frame_length = 0;
    Check(DecodeFrame(frame.data(), length, &again, &frame_length) == STATUS_OK,
          "repacked frame does not decode");
    std::unique_ptr<KYV::KYVProtoMsg> owned(again);
    Check(frame_length == length, "repacked frame length");
    Check(again->msg_kind == msg.msg_kind && again->session_id == msg.session_id,
          "repacked header differs");
    // Packing clears -0.0, so compare the repacked form with itself once more.
    std::string first(frame.data() + KYV_FRAME_HEADER_LENGTH,
                      frame.data() + length - 4);
    Check(again->payload->SerializeAsString() == first, "payload changed in the round trip");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks how the bytes arrive: whole, or in chunks of 1-255.
    const size_t chunk = data[0] ? data[0] : size;
    ++data;
    --size;

    std::string window;
    size_t at = 0;
    do {
        const size_t take = std::min(chunk, size - at);
        window.append(reinterpret_cast<const char*>(data) + at, take);
        at += take;
        for (;;) {
            KYV::KYVProtoMsg* msg = nullptr;
            int consumed = -1;
            const bool got = ParseFrameCallback(window.data(), static_cast<int>(window.size()),
                                                &msg, &consumed);
            Check(got == (msg != nullptr), "result and message disagree");
            Check(consumed >= 0 && static_cast<size_t>(consumed) <= window.size(),
                  "consumed out of range");
            if (got) {
                std::unique_ptr<KYV::KYVProtoMsg> owned(msg);
                Check(consumed >= KYV_FRAME_OVERHEAD, "message from fewer than 33 bytes");
                Repack(*owned);
            }
            if (consumed == 0)
                break;
            window.erase(0, static_cast<size_t>(consumed));
        }
    } while (at < size);
    return 0;
}
