/*
 * Checks the library's message-kind table against a table written out here row by row: each kind's
 * protobuf type, its session-id rule and which extra header fields it keeps. FillNonDefault and
 * NewMessage build a non-default message of each listed type. That message is packed with
 * PackFrameEx and decoded with DecodeFrame, which proves every kind round-trips with its payload
 * intact. The table also drives the session-id test over extreme ids. The last tests cover the
 * shared per-group factories, empty payloads, and the default state, deletion and deep cloning of
 * KYVProtoMsg.
 */
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <climits>
#include <string>

#include "KYVGProtoDecoding.h"
#include "ProtoTestUtil.h"

using namespace prototest;
using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

namespace {

// The order must match the library's enum values, because the two are compared as integers.
enum Rule { NONNEG, MINUS1, ANY };
// NONE keeps no extras, BOTH keeps aux_byte and aux_word, and BYTE keeps only aux_byte, as the
// round-trip test expects.
enum Aux { NONE, BOTH, BYTE };

// Rows are compared with the library table index by index, so their order must match it too.
struct KindRow {
    int kind;
    const char* type; // protobuf full name
    Rule rule;
    Aux aux;
};

// The kind table as the protocol defines it, written out independently of the
// library's own list.
const KindRow kKinds[] = {
    {0, "CommonMsg.MessageBody", NONNEG, NONE},
    {1, "LoginMsg.LoginRequest", NONNEG, NONE},
    {2, "LoginMsg.LoginRequest", NONNEG, NONE},
    {3, "StationInfoMsg.BaseStationInfoRequest", NONNEG, NONE},
    {4, "StationInfoMsg.PageOfBaseStationInfoRequest", NONNEG, NONE},
    {5, "StationInfoMsg.RoverStationInfoRequest", NONNEG, NONE},
    {6, "StationInfoMsg.PageOfRoverStationInfoRequest", NONNEG, NONE},
    {7, "StationInfoMsg.BaseStationInfoRequest", NONNEG, NONE},
    {8, "StationInfoMsg.BaseStationInfoRequest", NONNEG, NONE},
    {9, "StationInfoMsg.RoverStationInfoRequest", NONNEG, NONE},
    {10, "StationInfoMsg.BaseStationInfoRequest", NONNEG, NONE},
    {11, "UserOpMsg.UserOpRequest", NONNEG, NONE},
    {12, "UserOpMsg.UserOpRequest", NONNEG, NONE},
    {13, "UserOpMsg.UserOpRequest", NONNEG, NONE},
    {14, "UserOpMsg.UserOpRequest", NONNEG, NONE},
    {15, "UserOpMsg.PageOfUserInfoRequest", NONNEG, NONE},
    {16, "ServiceOpMsg.ConfigServiceRequest", NONNEG, NONE},
    {17, "ServiceOpMsg.ConfigServiceRequest", NONNEG, NONE},
    {18, "ServiceOpMsg.ConfigServiceRequest", NONNEG, NONE},
    {21, "ServiceOpMsg.ConfigServiceRequest", NONNEG, NONE},
    {22, "UpdClientInfoMsg.pageofClientInfoRequest", NONNEG, NONE},
    {23, "UpdClientInfoMsg.ClientInfoRequest", NONNEG, NONE},
    {24, "UpdClientInfoMsg.ClientInfoRequest", NONNEG, NONE},
    {25, "UpdClientInfoMsg.ClientInfoRequest", NONNEG, NONE},
    {26, "UpdClientInfoMsg.ClientInfoRequest", NONNEG, NONE},
    {27, "UpdClientInfoMsg.ClientInfoRequest", NONNEG, NONE},
    {28, "UpdClientInfoMsg.ClientInfoRequest", NONNEG, NONE},
    {29, "UpdClientInfoMsg.GetUpdCalculateParaRequest", NONNEG, NONE},
    {30, "UpdClientInfoMsg.SaveUpdCalculateParaRequest", NONNEG, NONE},
    {31, "UpdClientInfoMsg.RestartUpdServerRequest", NONNEG, NONE},
    {32, "PPPRAInfoMsg.PPPRApageofStationInfoRequest", NONNEG, NONE},
    {33, "PPPRAInfoMsg.PPPRApageofUserInfoRequest", NONNEG, NONE},
    {34, "PPPRAInfoMsg.PPPRAStationRequest", NONNEG, NONE},
    {35, "PPPRAInfoMsg.PPPRAStationRequest", NONNEG, NONE},
    {36, "PPPRAInfoMsg.PPPRAStationRequest", NONNEG, NONE},
    {37, "PPPRAInfoMsg.PPPRAStationRequest", NONNEG, NONE},
    {38, "PPPRAInfoMsg.PPPRAStationRequest", NONNEG, NONE},
    {39, "PPPRAInfoMsg.PPPRAStationRequest", NONNEG, NONE},
    {40, "PPPRAInfoMsg.PPPRAStationRequest", NONNEG, NONE},
    {41, "PPPRAInfoMsg.PPPRAStationRequest", NONNEG, NONE},
    {42, "StationInfoMsg.RoverStationInfoRequest", NONNEG, NONE},
    {43, "UpdClientInfoMsg.ClientInfoRequest", NONNEG, NONE},
    {44, "PPPRAInfoMsg.PPPRAStationRequest", NONNEG, NONE},
    {45, "PPPRAInfoMsg.PPPRAStationInfo", NONNEG, NONE},
    {46, "ServiceOpMsg.WarnConfigRequest", NONNEG, NONE},
    {47, "ServiceOpMsg.WarnConfigRequest", NONNEG, NONE},
    {1000, "CommonMsg.MessageBody", NONNEG, NONE},
    {1001, "LoginMsg.LoginResponse", NONNEG, NONE},
    {1003, "StationInfoMsg.BaseStationInfoResponse", NONNEG, BOTH},
    {1004, "StationInfoMsg.BaseStationInfoResponse", NONNEG, BOTH},
    {1005, "StationInfoMsg.RoverStationInfoResponse", NONNEG, BOTH},
    {1006, "StationInfoMsg.RoverStationInfoResponse", NONNEG, BOTH},
    {1007, "StationInfoMsg.BaseStationInfoResponse", NONNEG, NONE},
    {1008, "StationInfoMsg.BaseStationInfoResponse", NONNEG, NONE},
    {1009, "StationInfoMsg.RoverStationInfoResponse", NONNEG, NONE},
    {1010, "StationInfoMsg.BaseStationInfoResponse", NONNEG, NONE},
    {1011, "UserOpMsg.UserOpResponse", NONNEG, NONE},
    {1012, "UserOpMsg.UserOpResponse", NONNEG, NONE},
    {1013, "UserOpMsg.UserOpResponse", NONNEG, NONE},
    {1014, "UserOpMsg.UserOpResponse", NONNEG, NONE},
    {1015, "UserOpMsg.PageOfUserInfoResponse", NONNEG, BOTH},
    {1016, "ServiceOpMsg.ConfigServiceResponse", NONNEG, NONE},
    {1017, "ServiceOpMsg.ConfigServiceResponse", NONNEG, NONE},
    {1020, "ServiceOpMsg.ConfigServiceResponse", NONNEG, NONE},
    {1021, "ServiceOpMsg.WarnConfigResponse", NONNEG, NONE},
    {1022, "ServiceOpMsg.WarnConfigResponse", NONNEG, NONE},
    {1023, "UpdClientInfoMsg.ClientInfoResponse", NONNEG, BYTE},
    {1024, "UpdClientInfoMsg.ClientInfoResponse", NONNEG, BYTE},
    {1025, "UpdClientInfoMsg.ClientInfoResponse", NONNEG, BYTE},
    {1026, "UpdClientInfoMsg.ClientInfoResponse", NONNEG, BYTE},
    {1027, "UpdClientInfoMsg.ClientInfoResponse", NONNEG, BYTE},
    {1028, "UpdClientInfoMsg.ClientInfoResponse", NONNEG, BYTE},
    {1029, "UpdClientInfoMsg.ClientInfoResponse", NONNEG, BYTE},
    {1030, "UpdClientInfoMsg.GetUpdCalculateParaResponse", NONNEG, BYTE},
    {1031, "UpdClientInfoMsg.SaveUpdCalculateParaResponse", NONNEG, BYTE},
    {1032, "UpdClientInfoMsg.RestartUpdServerResponse", NONNEG, BYTE},
    {1033, "PPPRAInfoMsg.PPPRAStationInfoResponse", NONNEG, BYTE},
    {1034, "PPPRAInfoMsg.PPPRAUserInfoResponse", NONNEG, BYTE},
    {1035, "PPPRAInfoMsg.PPPRAUserInfoResponse", NONNEG, BYTE},
    {1036, "PPPRAInfoMsg.PPPRAUserInfoResponse", NONNEG, BYTE},
    {1037, "PPPRAInfoMsg.PPPRAUserInfoResponse", NONNEG, BYTE},
    {1038, "PPPRAInfoMsg.PPPRAUserInfoResponse", NONNEG, BYTE},
    {1039, "PPPRAInfoMsg.PPPRAUserInfoResponse", NONNEG, BYTE},
    {1040, "PPPRAInfoMsg.PPPRAUserInfoResponse", NONNEG, BYTE},
    {1041, "PPPRAInfoMsg.PPPRAUserInfoResponse", NONNEG, BYTE},
    {1042, "PPPRAInfoMsg.PPPRAUserInfoResponse", NONNEG, BYTE},
    {1043, "StationInfoMsg.RoverStationInfoResponse", NONNEG, BOTH},
    {1044, "UpdClientInfoMsg.ClientInfoResponse", NONNEG, BYTE},
    {1045, "PPPRAInfoMsg.PPPRAStationInfoResponse", NONNEG, BYTE},
    {1046, "PPPRAInfoMsg.PPPRAStationInfoResponse", NONNEG, BYTE},
    {2000, "StationInfoMsg.BaseStationInfoResponse", MINUS1, NONE},
    {2002, "StationInfoMsg.BaseStationInfoResponse", MINUS1, NONE},
    {2003, "StationInfoMsg.BaseStationInfoResponse", MINUS1, NONE},
    {2004, "StationInfoMsg.RoverStationInfoResponse", MINUS1, NONE},
    {2005, "StationInfoMsg.RoverStationInfoResponse", MINUS1, NONE},
    {2009, "UserOpMsg.UserOpResponse", ANY, NONE},
    {2010, "UpdClientInfoMsg.UpdLogInfoNotify", ANY, NONE},
    {2011, "ServiceOpMsg.ServiceStatusMsg", ANY, NONE},
};

// The library stores C++ names, so "CommonMsg::MessageBody" becomes "CommonMsg.MessageBody" for
// comparison.
std::string DotName(const char* cpp_name)
{
    std::string s = cpp_name;
    for (size_t at; (at = s.find("::")) != std::string::npos;)
        s.replace(at, 2, ".");
    return s;
}

// Give every field of a message a value other than its default (one level of
// nested messages, one element in repeated fields), so a round trip shows that
// each field travels.
void FillNonDefault(Message* msg, int depth = 0)
{
    // The fields are reached through reflection, so every listed message type is filled without
    // per-type code.
    const Descriptor* d = msg->GetDescriptor();
    const auto* r = msg->GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        // Adding 1 to the field number keeps every value away from 0, which would not travel as a
        // default.
        const int v = f->number() + 1;
        if (f->is_repeated()) {
            switch (f->cpp_type()) {
            case FieldDescriptor::CPPTYPE_INT32: r->AddInt32(msg, f, v); r->AddInt32(msg, f, -v); break;
            case FieldDescriptor::CPPTYPE_MESSAGE:
                // The recursion stops at depth 2, so messages nested deeper stay empty.
                if (depth < 2)
                    FillNonDefault(r->AddMessage(msg, f), depth + 1);
                break;
            // Any field type not handled here stops the test rather than leaving a field at its
            // default.
            default: FAIL() << "unexpected repeated type in " << f->full_name();
            }
            continue;
        }
        switch (f->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32: r->SetInt32(msg, f, -v); break;
        // The 64-bit and unsigned values are well outside 32-bit or signed range, so truncation or
        // sign errors change the bytes.
        case FieldDescriptor::CPPTYPE_INT64: r->SetInt64(msg, f, -(int64_t(1) << 40) - v); break;
        case FieldDescriptor::CPPTYPE_UINT32: r->SetUInt32(msg, f, 0x80000000u + v); break;
        case FieldDescriptor::CPPTYPE_UINT64: r->SetUInt64(msg, f, (uint64_t(1) << 50) + v); break;
        case FieldDescriptor::CPPTYPE_DOUBLE: r->SetDouble(msg, f, v + 0.25); break;
        case FieldDescriptor::CPPTYPE_BOOL: r->SetBool(msg, f, true); break;
        case FieldDescriptor::CPPTYPE_ENUM: r->SetEnumValue(msg, f, v % 2 ? 1 : 7); break;
        // Each string gets the field's own name behind a fixed prefix, so the fields differ and
        // the UTF-8 checks see non-ASCII text.
        case FieldDescriptor::CPPTYPE_STRING: r->SetString(msg, f, "\xE5\x9F\xBA" + f->name()); break;
        case FieldDescriptor::CPPTYPE_MESSAGE:
            if (depth < 2)
                FillNonDefault(r->MutableMessage(msg, f), depth + 1);
            break;
        default: FAIL() << "unexpected type in " << f->full_name();
        }
    }
}

