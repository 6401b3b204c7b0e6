/*
 * Builds and reads the frames this protocol exchanges: a fixed header (sync bytes, header length,
 * payload length, session id, message kind, two auxiliary fields and its own CRC), then a
 * serialized protobuf payload, then a CRC trailer over header and payload, with every integer
 * little-endian. The Pack functions fill one message and pass it to PackFrameImpl, which clears
 * -0.0 doubles, writes the header through BuildFrameHeaderEx and appends the trailer. On receipt,
 * ParseFrameCallback locates a sync with FindFrameSync, validates it through DecodeFrame and
 * reports how many bytes the caller may drop. The CRC starts at 0 with no final inversion, so a
 * range followed by its own stored CRC checks to 0.
 */
#include "KYVFrameCodec.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "KYVCrc32.h"
#include "KYVMsgFactory.h"
#include "LoginMsg.pb.h"
#include "PPPRAInfoMsg.pb.h"
#include "ServiceOpMsg.pb.h"
#include "StationInfoMsg.pb.h"
#include "UserOpMsg.pb.h"

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

namespace {

// The marker BuildFrameHeaderEx writes at the start of every frame built here, and the pattern
// FindFrameSync searches for.
const unsigned char kSync[4] = {0xAA, 0x41, 0x13, 0x42};

// Stores v little-endian, the byte order of every integer field and CRC in a frame.
void WriteU32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// -0.0 compares equal to 0.0, so the sign bit is what tells it apart from +0.0.
bool IsNegativeZero(double d)
{
    return d == 0.0 && std::signbit(d);
}

// The wire contract writes a double only when it compares unequal to 0, so
// -0.0 is never sent; this runtime writes it (it tests the bits). These two
// find and clear such values anywhere in a message before it is packed.
bool HasNegativeZero(const Message& msg)
{
    const Reflection* r = msg.GetReflection();
    std::vector<const FieldDescriptor*> fields;
    r->ListFields(msg, &fields);
    // ListFields yields only the fields present in this message, so absent submessages are never
    // descended into.
    for (const FieldDescriptor* f : fields) {
        if (f->cpp_type() == FieldDescriptor::CPPTYPE_DOUBLE) {
            if (f->is_repeated())
                continue; // repeated doubles are written element by element either way
            if (IsNegativeZero(r->GetDouble(msg, f)))
                return true;
        } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
            // Singular and repeated submessages, map entries among them, are searched recursively;
            // the first -0.0 found ends the whole search.
            if (f->is_repeated()) {
                const int count = r->FieldSize(msg, f);
                for (int i = 0; i < count; ++i)
                    if (HasNegativeZero(r->GetRepeatedMessage(msg, f, i)))
                        return true;
            } else if (HasNegativeZero(r->GetMessage(msg, f))) {
                return true;
            }
        }
    }
    return false;
}

void ClearNegativeZeros(Message* msg)
{
    // Mirrors HasNegativeZero but writes 0.0 in place, again skipping repeated doubles; it is
    // called only on the private copy PackFrameImpl makes.
    const Reflection* r = msg->GetReflection();
    std::vector<const FieldDescriptor*> fields;
    r->ListFields(*msg, &fields);
    for (const FieldDescriptor* f : fields) {
        if (f->cpp_type() == FieldDescriptor::CPPTYPE_DOUBLE) {
            if (!f->is_repeated() && IsNegativeZero(r->GetDouble(*msg, f)))
                r->SetDouble(msg, f, 0.0);
        } else if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
            if (f->is_repeated()) {
                const int count = r->FieldSize(*msg, f);
                for (int i = 0; i < count; ++i)
                    ClearNegativeZeros(r->MutableRepeatedMessage(msg, f, i));
            } else {
                ClearNegativeZeros(r->MutableMessage(msg, f));
            }
        }
    }
}

int PackFrameImpl(int kind, int session_id, uint8_t aux_byte, uint32_t aux_word,
                  const Message* msg, char* buffer, int capacity, int* length)
{
    // Without a length pointer the call fails at once. Otherwise *length is zeroed first, so each
    // later -1 leaves it at 0.
    if (!length)
        return -1;
    *length = 0;
    if (!msg || !buffer || capacity < KYV_FRAME_OVERHEAD)
        return -1;

    // The copy is made only when a -0.0 is present, so a usual message is serialized straight from
    // the caller's object, which stays unchanged either way.
    std::unique_ptr<Message> normalised;
    if (HasNegativeZero(*msg)) {
        normalised.reset(msg->New());
        normalised->CopyFrom(*msg);
        ClearNegativeZeros(normalised.get());
        msg = normalised.get();
    }

    // ByteSizeLong also caches the sizes that SerializeWithCachedSizesToArray relies on, so it
    // must run on this same msg with no change to it before serializing.
    const size_t n = msg->ByteSizeLong();
    // capacity was already checked to be at least KYV_FRAME_OVERHEAD, so the subtraction cannot go
    // negative; the payload may take at most capacity minus that overhead.
    if (n > static_cast<size_t>(capacity - KYV_FRAME_OVERHEAD))
        return -1;

    unsigned char* out = reinterpret_cast<unsigned char*>(buffer);
    BuildFrameHeaderEx(out, kind, session_id, static_cast<uint32_t>(n), aux_byte, aux_word);
    msg->SerializeWithCachedSizesToArray(out + KYV_FRAME_HEADER_LENGTH);
    const int body = KYV_FRAME_HEADER_LENGTH + static_cast<int>(n);
    // The trailer covers header and payload and follows the payload little-endian, which is why
    // DecodeFrame can check payload plus trailer alone for a zero register.
    WriteU32(out + body, Crc32(out, body));
    *length = body + 4;
    return 0;
}

