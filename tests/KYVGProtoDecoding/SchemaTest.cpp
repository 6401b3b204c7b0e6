/*
 * Checks the generated schemas and the frame decoder against fixed expectations. It covers
 * registration of each schema file in the generated pool with a given package, syntax and
 * declaration order, and the exact payload bytes that packing each sample message must yield and
 * parse back to. It also covers how decoding treats enum numbers, unknown fields and strings that
 * are not UTF-8. Outgoing messages go through Pack and PayloadOf from the shared helpers. Incoming
 * frames are hand-built with RawFrame, so a payload can hold bytes the schemas would never emit,
 * then passed to DecodeFrame; each decoded message is owned by a MsgPtr so it is freed when the
 * test ends.
 */
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KYVGProtoDecoding.h"
#include "KYVProtoRegistration.h"
#include "ProtoTestUtil.h"
#include "support/RowName.h"

using namespace prototest;
using google::protobuf::FileDescriptor;

namespace {

// Looks a schema up by file name in the pool that generated code registers into; a null result
// means the file was never registered, so callers assert against null before using it.
const FileDescriptor* File(const char* name)
{
    return google::protobuf::DescriptorPool::generated_pool()->FindFileByName(name);
}

// The order check runs first, so a schema registered too early fails with its own message before
// the per-file checks below run.
TEST(Schemas, RegisteredInTheirFixedOrderBeforeMain)
{
    EXPECT_TRUE(KYVProtoFilesRegisteredInOrder())
        << "a schema file was registered before the ordered registration ran";
    // Each name is both the package and the file's base name, e.g. LoginMsg is looked up as
    // LoginMsg.proto and must declare package LoginMsg, proto3, no imports and no services.
    for (const char* name : {"StationInfoMsg", "UserOpMsg", "ServiceOpMsg", "UpdClientInfoMsg",
                             "PPPRAInfoMsg", "CommonMsg", "LoginMsg"}) {
        const FileDescriptor* f = File((std::string(name) + ".proto").c_str());
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->package(), name);
        EXPECT_EQ(f->syntax(), FileDescriptor::SYNTAX_PROTO3);
        EXPECT_EQ(f->dependency_count(), 0);
        EXPECT_EQ(f->service_count(), 0);
    }
}