std::unique_ptr<Message> NewMessage(const std::string& full_name)
{
    const Descriptor* d =
        google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(full_name);
    // A name that is not in the generated pool gives nullptr, and the caller's ASSERT turns that
    // into a failure.
    if (!d)
        return nullptr;
    return std::unique_ptr<Message>(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(d)->New());
}

TEST(MsgKind, TableHoldsEveryKindWithItsTypeRuleAndExtras)
{
    int count = 0;
    const KYVMsgKindInfo* table = KYVMsgKindTable(&count);
    // The counts must agree before rows are compared, so a missing or extra kind fails here first.
    ASSERT_EQ(count, static_cast<int>(std::size(kKinds)));
    for (int i = 0; i < count; ++i) {
        const KindRow& want = kKinds[i];
        EXPECT_EQ(table[i].kind, want.kind);
        EXPECT_EQ(DotName(table[i].type_name), want.type) << want.kind;
        EXPECT_EQ(static_cast<int>(table[i].session_rule), static_cast<int>(want.rule)) << want.kind;
        EXPECT_EQ(static_cast<int>(table[i].aux_copy), static_cast<int>(want.aux)) << want.kind;
        // The lookup must return the entry inside the table itself, not a copy.
        EXPECT_EQ(FindMsgKind(want.kind), &table[i]);
    }
    // These are gaps inside the ranges plus values just past them, all unknown.
    for (int unknown : {-1, 19, 20, 48, 999, 1002, 1018, 1019, 1047, 2001, 2006, 2007, 2008, 2012})
        EXPECT_EQ(FindMsgKind(unknown), nullptr) << unknown;
}