// Null strings become empty fields, and a negative port wraps to a large unsigned value. PackFrame
// passes KYV_FRAME_MAX_LENGTH as the capacity, so buffer must be that large.
int PackLoginMsg(int kind, int session_id, const char* ip, int port, const char* login_name,
                 const char* login_password, char* buffer, int* length)
{
    LoginMsg::LoginRequest request;
    request.set_ip(ip ? ip : "");
    request.set_port(static_cast<uint32_t>(port));
    request.set_login_name(login_name ? login_name : "");
    request.set_login_password(login_password ? login_password : "");
    return PackFrame(kind, session_id, &request, buffer, length);
}

// For responses that carry only ack_status: T must provide set_ack_status, and the caller's
// capacity bounds the frame.
template <class T>
int PackAckStatus(int kind, int session_id, int ack_status, char* buffer, int capacity,
                  int* length)
{
    T msg;
    msg.set_ack_status(ack_status);
    return PackFrameToBuffer(kind, session_id, &msg, buffer, capacity, length);
}

} // namespace

// Unlisted values map to STATUS_UNKNOWN rather than null, so the result can always be printed.
const char* DecodeStatusName(int status)
{
    switch (status) {
    case STATUS_OK: return "STATUS_OK";
    case STATUS_HEADER_CRC_ERROR: return "STATUS_HEADER_CRC_ERROR";
    case STATUS_MSG_CRC_ERROR: return "STATUS_MSG_CRC_ERROR";
    case STATUS_INCOMPLETE: return "STATUS_INCOMPLETE";
    case STATUS_MSG_HEADER_LENGTH_ERROR: return "STATUS_MSG_HEADER_LENGTH_ERROR";
    case STATUS_UNKNOWN_MSG_KIND_ERROR: return "STATUS_UNKNOWN_MSG_KIND_ERROR";
    case STATUS_FORMAT_ERROR: return "STATUS_FORMAT_ERROR";
    default: return "STATUS_UNKNOWN";
    }
}

// Null data or a length of 0 or less gives 0 without reading anything. That is also the value a
// passing check gives, which is why CheckCrc32 tests those cases itself.
uint32_t Crc32(const void* data, int length)
{
    if (!data || length <= 0)
        return 0;
    return KYVCrc::Update(0, static_cast<const unsigned char*>(data),
                                static_cast<size_t>(length));
}

int CheckCrc32(const void* data, int length)
{
    if (!data || length <= 0)
        return 0;
    // A range that does not start with the first sync byte fails before any CRC is computed.
    if (static_cast<const unsigned char*>(data)[0] != 0xAA)
        return 0;
    // The range includes the stored CRC. With a zero start and no inversion, the register over
    // data followed by its own little-endian CRC ends at 0.
    return Crc32(data, length) == 0 ? 1 : 0;
}

void BuildFrameHeader(void* header, int kind, int session_id, uint32_t payload_length)
{
    BuildFrameHeaderEx(header, kind, session_id, payload_length, 0, 0);
}

// header must have room for KYV_FRAME_HEADER_LENGTH bytes. It is zeroed first, so any byte not
// written below is 0 when the CRC is taken.
void BuildFrameHeaderEx(void* header, int kind, int session_id, uint32_t payload_length,
                        uint8_t aux_byte, uint32_t aux_word)
{
    unsigned char* h = static_cast<unsigned char*>(header);
    std::memset(h, 0, KYV_FRAME_HEADER_LENGTH);
    std::memcpy(h, kSync, sizeof kSync);
    WriteU32(h + 4, KYV_FRAME_HEADER_LENGTH);
    WriteU32(h + 8, payload_length);
    WriteU32(h + 12, static_cast<uint32_t>(session_id));
    WriteU32(h + 16, static_cast<uint32_t>(kind));
    h[20] = aux_byte;
    WriteU32(h + 21, aux_word);
    // The header CRC covers bytes 0–24, everything written before it, and is stored at 25.
    WriteU32(h + 25, Crc32(h, 25));
}