// Pins the names and order of every top-level message and enum per file, so a rename or reordering
// in a schema fails here; BLH appears in three files and is kept apart by package.
TEST(Schemas, DeclarationOrderAndSpelling)
{
    struct Row {
        const char* file;
        std::vector<std::string> messages;
        std::vector<std::string> enums;
    } rows[] = {
        {"StationInfoMsg.proto",
         {"BLH", "GpsTime", "BaseStationInfo", "BaseStationInfoRequest", "BaseStationInfoResponse",
          "RoverStationInfo", "RoverStationInfoRequest", "RoverStationInfoResponse",
          "PageOfBaseStationInfoRequest", "PageOfRoverStationInfoRequest"},
         {}},
        {"UserOpMsg.proto",
         {"UserInfo", "UserOpRequest", "UserOpResponse", "PageOfUserInfoRequest",
          "PageOfUserInfoResponse"},
         {"USER_TYPE", "USER_ROLE"}},
        {"ServiceOpMsg.proto",
         {"ConfigServiceInfo", "ConfigServiceRequest", "ConfigServiceResponse",
          "RestartServiceRequest", "RestartServiceResponse", "WarningConfigInfo",
          "WarnConfigRequest", "WarnConfigResponse", "ServiceStatusMsg"},
         {"PROTOCOL_TYPE", "STATION_LOGIN_MODE", "CHECK_STATE"}},
        {"UpdClientInfoMsg.proto",
         {"BLH", "DNEU", "ClientInfo", "ClientInfoRequest", "pageofClientInfoRequest",
          "ClientInfoResponse", "UpdLogInfoNotify", "UpdCalculatePara",
          "GetUpdCalculateParaRequest", "GetUpdCalculateParaResponse",
          "SaveUpdCalculateParaRequest", "SaveUpdCalculateParaResponse",
          "RestartUpdServerRequest", "RestartUpdServerResponse"},
         {"UPD_CLIENT_LOGIN_PROTOCOL"}},
        {"PPPRAInfoMsg.proto",
         {"BLH", "CoorDxyz", "NEU", "GPSTime", "PPPRAStationInfo", "PPPRAUserInfo",
          "PPPRAStationRequest", "PPPRApageofStationInfoRequest", "PPPRAStationInfoResponse",
          "PPPRAUserRequest", "PPPRApageofUserInfoRequest", "PPPRAUserInfoResponse"},
         {"PPPRA_CLIENT_LOGIN_PROTOCOL"}},
        {"CommonMsg.proto", {"MessageBody"}, {}},
        {"LoginMsg.proto", {"LoginRequest", "LoginResponse"}, {"LOGIN_USER_ROLE"}},
    };
    for (const Row& row : rows) {
        const FileDescriptor* f = File(row.file);
        ASSERT_NE(f, nullptr);
        std::vector<std::string> messages, enums;
        for (int i = 0; i < f->message_type_count(); ++i)
            messages.push_back(f->message_type(i)->name());
        for (int i = 0; i < f->enum_type_count(); ++i)
            enums.push_back(f->enum_type(i)->name());
        EXPECT_EQ(messages, row.messages) << row.file;
        EXPECT_EQ(enums, row.enums) << row.file;
        // Fields in ascending number, as declared.
        for (int i = 0; i < f->message_type_count(); ++i) {
            const auto* m = f->message_type(i);
            // Field k, counted from 0 in declaration order, must carry number k+1, so numbers run
            // 1, 2, 3 with no gap; a skipped or reordered number fails with the message's full
            // name.
            for (int k = 0; k < m->field_count(); ++k)
                EXPECT_EQ(m->field(k)->number(), k + 1) << m->full_name();
        }
    }
    // The descriptor sizes the schemas are known to register with.
    for (auto [file, size] : {std::pair<const char*, size_t>{"StationInfoMsg.proto", 1748},
                              {"PPPRAInfoMsg.proto", 1806}}) {
        // Copies each file's descriptor back into a FileDescriptorProto and compares its
        // serialised size, which catches changes that keep every name and number, such as an added
        // option or a longer default.
        google::protobuf::FileDescriptorProto proto;
        File(file)->CopyTo(&proto);
        EXPECT_EQ(proto.ByteSizeLong(), size) << file;
    }
}

// ---- byte-exact payloads ---------------------------------------------------

struct PayloadRow {
    // Used as the test's row name by PrintTo and the name generator of the instantiation below.
    const char* name;
    // Builds a fresh message each time a row runs, so no state is shared between rows.
    std::function<std::unique_ptr<google::protobuf::Message>()> build;
    // Expected payload as hex; Hex skips spaces, and an empty string means a payload of zero
    // bytes.
    const char* hex;
};

// Builds a T, lets the row's lambda fill it and returns it as a base Message, so rows of different
// types share one table; T is named explicitly because a generic lambda cannot deduce it.
template <class T>
std::unique_ptr<google::protobuf::Message> Make(std::function<void(T&)> fill)
{
    auto m = std::make_unique<T>();
    fill(*m);
    return m;
}