// Every kind: a non-default message packed with extras 7 and 9 decodes to the
// right type, kind and session id, keeps the extras its kind keeps, and carries
// the same payload.
TEST(MsgKind, RoundTripOverTheWholeTable)
{
    for (const KindRow& row : kKinds) {
        SCOPED_TRACE(row.kind);
        std::unique_ptr<Message> sent = NewMessage(row.type);
        ASSERT_TRUE(sent);
        FillNonDefault(sent.get());
        // MINUS1 kinds get -1 and all others 4242, so every frame passes its own session-id rule.
        const int session_id = row.rule == MINUS1 ? -1 : 4242;
        std::vector<char> buf(8192);
        int length = 0;
        // Extras 7 and 9 are written for every kind, and decoding then shows which kind keeps
        // them.
        ASSERT_EQ(PackFrameEx(row.kind, session_id, 7, 9, sent.get(), buf.data(),
                              static_cast<int>(buf.size()), &length), 0);

        KYV::KYVProtoMsg* raw = nullptr;
        int frame_length = 0;
        ASSERT_EQ(DecodeFrame(buf.data(), length, &raw, &frame_length), STATUS_OK);
        MsgPtr got(raw);
        EXPECT_EQ(frame_length, length);
        EXPECT_EQ(got->GetMsgKind(), row.kind);
        EXPECT_EQ(got->msg_kind, row.kind);
        EXPECT_EQ(got->session_id, session_id);
        EXPECT_EQ(got->GetClassId(), 22000);
        // aux_byte survives for BOTH and BYTE kinds, while aux_word survives only for BOTH.
        EXPECT_EQ(got->aux_byte, row.aux == NONE ? 0 : 7);
        EXPECT_EQ(got->aux_word, row.aux == BOTH ? 9u : 0u);
        ASSERT_NE(got->payload, nullptr);
        EXPECT_EQ(got->payload->GetTypeName(), row.type);
        // Equal serialisations show that every field filled above made it across.
        EXPECT_EQ(got->payload->SerializeAsString(), sent->SerializeAsString());
    }
}