// No capacity is passed, so the caller's buffer must hold KYV_FRAME_MAX_LENGTH bytes; both
// auxiliary fields are zero.
int PackFrame(int kind, int session_id, const Message* msg, char* buffer, int* length)
{
    return PackFrameImpl(kind, session_id, 0, 0, msg, buffer, KYV_FRAME_MAX_LENGTH, length);
}

int PackFrameToBuffer(int kind, int session_id, const Message* msg, char* buffer, int capacity,
                      int* length)
{
    return PackFrameImpl(kind, session_id, 0, 0, msg, buffer, capacity, length);
}

int PackFrameEx(int kind, int session_id, uint8_t aux_byte, uint32_t aux_word, const Message* msg,
                char* buffer, int capacity, int* length)
{
    return PackFrameImpl(kind, session_id, aux_byte, aux_word, msg, buffer, capacity, length);
}

int PackLoginRequest(int session_id, const char* ip, int port, const char* login_name,
                     const char* login_password, char* buffer, int* length)
{
    return PackLoginMsg(1, session_id, ip, port, login_name, login_password, buffer, length);
}

// Same message and fields as the login request; only the kind differs.
int PackLogoutRequest(int session_id, const char* ip, int port, const char* login_name,
                      const char* login_password, char* buffer, int* length)
{
    return PackLoginMsg(2, session_id, ip, port, login_name, login_password, buffer, length);
}

int PackLoginResponse(int session_id, int ack_status, const char* login_name, int user_role,
                      char* buffer, int capacity, int* length)
{
    LoginMsg::LoginResponse msg;
    msg.set_ack_status(ack_status);
    msg.set_login_name(login_name ? login_name : "");
    msg.set_user_role(static_cast<LoginMsg::LOGIN_USER_ROLE>(user_role));
    return PackFrameToBuffer(1001, session_id, &msg, buffer, capacity, length);
}

int PackBaseStationInfoRequest(int session_id, int reserve_status, char* buffer, int* length)
{
    StationInfoMsg::BaseStationInfoRequest msg;
    msg.set_reserve_status(reserve_status);
    return PackFrame(3, session_id, &msg, buffer, length);
}

int PackRoverStationInfoRequest(int session_id, int reserve_status, char* buffer, int* length)
{
    StationInfoMsg::RoverStationInfoRequest msg;
    msg.set_reserve_status(reserve_status);
    return PackFrame(5, session_id, &msg, buffer, length);
}

int PackRegisterUserResponse(int session_id, int ack_status, char* buffer, int capacity,
                             int* length)
{
    return PackAckStatus<UserOpMsg::UserOpResponse>(1011, session_id, ack_status, buffer,
                                                    capacity, length);
}

int PackQueryUserResponse(int session_id, int ack_status, char* buffer, int capacity, int* length)
{
    return PackAckStatus<UserOpMsg::UserOpResponse>(1012, session_id, ack_status, buffer,
                                                    capacity, length);
}

int PackModifyUserResponse(int session_id, int ack_status, char* buffer, int capacity,
                           int* length)
{
    return PackAckStatus<UserOpMsg::UserOpResponse>(1013, session_id, ack_status, buffer,
                                                    capacity, length);
}

int PackDeleteUserResponse(int session_id, int ack_status, char* buffer, int capacity,
                           int* length)
{
    return PackAckStatus<UserOpMsg::UserOpResponse>(1014, session_id, ack_status, buffer,
                                                    capacity, length);
}

int PackPageOfUserInfoResponse(int session_id, int ack_status, char* buffer, int capacity,
                               int* length)
{
    return PackAckStatus<UserOpMsg::PageOfUserInfoResponse>(1015, session_id, ack_status, buffer,
                                                            capacity, length);
}

int PackConfigServiceResponse(int session_id, int ack_status, char* buffer, int capacity,
                              int* length)
{
    return PackAckStatus<ServiceOpMsg::ConfigServiceResponse>(1017, session_id, ack_status,
                                                              buffer, capacity, length);
}

// Unlike the other ack responses, this one takes its kind from the caller.
int PackPPPRAStationInfoResponse(int kind, int session_id, int ack_status, char* buffer,
                                 int capacity, int* length)
{
    return PackAckStatus<PPPRAInfoMsg::PPPRAStationInfoResponse>(kind, session_id, ack_status,
                                                                 buffer, capacity, length);
}