// Each row pins proto3 wire rules: a field at its default is not written, so an empty MessageBody
// gives no bytes, while a submessage that was only created is written as tag plus length 0, e.g.
// 4A 00 for BaseStationInfo's position. An int field set to -1 is written as a ten-byte varint, 08
// FF ... FF 01.
const PayloadRow kPayloads[] = {
    // LoginMsg
    {"login without password and port",
     [] { return Make<LoginMsg::LoginRequest>([](auto& m) { m.set_login_name("op"); m.set_ip("1.2.3.4"); }); },
     "0A 02 6F 70 1A 07 31 2E 32 2E 33 2E 34"},
    {"login answer, super user",
     [] { return Make<LoginMsg::LoginResponse>([](auto& m) { m.set_ack_status(20); m.set_user_role(LoginMsg::USER_ROLE_SUPER); }); },
     "08 14 18 01"},
    // CommonMsg
    {"empty message body", [] { return Make<CommonMsg::MessageBody>([](auto&) {}); }, ""},
    {"JSON message body", [] { return Make<CommonMsg::MessageBody>([](auto& m) { m.set_msg("{}"); }); },
     "0A 02 7B 7D"},
    // StationInfoMsg
    {"base page 1 without filter",
     [] { return Make<StationInfoMsg::PageOfBaseStationInfoRequest>([](auto& m) { m.set_page_count(18); }); },
     "10 12"},
    {"base page 2 with filter AB",
     [] { return Make<StationInfoMsg::PageOfBaseStationInfoRequest>([](auto& m) { m.set_start_index(18); m.set_page_count(18); m.set_base_name("AB"); }); },
     "08 12 10 12 1A 02 41 42"},
    {"rover page 1 with rover filter u1",
     [] { return Make<StationInfoMsg::PageOfRoverStationInfoRequest>([](auto& m) { m.set_page_count(18); m.set_rover_name("u1"); }); },
     "10 12 22 02 75 31"},
    {"stop base station AB number 5",
     [] { return Make<StationInfoMsg::BaseStationInfoRequest>([](auto& m) { auto* s = m.add_base_station_info(); s->set_id(5); s->set_access_point("AB"); }); },
     "12 06 08 05 12 02 41 42"},
    {"stop rover u1 on AB number 7",
     [] { return Make<StationInfoMsg::RoverStationInfoRequest>([](auto& m) { auto* s = m.add_rover_station_info(); s->set_id(7); s->set_rover_station_name("u1"); s->set_access_point("AB"); }); },
     "12 0A 08 07 12 02 75 31 1A 02 41 42"},
    {"base station with position set to zero",
     [] { return Make<StationInfoMsg::BaseStationInfo>([](auto& m) { m.mutable_base_station_blh(); }); },
     "4A 00"},
    {"base station without position", [] { return Make<StationInfoMsg::BaseStationInfo>([](auto&) {}); }, ""},
    // UserOpMsg
    {"user page 1 of base-station accounts",
     [] { return Make<UserOpMsg::PageOfUserInfoRequest>([](auto& m) { m.set_page_count(18); m.set_user_type(UserOpMsg::USER_TYPE_BASE_STATION); }); },
     "10 12 18 02"},
    {"one all-default account",
     [] { return Make<UserOpMsg::UserOpRequest>([](auto& m) { m.add_user_info(); }); }, "0A 00"},
    // ServiceOpMsg
    {"configuration save",
     [] { return Make<ServiceOpMsg::ConfigServiceRequest>([](auto& m) {
          // The whole config_info is 0A 09: field 1, nine bytes made of 08 01, 10 B5 10, 18 3C and
          // 48 01.
          auto* c = m.mutable_config_info();
          c->set_protocol_type(ServiceOpMsg::PROTOCOL_TYPE_NTRIP1);
          // 2101 is 16×128 + 53, so the varint is 53|0x80 = B5 followed by 16 = 10.
          c->set_port(2101);
          // 60 fits in one varint byte, 3C, behind tag 18 (field 3, varint).
          c->set_base_auto_offline_time(60);
          // Tag 48 is 9<<3, field 9 as a varint.
          c->set_user_count(1); }); },
     "0A 09 08 01 10 B5 10 18 3C 48 01"},
    {"configuration save, all defaults",
     [] { return Make<ServiceOpMsg::ConfigServiceRequest>([](auto& m) { m.mutable_config_info(); }); }, "0A 00"},
    {"empty configuration request", [] { return Make<ServiceOpMsg::ConfigServiceRequest>([](auto&) {}); }, ""},
    {"empty alarm request", [] { return Make<ServiceOpMsg::WarnConfigRequest>([](auto&) {}); }, ""},
    {"heartbeat", [] { return Make<ServiceOpMsg::ServiceStatusMsg>([](auto& m) { m.set_status(1); }); }, "08 01"},
    // UpdClientInfoMsg
    {"UPD page 3",
     [] { return Make<UpdClientInfoMsg::pageofClientInfoRequest>([](auto& m) { m.set_start_index(100); m.set_page_count(50); }); },
     "08 64 10 32"},
    {"UPD register with every coordinate 0",
     [] { return Make<UpdClientInfoMsg::ClientInfoRequest>([](auto& m) {
          // 12 06 is the repeated element, field 2 with six bytes, holding the three created
          // positions as 4A 00, 52 00 and 5A 00 (fields 9, 10 and 11).
          auto* c = m.add_client_info();
          c->mutable_client_blh(); c->mutable_client_vblh(); c->mutable_client_dneu(); }); },
     "12 06 4A 00 52 00 5A 00"},
    {"UPD register with a coordinate entered as -0",
     [] { return Make<UpdClientInfoMsg::ClientInfoRequest>([](auto& m) {
          // The expected bytes equal the row above: a -0.0 set in any position is not written by
          // Pack, so each position stays an empty submessage.
          auto* c = m.add_client_info();
          c->mutable_client_blh()->set_b(-0.0); c->mutable_client_vblh()->set_h(-0.0); c->mutable_client_dneu()->set_u(-0.0); }); },
     "12 06 4A 00 52 00 5A 00"},
    {"UPD parameter read", [] { return Make<UpdClientInfoMsg::GetUpdCalculateParaRequest>([](auto&) {}); }, ""},
    // PPPRAInfoMsg
    {"PPP-RTK station page 1",
     [] { return Make<PPPRAInfoMsg::PPPRApageofStationInfoRequest>([](auto& m) { m.set_page_count(18); }); },
     "10 12"},
    {"connect all PPP-RA stations",
     [] { return Make<PPPRAInfoMsg::PPPRAStationRequest>([](auto& m) { m.add_client_info(); }); }, "12 00"},
    {"registration station id -1",
     [] { return Make<PPPRAInfoMsg::PPPRAStationInfo>([](auto& m) { m.set_station_id(-1); }); },
     "08 FF FF FF FF FF FF FF FF FF 01"},
    {"registration at position zero",
     [] { return Make<PPPRAInfoMsg::PPPRAStationInfo>([](auto& m) { m.set_station_id(-1); m.mutable_client_blh(); }); },
     "08 FF FF FF FF FF FF FF FF FF 01 42 00"},
    {"used satellites packed",
     [] { return Make<PPPRAInfoMsg::PPPRAStationInfo>([](auto& m) { m.add_prn_used_sat(3); m.add_prn_used_sat(5); m.add_prn_used_sat(45); }); },
     "7A 03 03 05 2D"},
    {"fixed satellites packed behind a two-byte tag",
     [] { return Make<PPPRAInfoMsg::PPPRAStationInfo>([](auto& m) { m.add_prn_fixed_sat(3); }); },
     "82 01 01 03"},
    {"double holding -0.0 is not written",
     [] { return Make<PPPRAInfoMsg::PPPRAStationInfo>([](auto& m) { m.set_pdop(-0.0); m.mutable_station_neu()->set_n(-0.0); }); },
     "CA 01 00"},
    {"-0.0 inside a repeated element",
     [] { return Make<PPPRAInfoMsg::PPPRAStationRequest>([](auto& m) { m.add_client_info()->mutable_client_blh()->set_l(-0.0); }); },
     "12 02 42 00"},
};