TEST(MsgKind, SessionIdRulePerKind)
{
    for (const KindRow& row : kKinds) {
        for (int session_id : {INT_MIN, -2, -1, 0, 5, INT_MAX}) {
            // Six ids per kind, extremes included, are accepted or rejected by the row's rule
            // alone.
            const bool accepted = row.rule == ANY || (row.rule == MINUS1 && session_id == -1) ||
                                  (row.rule == NONNEG && session_id >= 0);
            // An empty payload makes the session-id rule the only check that can fail.
            const std::string f = RawFrame(row.kind, session_id, "");
            KYV::KYVProtoMsg* raw = nullptr;
            int frame_length = 0;
            const int status = DecodeFrame(f.data(), static_cast<int>(f.size()), &raw, &frame_length);
            MsgPtr got(raw);
            EXPECT_EQ(status, accepted ? STATUS_OK : STATUS_FORMAT_ERROR)
                << "kind " << row.kind << " session id " << session_id;
            // Only an accepted frame yields a message, and it must carry the id unchanged.
            if (got) {
                EXPECT_EQ(got->session_id, session_id);
            }
        }
    }
}

TEST(MsgKind, SharedFactoriesTakeTheKind)
{
    const std::string station = RawFrame(37, 1, Hex("12 00"));
    // The shared factory takes the kind as an argument and records it, so 37 gets its own
    // msg_kind.
    MsgPtr m37(CreateMsg_35to41(station.data(), 2, 37));
    ASSERT_TRUE(m37);
    EXPECT_EQ(m37->msg_kind, 37);
    EXPECT_EQ(m37->payload->GetTypeName(), "PPPRAInfoMsg.PPPRAStationRequest");

    const std::string answer = RawFrame(1040, 1, "", 7, 9);
    MsgPtr m1040(CreateMsg_1036to1042(answer.data(), 0, 1040));
    ASSERT_TRUE(m1040);
    EXPECT_EQ(m1040->msg_kind, 1040);
    EXPECT_EQ(m1040->aux_byte, 7);
    // Kind 1040 is a BYTE kind, so aux_word 9 is dropped while aux_byte 7 is kept.
    EXPECT_EQ(m1040->aux_word, 0u);
    EXPECT_EQ(m1040->payload->GetTypeName(), "PPPRAInfoMsg.PPPRAUserInfoResponse");

    // A kind outside a factory's group is refused with nullptr.
    EXPECT_EQ(CreateMsg_35to41(station.data(), 2, 42), nullptr) << "kind outside the group";
    EXPECT_EQ(CreateMsg_1036to1042(answer.data(), 0, 1035), nullptr);
}

