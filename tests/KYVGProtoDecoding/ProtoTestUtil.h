#pragma once

// Small helpers shared by the protocol tests: hex text to bytes, hand-built
// frames (so a test can break one field at a time), and a decode loop that
// drives ParseFrameCallback the way the decode framework does.

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KYVFrameCodec.h"
#include "KYVProtoMsg.h"

namespace prototest {

inline std::string Hex(const std::string& text)
{
    std::string out;
    int high = -1;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            continue;
        const int v = std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

inline std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out.push_back(' ');
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

inline void PutU32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

// A complete frame around the given payload bytes, with correct CRCs.
inline std::string RawFrame(int kind, int session_id, const std::string& payload,
                            uint8_t aux_byte = 0, uint32_t aux_word = 0)
{
    std::string f(KYV_FRAME_HEADER_LENGTH, '\0');
    BuildFrameHeaderEx(&f[0], kind, session_id, static_cast<uint32_t>(payload.size()), aux_byte,
                       aux_word);
    f += payload;
    f.resize(f.size() + 4);
    PutU32(f, f.size() - 4, Crc32(f.data(), static_cast<int>(f.size() - 4)));
    return f;
}

// Recompute both CRCs after a test edited header fields.
inline void Reseal(std::string& f)
{
    PutU32(f, 25, Crc32(f.data(), 25));
    PutU32(f, f.size() - 4, Crc32(f.data(), static_cast<int>(f.size() - 4)));
}

inline std::string Pack(int kind, int session_id, const google::protobuf::Message& msg)
{
    std::string buffer(KYV_FRAME_MAX_LENGTH, '\0');
    int length = 0;
    if (PackFrame(kind, session_id, &msg, &buffer[0], &length) != 0)
        return std::string();
    buffer.resize(length);
    return buffer;
}

inline std::string PayloadOf(const std::string& frame)
{
    return frame.substr(KYV_FRAME_HEADER_LENGTH, frame.size() - KYV_FRAME_OVERHEAD);
}

using MsgPtr = std::unique_ptr<KYV::KYVProtoMsg>;

// The decode framework's loop over a receive window: parse while bytes are
// consumed, drop them, keep the messages.
inline void Drain(std::string& window, std::vector<MsgPtr>& out)
{
    for (;;) {
        KYV::KYVProtoMsg* msg = nullptr;
        int consumed = 0;
        const bool got = ParseFrameCallback(window.data(), static_cast<int>(window.size()), &msg,
                                            &consumed);
        if (got)
            out.emplace_back(msg);
        if (consumed <= 0)
            return;
        window.erase(0, static_cast<size_t>(consumed));
    }
}

} // namespace prototest