// Lets gtest print a row by its name in test names and failures instead of dumping the struct's
// bytes.
void PrintTo(const PayloadRow& row, std::ostream* os)
{
    *os << row.name;
}

class PayloadBytes : public ::testing::TestWithParam<PayloadRow> {};

TEST_P(PayloadBytes, PackedPayloadMatchesAndParsesBack)
{
    const PayloadRow& row = GetParam();
    std::unique_ptr<google::protobuf::Message> msg = row.build();
    // Kind 16 and session 1 only wrap the payload; the test compares the payload alone.
    const std::string frame = Pack(16, 1, *msg);
    // Pack returns an empty string when PackFrame fails, which must be stopped here because
    // several rows expect an empty payload.
    ASSERT_FALSE(frame.empty());
    const std::string payload = PayloadOf(frame);
    // Both sides go through ToHex so a mismatch prints as readable bytes rather than raw
    // characters.
    EXPECT_EQ(ToHex(payload), ToHex(Hex(row.hex)));

    // New() gives an empty message of the same concrete type; reparsing and serialising again must
    // give the same bytes, so each expected encoding is also the runtime's own.
    std::unique_ptr<google::protobuf::Message> back(msg->New());
    ASSERT_TRUE(back->ParseFromString(payload));
    EXPECT_EQ(ToHex(back->SerializeAsString()), ToHex(payload));
}