// An empty payload is a valid status notice, and its fields read as zero.
TEST(MsgKind, EmptyStatusNoticeReadsAsZero)
{
    const std::string f = RawFrame(2011, -1, "");
    MsgPtr msg(CreateMsg_2011(f.data(), 0));
    ASSERT_TRUE(msg);
    auto* status = dynamic_cast<ServiceOpMsg::ServiceStatusMsg*>(msg->payload);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->status(), 0);
    EXPECT_EQ(status->heart_beat(), 0);
}

// ---- decoded message classes ----------------------------------------------

TEST(KYVProtoMsg, DefaultStateAndDelete)
{
    // The message is created and deleted through its base class pointer.
    Tavrel::LogRoot* root = new KYV::KYVProtoMsg;
    auto* msg = static_cast<KYV::KYVProtoMsg*>(root);
    EXPECT_EQ(msg->session_id, -1);
    EXPECT_EQ(msg->aux_byte, 0);
    EXPECT_EQ(msg->aux_word, 0u);
    EXPECT_EQ(msg->msg_kind, -1);
    EXPECT_EQ(msg->payload, nullptr);
    EXPECT_EQ(root->GetClassId(), KYV_PROTO_MSG_CLASS_ID);
    EXPECT_EQ(root->GetMsgKind(), -1);
    // It must also be reachable as a SessionMsg.
    EXPECT_NE(dynamic_cast<Tavrel::SessionMsg*>(root), nullptr);
    delete root;
}

