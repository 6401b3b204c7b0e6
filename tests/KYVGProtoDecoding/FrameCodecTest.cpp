/*
 * Tests the frame codec end to end. The packers must build byte-exact frames, respect the
 * 2048-byte frame limit and refuse bad arguments without writing. DecodeFrame must report the
 * first check a frame fails, in a fixed order. ParseFrameCallback must resynchronise over a byte
 * stream that arrives in arbitrary pieces, dropping garbage, and dropping only the sync of a
 * rejected frame. Frames come either from the codec or from RawFrame, WithU32 and Reseal, which
 * let a test break one field at a time. Decoded messages are owned by MsgPtr, and Drain runs a
 * window through the parser into a list of messages.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CommonMsg.pb.h"
#include "KYVFrameCodec.h"
#include "LoginMsg.pb.h"
#include "ProtoTestUtil.h"
#include "support/RowName.h"
#include "ServiceOpMsg.pb.h"
#include "StationInfoMsg.pb.h"
#include "UpdClientInfoMsg.pb.h"

using namespace prototest;

namespace {

// A page request whose only set field is page_count 18. It is packed as the second reference
// frame.
StationInfoMsg::PageOfBaseStationInfoRequest FirstPage()
{
    StationInfoMsg::PageOfBaseStationInfoRequest page;
    page.set_page_count(18);
    return page;
}

// A station-page answer of `stations` rows, as the server sends it.
std::string StationPageFrame(int session_id, int stations)
{
    StationInfoMsg::BaseStationInfoResponse page;
    page.set_total_count(40);
    for (int i = 0; i < stations; ++i) {
        auto* s = page.add_base_station_info();
        s->set_id(i + 1);
        s->set_access_point("MP" + std::to_string(i));
        s->mutable_base_station_blh()->set_b(30.5 + i);
    }
    // RawFrame is used instead of the packer, so the session id and kind are free. total_count is
    // always 40, whatever the number of rows.
    return RawFrame(1004, session_id, page.SerializeAsString());
}

// These fixed frames pin the whole layout, both CRCs included. Any change in field order, byte
// order or CRC variant shows up as a hex difference.
TEST(FrameCodec, PacksTheTwoReferenceFramesByteForByte)
{
    ServiceOpMsg::ConfigServiceRequest empty;
    EXPECT_EQ(ToHex(Pack(16, 1, empty)),
              "AA 41 13 42 1D 00 00 00 00 00 00 00 01 00 00 00 10 00 00 00 00 00 00 00 00 "
              "6A 07 7A 07 00 00 00 00");
    EXPECT_EQ(ToHex(Pack(4, 2, FirstPage())),
              "AA 41 13 42 1D 00 00 00 02 00 00 00 02 00 00 00 04 00 00 00 00 00 00 00 00 "
              "1E E8 A0 9F 10 12 19 63 7B B9");
}

// Layout as these checks read it: the header length field sits at offset 4 and the five extra
// bytes at 20..24 are zero. The first 29 bytes, header CRC included, check on their own, and the
// whole frame checks with its trailing CRC.
TEST(FrameCodec, PackedFramesCarryZeroExtrasAndCheck)
{
    StationInfoMsg::BaseStationInfoRequest stop;
    auto* s = stop.add_base_station_info();
    s->set_id(5);
    s->set_access_point("AB");
    for (const std::string& f : {Pack(7, 12345, stop), Pack(16, 0, ServiceOpMsg::ConfigServiceRequest())}) {
        ASSERT_GE(f.size(), 33u);
        EXPECT_EQ(f.substr(20, 5), std::string(5, '\0'));
        EXPECT_EQ(f.substr(4, 4), Hex("1D 00 00 00"));
        EXPECT_EQ(CheckCrc32(f.data(), 29), 1);
        EXPECT_EQ(CheckCrc32(f.data(), static_cast<int>(f.size())), 1);
    }
}

TEST(FrameCodec, PackFrameExWritesTheGivenExtras)
{
    char buf[64];
    // The length starts as garbage so the test shows that PackFrameEx overwrites it.
    int length = -5;
    ServiceOpMsg::ServiceStatusMsg status;
    status.set_status(1);
    // Session id -1 and both extras, 7 and 0x01020304, must land in the frame exactly as given.
    ASSERT_EQ(PackFrameEx(2011, -1, 7, 0x01020304u, &status, buf, sizeof buf, &length), 0);
    const std::string f(buf, length);
    EXPECT_EQ(f, RawFrame(2011, -1, Hex("08 01"), 7, 0x01020304u));
}

// 2048 bytes is the largest frame: a 2015-byte payload fits exactly, one byte
// more is refused before anything is written.
TEST(FrameCodec, PackingBoundaryAt2015PayloadBytes)
{
    struct Row {
        const char* name;
        size_t text; // msg field: tag + 2-byte length + text = payload size
        int result;
        int length;
    } rows[] = {
        {"2015-byte payload fills 2048 exactly", 2012, 0, 2048},
        {"2016-byte payload does not fit", 2013, -1, 0},
    };
    // Worked sizes: 2012 text bytes plus 1 tag byte plus 2 length bytes make a 2015-byte payload,
    // and 2015 + 33 = 2048. One more text byte gives 2016, which does not fit.
    for (const Row& r : rows) {
        CommonMsg::MessageBody body;
        body.set_msg(std::string(r.text, 'x'));
        ASSERT_EQ(body.ByteSizeLong(), r.text + 3);
        // The buffer is prefilled with 0x5C, so a refused pack can be seen to write nothing and a
        // good one to write nothing past byte 2047.
        std::vector<char> buffer(4096, '\x5C');
        // PackFrame must set length to 0 on refusal and to the frame size on success.
        int length = 77;
        EXPECT_EQ(PackFrame(0, 9, &body, buffer.data(), &length), r.result) << r.name;
        EXPECT_EQ(length, r.length) << r.name;
        if (r.result != 0) {
            EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(4096, '\x5C'))
                << "buffer untouched: " << r.name;
        } else {
            EXPECT_EQ(CheckCrc32(buffer.data(), length), 1);
            EXPECT_EQ(buffer[2048], '\x5C') << "nothing past the frame";
        }
    }
}

TEST(FrameCodec, PackersRefuseMissingArgumentsAndSmallBuffers)
{
    char buf[KYV_FRAME_MAX_LENGTH];
    int length = 3;
    ServiceOpMsg::ServiceStatusMsg status;
    status.set_status(1); // two payload bytes: a 35-byte frame
    // A null message, buffer or length pointer each gives -1. Where the length pointer exists, it
    // is reset to 0.
    EXPECT_EQ(PackFrame(2011, 1, nullptr, buf, &length), -1);
    EXPECT_EQ(length, 0);
    length = 3;
    EXPECT_EQ(PackFrame(2011, 1, &status, nullptr, &length), -1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(PackFrame(2011, 1, &status, buf, nullptr), -1);
    // The 35-byte frame is refused with 34 bytes of room and accepted with exactly 35.
    EXPECT_EQ(PackFrameToBuffer(2011, 1, &status, buf, 34, &length), -1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(PackFrameToBuffer(2011, 1, &status, buf, 35, &length), 0);
    EXPECT_EQ(length, 35);
}

TEST(FrameCodec, LoginAndLogoutRequests)
{
    char buf[KYV_FRAME_MAX_LENGTH];
    int length = 0;
    ASSERT_EQ(PackLoginRequest(3, "10.0.0.1", 2101, "op", "pw", buf, &length), 0);
    std::string login(buf, length);
    EXPECT_EQ(login, RawFrame(1, 3, Hex("0A 02 6F 70 12 02 70 77 1A 08 31 30 2E 30 2E 30 2E 31 20 B5 10")));

    // The logout frame omits the empty password and port 0, so its payload is shorter than the
    // login payload, not merely different.
    ASSERT_EQ(PackLogoutRequest(4, "10.0.0.1", 0, "op", "", buf, &length), 0);
    EXPECT_EQ(std::string(buf, length), RawFrame(2, 4, Hex("0A 02 6F 70 1A 08 31 30 2E 30 2E 30 2E 31")))
        << "an empty password and port 0 are not written";
}

TEST(FrameCodec, ServerSideBuildersPackTheirKinds)
{
    char buf[256];
    int length = 0;
    // Each row's lambda writes into the shared buf and length. The frames are compared as hex so a
    // failure shows a readable byte difference.
    struct Row {
        const char* name;
        std::function<int()> pack;
        std::string frame;
    } rows[] = {
        {"login answer", [&] { return PackLoginResponse(8, 20, "op", 1, buf, sizeof buf, &length); },
         RawFrame(1001, 8, Hex("08 14 12 02 6F 70 18 01"))},
        {"base station info request", [&] { return PackBaseStationInfoRequest(8, 0, buf, &length); },
         RawFrame(3, 8, "")},
        {"rover station info request", [&] { return PackRoverStationInfoRequest(8, 2, buf, &length); },
         RawFrame(5, 8, Hex("08 02"))},
        {"register user answer", [&] { return PackRegisterUserResponse(8, 32, buf, sizeof buf, &length); },
         RawFrame(1011, 8, Hex("08 20"))},
        {"query user answer", [&] { return PackQueryUserResponse(8, 41, buf, sizeof buf, &length); },
         RawFrame(1012, 8, Hex("08 29"))},
        {"modify user answer", [&] { return PackModifyUserResponse(8, 51, buf, sizeof buf, &length); },
         RawFrame(1013, 8, Hex("08 33"))},
        {"delete user answer", [&] { return PackDeleteUserResponse(8, 61, buf, sizeof buf, &length); },
         RawFrame(1014, 8, Hex("08 3D"))},
        {"user page answer", [&] { return PackPageOfUserInfoResponse(8, 20, buf, sizeof buf, &length); },
         RawFrame(1015, 8, Hex("08 14"))},
        {"config save answer", [&] { return PackConfigServiceResponse(8, 40, buf, sizeof buf, &length); },
         RawFrame(1017, 8, Hex("08 28"))},
        {"PPP-RA station answer, kind given",
         [&] { return PackPPPRAStationInfoResponse(1045, 8, 20, buf, sizeof buf, &length); },
         RawFrame(1045, 8, Hex("08 14"))},
    };
    for (const Row& r : rows) {
        // length is reset before each packer runs, so a packer that forgets to set it cannot pass
        // with the previous row's value.
        length = 0;
        ASSERT_EQ(r.pack(), 0) << r.name;
        EXPECT_EQ(ToHex(std::string(buf, length)), ToHex(r.frame)) << r.name;
    }
}

// ---- DecodeFrame ----------------------------------------------------------

struct DecodeRow {
    const char* name;
    std::function<std::string()> data;
    int status;
};

// Kind 4, session 2, two payload bytes: a 35-byte frame that passes every check.
std::string ValidPage()
{
    return RawFrame(4, 2, Hex("10 12"));
}

// reseal chooses whether the CRCs are made to match the patched field again, so a row can tell a
// field check apart from a CRC check.
std::string WithU32(std::string f, size_t at, uint32_t v, bool reseal)
{
    PutU32(f, at, v);
    if (reseal)
        Reseal(f);
    return f;
}

// Order the rows rely on. Under 33 bytes is incomplete. The header length field is checked before
// the header CRC, since it fails even with a wrong CRC. The 0xAA start counts as a header CRC
// failure. A payload length running past the data is incomplete even at 0xFFFFFFF0. Then come the
// frame CRC, the kind, the session-id rule per kind, and the payload parse.
const DecodeRow kDecodeRows[] = {
    {"valid frame", [] { return ValidPage(); }, STATUS_OK},
    {"valid frame with trailing bytes", [] { return ValidPage() + "tail"; }, STATUS_OK},
    {"32 bytes", [] { return ValidPage().substr(0, 32); }, STATUS_INCOMPLETE},
    {"one byte short of the frame", [] { auto f = ValidPage(); f.pop_back(); return f; },
     STATUS_INCOMPLETE},
    {"header_length 30 with a wrong CRC", [] { return WithU32(ValidPage(), 4, 30, false); },
     STATUS_MSG_HEADER_LENGTH_ERROR},
    {"header_length 30 with a right CRC", [] { return WithU32(ValidPage(), 4, 30, true); },
     STATUS_MSG_HEADER_LENGTH_ERROR},
    {"data not starting with 0xAA",
     [] { auto f = ValidPage(); f[0] = 0x55; Reseal(f); return f; }, STATUS_HEADER_CRC_ERROR},
    {"header CRC wrong", [] { auto f = ValidPage(); f[25] ^= 0x01; return f; },
     STATUS_HEADER_CRC_ERROR},
    {"session id changed after sealing", [] { auto f = ValidPage(); f[12] = 9; return f; },
     STATUS_HEADER_CRC_ERROR},
    {"payload_length 0xFFFFFFF0", [] { return WithU32(ValidPage(), 8, 0xFFFFFFF0u, true); },
     STATUS_INCOMPLETE},
    {"payload_length 0x7FFFFFFF", [] { return WithU32(ValidPage(), 8, 0x7FFFFFFFu, true); },
     STATUS_INCOMPLETE},
    {"payload byte changed", [] { auto f = ValidPage(); f[30] ^= 0x40; return f; },
     STATUS_MSG_CRC_ERROR},
    {"frame CRC changed", [] { auto f = ValidPage(); f.back() ^= 0x01; return f; },
     STATUS_MSG_CRC_ERROR},
    {"unknown kind 1002", [] { return RawFrame(1002, 1, ""); }, STATUS_UNKNOWN_MSG_KIND_ERROR},
    {"unknown kind 2001", [] { return RawFrame(2001, -1, ""); }, STATUS_UNKNOWN_MSG_KIND_ERROR},
    {"unknown kind 2008", [] { return RawFrame(2008, -1, ""); }, STATUS_UNKNOWN_MSG_KIND_ERROR},
    {"unknown kind 48", [] { return RawFrame(48, 1, ""); }, STATUS_UNKNOWN_MSG_KIND_ERROR},
    {"unknown kind 999", [] { return RawFrame(999, 1, ""); }, STATUS_UNKNOWN_MSG_KIND_ERROR},
    {"unknown kind 0xFFFFFFFF", [] { return RawFrame(-1, 1, ""); }, STATUS_UNKNOWN_MSG_KIND_ERROR},
    {"answer with session id -1", [] { return RawFrame(1004, -1, ""); }, STATUS_FORMAT_ERROR},
    {"answer with session id INT_MIN", [] { return RawFrame(1001, INT32_MIN, ""); },
     STATUS_FORMAT_ERROR},
    {"request with session id 0", [] { return RawFrame(4, 0, ""); }, STATUS_OK},
    {"notice 2000 with session id 0", [] { return RawFrame(2000, 0, ""); }, STATUS_FORMAT_ERROR},
    {"notice 2002 with session id 0", [] { return RawFrame(2002, 0, ""); }, STATUS_FORMAT_ERROR},
    {"notice 2005 with session id 5", [] { return RawFrame(2005, 5, ""); }, STATUS_FORMAT_ERROR},
    {"notice 2010 with session id 5", [] { return RawFrame(2010, 5, ""); }, STATUS_OK},
    {"lone 0xFF payload", [] { return RawFrame(1004, 1, Hex("FF")); }, STATUS_FORMAT_ERROR},
    {"truncated varint", [] { return RawFrame(1004, 1, Hex("08 96")); }, STATUS_FORMAT_ERROR},
    {"submessage longer than the payload", [] { return RawFrame(1004, 1, Hex("12 05 08 01")); },
     STATUS_FORMAT_ERROR},
    {"invalid UTF-8 in access_point",
     [] { return RawFrame(1004, 1, Hex("12 04 12 02 C3 28")); }, STATUS_FORMAT_ERROR},
};

// Lets gtest print a row by its name rather than as raw bytes.
void PrintTo(const DecodeRow& row, std::ostream* os)
{
    *os << row.name;
}

class DecodeFrameStatus : public ::testing::TestWithParam<DecodeRow> {};

TEST_P(DecodeFrameStatus, ReportsTheFirstFailedCheck)
{
    const DecodeRow& row = GetParam();
    const std::string text = row.data();
    // An exact-size heap copy, so a read past the data is caught by ASan.
    std::vector<char> data(text.begin(), text.end());
    // A non-null sentinel shows that a failed decode resets the pointer to nullptr rather than
    // leaving it alone.
    KYV::KYVProtoMsg* msg = reinterpret_cast<KYV::KYVProtoMsg*>(0x1);
    // Starts at -1 so both outcomes show a write: 0 on failure, the frame size on success.
    int frame_length = -1;
    testing::internal::CaptureStderr(); // the runtime names a bad UTF-8 field there
    const int status = DecodeFrame(data.data(), static_cast<int>(data.size()), &msg, &frame_length);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, row.status) << DecodeStatusName(status);
    // Only a successful decode hands over a message to delete.
    MsgPtr owned(status == STATUS_OK ? msg : nullptr);
    if (status == STATUS_OK) {
        ASSERT_NE(msg, nullptr);
        // Payload length from bytes 8 and 9, little-endian. For ValidPage that is 2, so
        // frame_length is 35, which excludes any trailing bytes.
        const uint32_t n = static_cast<uint8_t>(data[8]) | static_cast<uint8_t>(data[9]) << 8;
        EXPECT_EQ(frame_length, static_cast<int>(n) + 33);
    } else {
        EXPECT_EQ(msg, nullptr);
        EXPECT_EQ(frame_length, 0);
    }
}

// Each instance is named after its row.
INSTANTIATE_TEST_SUITE_P(Table, DecodeFrameStatus, ::testing::ValuesIn(kDecodeRows), OrvaneTest::RowName<DecodeRow>);

TEST(FrameCodec, DecodedFrameKeepsSessionIdKindAndPayload)
{
    const std::string f = StationPageFrame(77, 3);
    KYV::KYVProtoMsg* raw = nullptr;
    int frame_length = 0;
    ASSERT_EQ(DecodeFrame(f.data(), static_cast<int>(f.size()), &raw, &frame_length), STATUS_OK);
    MsgPtr msg(raw);
    // The frame has no trailing bytes, so the decoded frame length equals the whole input.
    EXPECT_EQ(frame_length, static_cast<int>(f.size()));
    EXPECT_EQ(msg->session_id, 77);
    EXPECT_EQ(msg->GetMsgKind(), 1004);
    auto* page = dynamic_cast<StationInfoMsg::BaseStationInfoResponse*>(msg->payload);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->base_station_info_size(), 3);
    EXPECT_EQ(page->base_station_info(2).access_point(), "MP2");
    EXPECT_EQ(page->total_count(), 40);
}

// ---- ParseFrameCallback over a stream --------------------------------------

struct ParseResult {
    bool got;
    int consumed;
    std::string out;
    MsgPtr msg;
};

// consumed starts at -1 to show it is always written. stdout is captured because rejected frames
// print their status name there. A message is returned exactly when the call reports success.
ParseResult ParseOnce(const std::string& data)
{
    ParseResult r;
    KYV::KYVProtoMsg* msg = nullptr;
    r.consumed = -1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r.got = ParseFrameCallback(data.data(), static_cast<int>(data.size()), &msg, &r.consumed);
    testing::internal::GetCapturedStderr();
    r.out = testing::internal::GetCapturedStdout();
    r.msg.reset(msg);
    EXPECT_EQ(r.got, msg != nullptr);
    return r;
}

// 32 bytes are one short of the smallest frame, 33, so nothing is consumed, whether the bytes are
// zeros, a real frame start or all 0xAA.
TEST(ParseFrameCallback, ThirtyTwoBytesConsumeNothing)
{
    for (const std::string& data : {std::string(32, '\0'), ValidPage().substr(0, 32),
                                    std::string(32, '\xAA')}) {
        ParseResult r = ParseOnce(data);
        EXPECT_FALSE(r.got);
        EXPECT_EQ(r.consumed, 0);
        EXPECT_EQ(r.out, "");
    }
}

// 100 bytes with no full sync: 96 are dropped and the last 4 kept, which still hold the three sync
// bytes that are arriving.
TEST(ParseFrameCallback, WithoutSyncKeepsTheLastFourBytes)
{
    std::string data(100, 'g');
    data.replace(97, 3, Hex("AA 41 13")); // a sync that is still arriving
    ParseResult r = ParseOnce(data);
    EXPECT_FALSE(r.got);
    EXPECT_EQ(r.consumed, 96);
    EXPECT_EQ(r.out, "");
}

// The 7 garbage bytes go together with the frame, and the trailing "next" stays for the next call.
TEST(ParseFrameCallback, DropsGarbageWithTheFrame)
{
    const std::string frame = ValidPage();
    ParseResult r = ParseOnce("garbage" + frame + "next");
    ASSERT_TRUE(r.got);
    EXPECT_EQ(r.consumed, 7 + static_cast<int>(frame.size()));
    EXPECT_EQ(r.msg->GetMsgKind(), 4);
    EXPECT_EQ(r.out, "");
}

// The 5 garbage bytes are dropped at once, while the half frame stays until the rest arrives.
TEST(ParseFrameCallback, IncompleteFrameDropsOnlyTheGarbageBeforeIt)
{
    const std::string frame = StationPageFrame(5, 2);
    const std::string half = frame.substr(0, frame.size() / 2);
    ParseResult r = ParseOnce("xyz12" + half);
    EXPECT_FALSE(r.got);
    EXPECT_EQ(r.consumed, 5);
    EXPECT_EQ(r.out, "");
    ParseResult rest = ParseOnce(half + frame.substr(half.size()));
    ASSERT_TRUE(rest.got);
    EXPECT_EQ(rest.consumed, static_cast<int>(frame.size()));
}

// Each rejected frame must cost only the 2 garbage bytes and its own 4-byte sync, so the scan
// restarts inside it, and its status name is printed once.
TEST(ParseFrameCallback, RejectedFramePrintsItsStatusAndDropsItsSync)
{
    struct Row {
        const char* name;
        std::string frame;
        const char* printed;
    } rows[] = {
        {"payload byte changed", [] { auto f = ValidPage(); f[30] ^= 0x40; return f; }(),
         "STATUS_MSG_CRC_ERROR\n"},
        {"header CRC wrong", [] { auto f = ValidPage(); f[26] ^= 0x01; return f; }(),
         "STATUS_HEADER_CRC_ERROR\n"},
        {"header length 30", WithU32(ValidPage(), 4, 30, true), "STATUS_MSG_HEADER_LENGTH_ERROR\n"},
        {"unknown kind", RawFrame(1002, 1, ""), "STATUS_UNKNOWN_MSG_KIND_ERROR\n"},
        {"session-id rule broken", RawFrame(2003, 4, ""), "STATUS_FORMAT_ERROR\n"},
        {"payload not parsable", RawFrame(2011, -1, Hex("FF")), "STATUS_FORMAT_ERROR\n"},
    };
    const std::string good = StationPageFrame(6, 1);
    for (const Row& row : rows) {
        std::string window = "ab" + row.frame + good;
        ParseResult r = ParseOnce(window);
        EXPECT_FALSE(r.got) << row.name;
        EXPECT_EQ(r.consumed, 2 + 4) << row.name;
        EXPECT_EQ(r.out, row.printed) << row.name;
        // Drop what was consumed, as a caller does, before parsing on.
        window.erase(0, r.consumed);
        // The next call resynchronises and finds the valid frame behind it.
        std::vector<MsgPtr> msgs;
        testing::internal::CaptureStdout();
        Drain(window, msgs);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(msgs.size(), 1u) << row.name;
        EXPECT_EQ(msgs[0]->session_id, 6) << row.name;
        EXPECT_TRUE(window.empty()) << row.name;
    }
}

// The inner frame is 35 bytes long, which fits in a single length byte in front of it.
TEST(ParseFrameCallback, FrameInsideARejectedFrameIsFound)
{
    // A corrupt outer frame whose payload happens to hold a complete frame.
    const std::string inner = RawFrame(2011, -1, Hex("08 01"));
    // Written by hand: the frame bytes are no UTF-8 text for a string field.
    std::string outer = RawFrame(1000, 1, std::string(1, '\x0A') + char(inner.size()) + inner);
    // Flipping a bit in the trailing CRC lets the outer header pass but fails the frame CRC. Only
    // the outer sync is then dropped, which exposes the inner frame.
    outer.back() ^= 0x20;
    std::string window = outer;
    std::vector<MsgPtr> msgs;
    testing::internal::CaptureStdout();
    Drain(window, msgs);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "STATUS_MSG_CRC_ERROR\n");
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0]->GetMsgKind(), 2011);
}

TEST(ParseFrameCallback, FrameSplitAtEveryOffsetDecodesOnce)
{
    const std::string frame = StationPageFrame(31, 2);
    // The second prefix holds the first two sync bytes followed by junk, so some cuts leave a
    // false partial sync at the end of the window.
    for (const std::string& prefix : {std::string(), std::string("\x01\xAA\x41junk", 7)}) {
        const std::string stream = prefix + frame;
        // Cuts run from 0 to the full size. The first Drain sees everything before the cut, and
        // the second Drain sees the rest appended, yet exactly one message must come out.
        for (size_t cut = 0; cut <= stream.size(); ++cut) {
            std::string window = stream.substr(0, cut);
            std::vector<MsgPtr> msgs;
            Drain(window, msgs);
            window += stream.substr(cut);
            Drain(window, msgs);
            ASSERT_EQ(msgs.size(), 1u) << "cut at " << cut;
            EXPECT_EQ(msgs[0]->session_id, 31);
            EXPECT_TRUE(window.empty()) << "cut at " << cut;
        }
    }
}

TEST(ParseFrameCallback, MixedStreamInRandomChunks)
{
    std::vector<std::string> frames = {
        ValidPage(),
        StationPageFrame(2, 18),
        RawFrame(2011, -1, Hex("08 01")),
        RawFrame(1001, 3, Hex("08 14 12 02 6F 70")),
        RawFrame(16, 4, ""),
    };
    std::string stream;
    // Noise is added on rounds 0, 3, ..., 18, which is 7 of the 20 rounds.
    for (int round = 0; round < 20; ++round)
        for (size_t i = 0; i < frames.size(); ++i)
            stream += (round % 3 == 0 ? "noise" : "") + frames[i];
    std::mt19937 rng(99);
    std::string window;
    std::vector<MsgPtr> msgs;
    for (size_t at = 0; at < stream.size();) {
        // The seed is fixed, so the 1 to 90 byte chunks are the same on every run. The last chunk
        // is clipped to what remains of the stream.
        const size_t chunk = std::min<size_t>(1 + rng() % 90, stream.size() - at);
        window.append(stream, at, chunk);
        at += chunk;
        Drain(window, msgs);
    }
    // 20 rounds of 5 frames give 100 messages, which must arrive in stream order with the noise
    // skipped.
    ASSERT_EQ(msgs.size(), 20 * frames.size());
    const int kinds[] = {4, 1004, 2011, 1001, 16};
    for (size_t i = 0; i < msgs.size(); ++i)
        EXPECT_EQ(msgs[i]->GetMsgKind(), kinds[i % frames.size()]) << i;
    EXPECT_TRUE(window.empty());
}

// The senders (GUI thread) and both decode threads use the codec at once;
// under the thread sanitizer this shows it shares nothing between calls, the
// first use of each message type's reflection included.
TEST(FrameCodec, ConcurrentUseSharesNoState)
{
    std::vector<std::thread> threads;
    std::vector<int> decoded(4, 0);
    // Each of the four threads builds and parses its own stream, so any race can only come from
    // state shared inside the codec.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &decoded] {
            std::string stream;
            for (int i = 0; i < 50; ++i) {
                UpdClientInfoMsg::ClientInfoResponse upd;
                upd.add_client_info()->mutable_client_dneu()->set_n(-0.0);
                upd.set_total_count(i);
                // Kinds cycle through 1023..1029 and session ids are t*1000+i, so each thread
                // packs 50 of these frames plus 50 station pages.
                stream += Pack(1023 + (i % 7), t * 1000 + i, upd);
                stream += StationPageFrame(i, 1 + i % 18);
            }
            std::vector<MsgPtr> msgs;
            Drain(stream, msgs);
            for (const MsgPtr& m : msgs) {
                // Cloning in every thread also exercises payload copying at the same time.
                MsgPtr copy(m->Clone());
                decoded[t] += copy->payload != nullptr;
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    // 50 iterations with two frames each give 100 decoded payloads per thread.
    for (int count : decoded)
        EXPECT_EQ(count, 100);
}

// ---- small helpers ----------------------------------------------------------

TEST(FindFrameSync, FindsTheFirstCompleteSync)
{
    // The result is the offset of the first complete four-byte sync, or -1.
    const std::string sync = Hex("AA 41 13 42");
    EXPECT_EQ(FindFrameSync(sync.data(), 4), 0);
    // Worked case: the leading 0xAA 0xAA 0x41 start no full sync, so the first complete one sits
    // at offset 3.
    EXPECT_EQ(FindFrameSync(("\xAA\xAA\x41" + sync + sync).data(), 11), 3);
    EXPECT_EQ(FindFrameSync(("abcdef" + sync).data(), 10), 6);
    // A length of 9 cuts off the last sync byte, so no sync is found.
    EXPECT_EQ(FindFrameSync(("abcdef" + sync).data(), 9), -1) << "sync cut by the length";
    EXPECT_EQ(FindFrameSync("\xAA\x41\x13", 3), -1);
    EXPECT_EQ(FindFrameSync(nullptr, 10), -1);
}

TEST(CheckTextLineCrc, AcceptsOnlyAMatchingNumber)
{
    // A line must start with '#' and end in a hex CRC of its body after the last '*'. The CRC is
    // case-insensitive, may be preceded by spaces and followed by CRLF. Over an empty body it is
    // 0.
    struct Row {
        const char* line;
        bool ok;
    } rows[] = {
        {"#abc*CA6598D0", true},
        {"#abc*ca6598d0", true},
        {"#abc*CA6598D0\r\n", true},
        {"#abc*  CA6598D0", true},
        {"#*0", true},
        {"#abc*CA6598D1", false},
        {"abc*CA6598D0", false},
        {"#abc", false},
        {"#abc*", false},
        {"#abc*xyz", false},
        {"", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CheckTextLineCrc(r.line), r.ok) << r.line;
    // The body ends at the last '*'.
    const std::string body = "a*b";
    char line[64];
    // The body "a*b" holds a '*' of its own. The check still passes because the CRC is taken after
    // the last '*'.
    std::snprintf(line, sizeof line, "#%s*%X", body.c_str(), Crc32(body.data(), 3));
    EXPECT_TRUE(CheckTextLineCrc(line));
    EXPECT_FALSE(CheckTextLineCrc(nullptr));
}

} // namespace