INSTANTIATE_TEST_SUITE_P(Schemas, PayloadBytes, ::testing::ValuesIn(kPayloads), OrvaneTest::RowName<PayloadRow>);

// This runtime writes -0.0 (it tests the bits, not the value); packing clears
// such doubles in a copy and leaves the caller's message as it was.
TEST(Schemas, PackingClearsNegativeZeroWithoutTouchingTheCaller)
{
    UpdClientInfoMsg::BLH blh;
    blh.set_b(-0.0);
    blh.set_l(2.5);
    // The runtime writes b although it equals 0.0: 09 is field 1 as a 64-bit value with the sign
    // byte 80 last in little-endian order, then 11 is field 2 holding 2.5.
    EXPECT_EQ(ToHex(blh.SerializeAsString()), "09 00 00 00 00 00 00 00 80 11 00 00 00 00 00 00 04 40")
        << "runtime behaviour changed: the clearing may no longer be needed";
    // Only field 2 remains after packing, so Pack serialised a copy with b cleared.
    EXPECT_EQ(ToHex(PayloadOf(Pack(16, 1, blh))), "11 00 00 00 00 00 00 04 40");
    // signbit is needed because -0.0 == 0.0 is true, so comparing values could not show the
    // caller's b was left untouched.
    EXPECT_TRUE(std::signbit(blh.b()));
}

TEST(Schemas, UnpackedRepeatedNumbersParseToTheSameList)
{
    PPPRAInfoMsg::PPPRAStationInfo info;
    // 78 is field 15 as a single varint and 80 01 is field 16 likewise: the same numbers as the
    // packed rows, one element per tag, must parse into the same lists.
    ASSERT_TRUE(info.ParseFromString(Hex("78 03 78 05 78 2D 80 01 03")));
    ASSERT_EQ(info.prn_used_sat_size(), 3);
    EXPECT_EQ(info.prn_used_sat(2), 45);
    ASSERT_EQ(info.prn_fixed_sat_size(), 1);
    EXPECT_EQ(info.prn_fixed_sat(0), 3);
}