TEST(KYVProtoMsg, CloneIsIndependentOfItsSource)
{
    StationInfoMsg::BaseStationInfoResponse page;
    page.set_total_count(19);
    page.add_base_station_info()->set_access_point("MP1");
    const std::string f = RawFrame(1004, 88, page.SerializeAsString(), 3, 4);
    KYV::KYVProtoMsg* raw = nullptr;
    int frame_length = 0;
    ASSERT_EQ(DecodeFrame(f.data(), static_cast<int>(f.size()), &raw, &frame_length), STATUS_OK);

    Tavrel::LogRoot* source = raw;
    // The clone is taken through the base class, so the virtual Clone is what gets tested.
    std::unique_ptr<Tavrel::LogRoot> copy(source->Clone());
    // Change the source's payload, then delete it: the clone must not notice.
    static_cast<StationInfoMsg::BaseStationInfoResponse*>(raw->payload)
        ->mutable_base_station_info(0)->set_access_point("changed");
    // The payload is changed before the source is deleted, so a shared payload would show up
    // either as the changed text or as a use after free.
    delete source;

    auto* clone = dynamic_cast<KYV::KYVProtoMsg*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->session_id, 88);
    EXPECT_EQ(clone->msg_kind, 1004);
    EXPECT_EQ(clone->aux_byte, 3);
    EXPECT_EQ(clone->aux_word, 4u);
    auto* payload = dynamic_cast<StationInfoMsg::BaseStationInfoResponse*>(clone->payload);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->SerializeAsString(), page.SerializeAsString());

    // And the other way round: a clone of a clone, the first deleted first.
    std::unique_ptr<KYV::KYVProtoMsg> second(clone->Clone());
    copy.reset();
    EXPECT_EQ(second->payload->SerializeAsString(), page.SerializeAsString());
}

} // namespace
