#pragma once

#include <cstdint>

#include "KYVProtoMsg.h"

// Frame: 29-byte header, n payload bytes (a serialised protobuf message), and a
// 4-byte CRC over header and payload. Every multi-byte field is little-endian.
// All functions here are stateless and reentrant: any thread, no locks.

#pragma pack(push, 1)
struct KYVFrameHeader {
    uint8_t sync[4];          // 0xAA 0x41 0x13 0x42
    uint32_t header_length;   // always 29
    uint32_t payload_length;  // n
    int32_t session_id;       // -1 in server notices
    uint32_t msg_kind;
    uint8_t aux_byte;         // 0 in every frame the client builds
    uint32_t aux_word;        // 0 in every frame the client builds
    uint32_t header_crc;      // Crc32 of bytes 0-24
};
#pragma pack(pop)
static_assert(sizeof(KYVFrameHeader) == 29, "frame header must be packed to 29 bytes");

#define KYV_FRAME_HEADER_LENGTH 29
#define KYV_FRAME_OVERHEAD 33        // header + trailing CRC
#define KYV_FRAME_MAX_LENGTH 2048    // largest frame the client builds
#define KYV_FRAME_MAX_PAYLOAD (KYV_FRAME_MAX_LENGTH - KYV_FRAME_OVERHEAD)

// Result of DecodeFrame.
enum KYVDecodeStatus : int {
    STATUS_OK = 0,
    STATUS_HEADER_CRC_ERROR = 1,
    STATUS_MSG_CRC_ERROR = 2,
    STATUS_INCOMPLETE = 3,
    STATUS_MSG_HEADER_LENGTH_ERROR = 4,
    STATUS_UNKNOWN_MSG_KIND_ERROR = 5,
    STATUS_FORMAT_ERROR = 6,
};

// The little-endian 32-bit field at p, at any alignment: every reader of a
// frame header goes through this one.
inline uint32_t ReadFrameU32(const void* p)
{
    const unsigned char* u = static_cast<const unsigned char*>(p);
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

// Name of a decode status ("STATUS_MSG_CRC_ERROR", ...), or "STATUS_UNKNOWN".
const char* DecodeStatusName(int status);

namespace google {
namespace protobuf {
class Message;
}
} // namespace google

// CRC-32, reflected polynomial 0xEDB88320, initial value 0, no final XOR
// ("abc" -> 0xCA6598D0). 0 for an empty range or a negative length. A range
// followed by its own CRC (little-endian) gives 0.
uint32_t Crc32(const void* data, int length);
// 1 when data[0] is 0xAA and the range (ending in its own stored CRC) checks to 0.
int CheckCrc32(const void* data, int length);

// Fill a 29-byte header: sync, length 29, the given fields, extras 0, header CRC.
void BuildFrameHeader(void* header, int kind, int session_id, uint32_t payload_length);
void BuildFrameHeaderEx(void* header, int kind, int session_id, uint32_t payload_length,
                        uint8_t aux_byte, uint32_t aux_word);

// Packers: 0 on success with *length = n + 33; -1 with *length = 0 and the buffer
// untouched when msg or buffer is null or the frame would not fit.
// PackFrame: the buffer holds at least KYV_FRAME_MAX_LENGTH bytes.
int PackFrame(int kind, int session_id, const google::protobuf::Message* msg, char* buffer,
              int* length);
int PackFrameToBuffer(int kind, int session_id, const google::protobuf::Message* msg,
                      char* buffer, int capacity, int* length);
int PackFrameEx(int kind, int session_id, uint8_t aux_byte, uint32_t aux_word,
                const google::protobuf::Message* msg, char* buffer, int capacity, int* length);

// LoginMsg::LoginRequest as kind 1 (login) or 2 (logout), packed with PackFrame.
int PackLoginRequest(int session_id, const char* ip, int port, const char* login_name,
                     const char* login_password, char* buffer, int* length);
int PackLogoutRequest(int session_id, const char* ip, int port, const char* login_name,
                      const char* login_password, char* buffer, int* length);

// Further builders (server side and tools; the client itself does not call them).
int PackLoginResponse(int session_id, int ack_status, const char* login_name, int user_role,
                      char* buffer, int capacity, int* length);
int PackBaseStationInfoRequest(int session_id, int reserve_status, char* buffer, int* length);
int PackRoverStationInfoRequest(int session_id, int reserve_status, char* buffer, int* length);
int PackRegisterUserResponse(int session_id, int ack_status, char* buffer, int capacity,
                             int* length);
int PackQueryUserResponse(int session_id, int ack_status, char* buffer, int capacity,
                          int* length);
int PackModifyUserResponse(int session_id, int ack_status, char* buffer, int capacity,
                           int* length);
int PackDeleteUserResponse(int session_id, int ack_status, char* buffer, int capacity,
                           int* length);
int PackPageOfUserInfoResponse(int session_id, int ack_status, char* buffer, int capacity,
                               int* length);
int PackConfigServiceResponse(int session_id, int ack_status, char* buffer, int capacity,
                              int* length);
int PackPPPRAStationInfoResponse(int kind, int session_id, int ack_status, char* buffer,
                                 int capacity, int* length);

// Find and decode one frame at the front of a received byte stream. True when a
// message was produced (the caller owns *msg). *consumed is how many bytes at
// the front the caller may drop, whether or not a message came out. Rejected
// frames print their status name on stdout; only their sync is dropped.
// Signature matches the decode framework's parse callback.
bool ParseFrameCallback(const char* data, int length, KYV::KYVProtoMsg** msg, int* consumed);

// Check and decode the frame that starts at data[0]. STATUS_OK: *msg is new
// (caller owns it) and *frame_length = n + 33; otherwise null and 0.
int DecodeFrame(const char* data, int length, KYV::KYVProtoMsg** msg, int* frame_length);

// Offset of the first sync among offsets 0 .. length-4, or -1.
int FindFrameSync(const char* data, int length);

// "#body*HEX": true when HEX equals Crc32(body).
bool CheckTextLineCrc(const char* line);