// memchr finds each candidate first sync byte among the offsets where a whole sync still fits,
// then the other three bytes are compared; on a mismatch the search resumes one byte on. Returns
// the offset of the first full sync or -1; with length 4 only offset 0 is tried.
int FindFrameSync(const char* data, int length)
{
    if (!data || length < 4)
        return -1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* last = p + (length - 4); // last offset a sync can start at
    const unsigned char* at = p;
    while (at <= last) {
        at = static_cast<const unsigned char*>(std::memchr(at, kSync[0], last - at + 1));
        if (!at)
            return -1;
        if (at[1] == kSync[1] && at[2] == kSync[2] && at[3] == kSync[3])
            return static_cast<int>(at - p);
        ++at;
    }
    return -1;
}

// Checks run in order: enough bytes for an empty frame, header length field, header CRC, whole
// frame present, payload CRC, then kind and parse. Outputs are cleared first, so on failure *msg
// is null and *frame_length 0. On success the caller owns *msg; if msg is null the message is
// deleted here.
int DecodeFrame(const char* data, int length, KYV::KYVProtoMsg** msg, int* frame_length)
{
    if (msg)
        *msg = nullptr;
    if (frame_length)
        *frame_length = 0;
    if (!data || length < KYV_FRAME_OVERHEAD)
        return STATUS_INCOMPLETE;

    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    // The header length field must equal the constant this code writes; it is tested before the
    // header CRC.
    if (ReadFrameU32(p + 4) != KYV_FRAME_HEADER_LENGTH)
        return STATUS_MSG_HEADER_LENGTH_ERROR;
    if (!CheckCrc32(p, KYV_FRAME_HEADER_LENGTH))
        return STATUS_HEADER_CRC_ERROR;

    // Formed in 64 bits: a payload_length near 2^32 must not wrap into range.
    const uint64_t n = ReadFrameU32(p + 8);
    if (n + KYV_FRAME_OVERHEAD > static_cast<uint64_t>(length))
        return STATUS_INCOMPLETE;

    // The register stands at 0 after a header that checked, so the CRC over the
    // whole frame equals the CRC over payload and trailer alone.
    const int body_and_crc = static_cast<int>(n) + 4;
    if (Crc32(p + KYV_FRAME_HEADER_LENGTH, body_and_crc) != 0)
        return STATUS_MSG_CRC_ERROR;

    bool known = false;
    KYV::KYVProtoMsg* decoded =
        CreateMsgForKind(static_cast<int>(ReadFrameU32(p + 16)), data, static_cast<int>(n), &known);
    // A false known gives the unknown-kind status before the returned pointer is looked at; a null
    // message for a known kind gives a format error.
    if (!known)
        return STATUS_UNKNOWN_MSG_KIND_ERROR;
    if (!decoded)
        return STATUS_FORMAT_ERROR;
    if (msg)
        *msg = decoded;
    else
        delete decoded;
    if (frame_length)
        *frame_length = static_cast<int>(n) + KYV_FRAME_OVERHEAD;
    return STATUS_OK;
}

// *consumed is how many leading bytes the caller may drop, and the caller repeats while it is
// non-zero, as the fuzzer loop does. With fewer than KYV_FRAME_OVERHEAD bytes nothing is consumed,
// and the caller waits for more data.
bool ParseFrameCallback(const char* data, int length, KYV::KYVProtoMsg** msg, int* consumed)
{
    if (msg)
        *msg = nullptr;
    if (!consumed)
        return false;
    *consumed = 0;
    if (!data || !msg || length < KYV_FRAME_OVERHEAD)
        return false;

    const int i = FindFrameSync(data, length);
    if (i < 0) {
        // The last four bytes may be a sync that is still arriving.
        *consumed = length - 4;
        return false;
    }

    int frame_length = 0;
    const int status = DecodeFrame(data + i, length - i, msg, &frame_length);
    switch (status) {
    case STATUS_OK:
        *consumed = i + frame_length;
        return true;
    case STATUS_INCOMPLETE:
        *consumed = i;
        return false;
    default:
        // Drop only the sync: the rejected frame's body may hide the next one.
        std::printf("%s\n", DecodeStatusName(status));
        *consumed = i + 4;
        return false;
    }
}

// Accepts a line that starts with '#' and carries a hex CRC after its last '*' equal to Crc32 over
// the text between the two. Example: for "#ABC*1f" the CRC of the three bytes ABC is compared with
// 0x1f. strrchr finds the last '*', so any earlier '*' is part of the checked text.
bool CheckTextLineCrc(const char* line)
{
    if (!line || line[0] != '#')
        return false;
    const char* star = std::strrchr(line, '*');
    if (!star)
        return false;
    unsigned int value = 0;
    // The space in the format only skips trailing white space, such as a newline; at least one hex
    // digit must follow the '*'.
    if (std::sscanf(star + 1, "%x ", &value) != 1)
        return false;
    // Empty text between '#' and '*' has length 0, for which Crc32 returns 0.
    return value == Crc32(line + 1, static_cast<int>(star - (line + 1)));
}