TEST(Schemas, ReceivedEnumsKeepAnyNumber)
{
    struct Row {
        int kind;
        const char* payload;
        std::function<int(const google::protobuf::Message*)> read;
    } rows[] = {
        {1001, "08 14 18 02", [](auto* m) { return static_cast<const LoginMsg::LoginResponse*>(m)->user_role(); }},
        {1015, "12 02 10 07", [](auto* m) { return static_cast<const UserOpMsg::PageOfUserInfoResponse*>(m)->user_info(0).user_type() + 0; }},
        {1023, "12 02 70 07", [](auto* m) { return static_cast<const UpdClientInfoMsg::ClientInfoResponse*>(m)->client_info(0).client_login_protocol() + 0; }},
        {1033, "12 02 38 07", [](auto* m) { return static_cast<const PPPRAInfoMsg::PPPRAStationInfoResponse*>(m)->client_info(0).login_type() + 0; }},
    };
    // Numbers outside any listed enum value, 2 and 7, must read back unchanged after decoding.
    const int expect[] = {2, 7, 7, 7};
    for (size_t i = 0; i < std::size(rows); ++i) {
        const std::string f = RawFrame(rows[i].kind, 1, Hex(rows[i].payload));
        KYV::KYVProtoMsg* raw = nullptr;
        int n = 0;
        // DecodeFrame hands out a new message through raw; MsgPtr takes ownership on the next
        // line.
        ASSERT_EQ(DecodeFrame(f.data(), static_cast<int>(f.size()), &raw, &n), STATUS_OK) << rows[i].kind;
        MsgPtr msg(raw);
        // payload is the decoded protobuf message, read through each row's cast to the response
        // type the test expects for that kind.
        EXPECT_EQ(rows[i].read(msg->payload), expect[i]) << rows[i].kind;
    }
}

// The protocol drops fields it does not know, and known numbers sent with the
// wrong wire type; this runtime would keep both and send them on again.
TEST(Schemas, UnknownFieldsAreDroppedOnReceipt)
{
    // ack_status 20, field 99 as a varint, field 3 (total_count) as a string,
    // then one station (id 1) holding field 100 and a position holding field 9.
    const std::string f =
        RawFrame(1004, 1, Hex("08 14 98 06 01 1A 01 41 12 09 08 01 A0 06 01 4A 02 48 05"));
    KYV::KYVProtoMsg* raw = nullptr;
    int n = 0;
    ASSERT_EQ(DecodeFrame(f.data(), static_cast<int>(f.size()), &raw, &n), STATUS_OK);
    MsgPtr msg(raw);
    // Of the station only its id survives, and its position stays present but empty, hence 12 04
    // 08 01 4A 00; fields 99 and 100, the string sent as field 3, and field 9 inside the position
    // are gone.
    EXPECT_EQ(ToHex(msg->payload->SerializeAsString()), "08 14 12 04 08 01 4A 00");
    // A clone must carry the same stripped payload.
    std::unique_ptr<KYV::KYVProtoMsg> clone(msg->Clone());
    EXPECT_EQ(ToHex(clone->payload->SerializeAsString()), "08 14 12 04 08 01 4A 00");

    // Every kind, with an unknown field in every message object at every
    // depth: each submessage set, each repeated one with two rows.
    using google::protobuf::FieldDescriptor;
    using google::protobuf::Message;
    // Adds unknown varint field 9999 to a message and recurses into each submessage field, two
    // elements for repeated ones; the recursion ends only if no message type contains itself
    // through its submessage fields.
    std::function<void(Message*)> fill = [&](Message* m) {
        const google::protobuf::Reflection* r = m->GetReflection();
        r->MutableUnknownFields(m)->AddVarint(9999, 1);
        const google::protobuf::Descriptor* d = m->GetDescriptor();
        for (int i = 0; i < d->field_count(); ++i) {
            const FieldDescriptor* field = d->field(i);
            if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE)
                continue;
            if (field->is_repeated()) {
                fill(r->AddMessage(m, field));
                fill(r->AddMessage(m, field));
            } else {
                fill(r->MutableMessage(m, field));
            }
        }
    };
    // Counts the message objects, at any depth, that hold unknown fields; it walks only fields
    // that are set, via ListFields, and zero means no object in the tree holds one.
    std::function<int(const Message&)> unknownIn = [&](const Message& m) {
        const google::protobuf::Reflection* r = m.GetReflection();
        int found = r->GetUnknownFields(m).empty() ? 0 : 1;
        std::vector<const FieldDescriptor*> fields;
        r->ListFields(m, &fields);
        for (const FieldDescriptor* field : fields) {
            if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE)
                continue;
            if (field->is_repeated()) {
                for (int k = 0; k < r->FieldSize(m, field); ++k)
                    found += unknownIn(r->GetRepeatedMessage(m, field, k));
            } else {
                found += unknownIn(r->GetMessage(m, field));
            }
        }
        return found;
    };
    int count = 0;
    const KYVMsgKindInfo* kinds = KYVMsgKindTable(&count);
    for (int i = 0; i < count; ++i) {
        const int kind = kinds[i].kind;
        // Each frame's session follows the kind's rule in the table: -1 for KYV_SESSION_MINUS_ONE,
        // 1 otherwise.
        const int session = kinds[i].session_rule == KYV_SESSION_MINUS_ONE ? -1 : 1;
        // An empty payload decodes to the kind's message type at its defaults; only its type is
        // kept, through New(), and the probe is freed.
        const std::string empty = RawFrame(kind, session, "");
        KYV::KYVProtoMsg* probe = nullptr;
        ASSERT_EQ(DecodeFrame(empty.data(), static_cast<int>(empty.size()), &probe, &n), STATUS_OK) << kind;
        std::unique_ptr<Message> sent(probe->payload->New());
        delete probe;
        fill(sent.get());
        // Guards the check below: if fill placed nothing, zero unknown fields after decoding would
        // prove nothing.
        ASSERT_GT(unknownIn(*sent), 0) << kind;
        const std::string full = RawFrame(kind, session, sent->SerializeAsString());
        KYV::KYVProtoMsg* got = nullptr;
        ASSERT_EQ(DecodeFrame(full.data(), static_cast<int>(full.size()), &got, &n), STATUS_OK) << kind;
        MsgPtr decoded(got);
        EXPECT_EQ(unknownIn(*decoded->payload), 0) << kind << " " << sent->GetDescriptor()->full_name();
        // With its unknown fields dropped, the sent message is what the decoded one must serialise
        // to, so every known field survives decoding unchanged.
        sent->DiscardUnknownFields();
        EXPECT_EQ(ToHex(decoded->payload->SerializeAsString()), ToHex(sent->SerializeAsString())) << kind;
    }
}

// A string that is not UTF-8 fails the whole message; the runtime names the field.
TEST(Schemas, InvalidUtf8RefusesTheWholeMessage)
{
    struct Row {
        int kind;
        const char* payload;
        const char* field;
    } rows[] = {
        {1000, "0A 02 C3 28", "CommonMsg.MessageBody.msg"},
        {1001, "08 14 12 01 FF", "LoginMsg.LoginResponse.login_name"},
        {1004, "08 14 12 04 12 02 C3 28", "StationInfoMsg.BaseStationInfo.access_point"},
        {1015, "12 03 1A 01 80", "UserOpMsg.UserInfo.user_name"},
        {1020, "08 14 12 01 FE", "ServiceOpMsg.ConfigServiceResponse.ctrl_center_version"},
        {2010, "0A 01 C0", "UpdClientInfoMsg.UpdLogInfoNotify.log_info"},
        {1033, "12 03 12 01 FF", "PPPRAInfoMsg.PPPRAStationInfo.station_name"},
    };
    for (const Row& row : rows) {
        // Kinds from 2000 up are framed with session -1, the rest with 1.
        const std::string f = RawFrame(row.kind, row.kind >= 2000 ? -1 : 1, Hex(row.payload));
        KYV::KYVProtoMsg* raw = nullptr;
        int n = 0;
        // The runtime reports the parse failure on stderr and names the field; capturing it lets
        // the test check that name.
        testing::internal::CaptureStderr();
        const int status = DecodeFrame(f.data(), static_cast<int>(f.size()), &raw, &n);
        const std::string log = testing::internal::GetCapturedStderr();
        // A refused payload yields a format error and no message, although the frame around it is
        // well formed.
        EXPECT_EQ(status, STATUS_FORMAT_ERROR) << row.kind;
        EXPECT_EQ(raw, nullptr);
        EXPECT_NE(log.find(row.field), std::string::npos) << row.kind << ": " << log;
    }
}

} // namespace
