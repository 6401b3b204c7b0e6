#include "support/TestPeerSample.h"

#include <algorithm>
#include <memory>

#include <cjson/cJSON.h>

#include "CommonMsg.pb.h"
#include "KYVMsgKind.h"
#include "support/TestPeer.h"

namespace OrvaneTest {

namespace {

using Message = google::protobuf::Message;

// An empty filter keeps every row.
bool Contains(const std::string& text, const std::string& filter) {
    return filter.empty() || text.find(filter) != std::string::npos;
}

void SetBlh(StationInfoMsg::BLH* blh, double b, double l, double h) {
    blh->set_b(b);
    blh->set_l(l);
    blh->set_h(h);
}

// ---- black and white lists (JSON in CommonMsg::MessageBody) ----

struct Lists {
    std::vector<std::string> black;
    std::vector<std::string> white;
};

struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using Json = std::unique_ptr<cJSON, JsonDeleter>;

// The strings of the array under key (other items are skipped); empty when there is none.
std::vector<std::string> Names(const cJSON* data, const char* key) {
    std::vector<std::string> names;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(data, key)) {
        if (cJSON_IsString(item)) names.emplace_back(item->valuestring);
    }
    return names;
}

// A name added to one list leaves the other: a station is on one list at most.
void Add(std::vector<std::string>* to, std::vector<std::string>* other, const std::string& name) {
    other->erase(std::remove(other->begin(), other->end(), name), other->end());
    if (std::find(to->begin(), to->end(), name) == to->end()) to->push_back(name);
}

// Applies one request to the lists and returns the answer's JSON: the request's MsgId
// with both lists as they are now. Empty text for a request that is not understood.
std::string ApplyListRequest(const std::string& text, Lists* lists) {
    Json request(cJSON_Parse(text.c_str()));
    const cJSON* id = cJSON_GetObjectItemCaseSensitive(request.get(), "MsgId");
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(request.get(), "MsgData");
    if (!cJSON_IsNumber(id)) return std::string();
    const int msgId = id->valueint;
    if (msgId == 1001) {
        lists->black = Names(data, "blacklist");
        lists->white = Names(data, "whitelist");
    } else if (msgId == 1002) {
        for (const std::string& name : Names(data, "blacklist")) Add(&lists->black, &lists->white, name);
        for (const std::string& name : Names(data, "whitelist")) Add(&lists->white, &lists->black, name);
    } else if (msgId != 1000) {
        return std::string();
    }
    Json answer(cJSON_CreateObject());
    cJSON* answerData = cJSON_AddObjectToObject(answer.get(), "MsgData");
    for (const auto& list : {std::make_pair("blacklist", &lists->black), std::make_pair("whitelist", &lists->white)}) {
        cJSON* array = cJSON_AddArrayToObject(answerData, list.first);
        for (const std::string& name : *list.second) cJSON_AddItemToArray(array, cJSON_CreateString(name.c_str()));
    }
    cJSON_AddNumberToObject(answer.get(), "MsgId", msgId);
    std::unique_ptr<char, decltype(&cJSON_free)> printed(cJSON_PrintUnformatted(answer.get()), cJSON_free);
    return printed ? std::string(printed.get()) : std::string();
}

}  // namespace

SampleData DefaultSample() {
    SampleData data;
    struct Base {
        const char* name;
        double b, l, h;
    };
    const Base bases[] = {{"SHJD01", 31.3856, 121.2486, 12.4},
                          {"SHPD02", 31.2304, 121.5440, 8.9},
                          {"SHSJ03", 31.0322, 121.2277, 15.1}};
    // Rovers by the base they use: two on the first station, one on each other.
    struct Rover {
        const char* name;
        int base;
        int gpsStatus;
    };
    const Rover rovers[] = {{"rover1", 0, 4}, {"rover2", 0, 5}, {"rover3", 1, 4}, {"rover4", 2, 1}};
    for (size_t i = 0; i < sizeof(bases) / sizeof(bases[0]); ++i) {
        StationInfoMsg::BaseStationInfo base;
        base.set_id(static_cast<uint32_t>(i + 1));
        base.set_access_point(bases[i].name);
        base.set_diff_format("RTCM3.2");
        base.set_recv_speed(static_cast<uint32_t>(1200 + 100 * i));
        base.set_cumulative_data(5000000ull * (i + 1));
        base.set_online_status(1);
        base.set_cumulative_time(static_cast<uint32_t>(3600 * (i + 2) + 61));
        SetBlh(base.mutable_base_station_blh(), bases[i].b, bases[i].l, bases[i].h);
        base.set_rover_station_num(static_cast<uint32_t>(
            std::count_if(std::begin(rovers), std::end(rovers), [i](const Rover& r) { return r.base == int(i); })));
        base.set_online_time("2024-03-05 08:00:00");
        base.set_ip("127.0.0.1");
        base.set_port(2101);
        data.bases.push_back(base);
    }
    for (size_t i = 0; i < sizeof(rovers) / sizeof(rovers[0]); ++i) {
        const Base& base = bases[rovers[i].base];
        StationInfoMsg::RoverStationInfo rover;
        rover.set_id(static_cast<uint32_t>(i + 1));
        rover.set_rover_station_name(rovers[i].name);
        rover.set_access_point(base.name);
        rover.set_station_name(base.name);
        rover.set_send_speed(300);
        rover.set_cumulative_data(204800ull * (i + 1));
        rover.set_online_time("2024-03-05 09:00:00");
        rover.set_cumulative_time(static_cast<uint32_t>(1800 + i));
        rover.set_gps_status(static_cast<uint32_t>(rovers[i].gpsStatus));
        rover.set_used_sat_num(static_cast<uint32_t>(18 + i));
        rover.set_diff_time(1.5);
        SetBlh(rover.mutable_base_station_blh(), base.b, base.l, base.h);
        SetBlh(rover.mutable_rover_station_blh(), base.b + 0.05 * double(i + 1), base.l + 0.04, 10.0);
        rover.set_ip("127.0.0.1");
        rover.set_port(static_cast<uint32_t>(40000 + i));
        StationInfoMsg::GpsTime* time = rover.mutable_gps_time();
        time->set_year(2024);
        time->set_month(3);
        time->set_day(5);
        time->set_hour(9);
        time->set_minute(30);
        time->set_second(12.5);
        rover.set_speed(2.5 * double(i));
        data.rovers.push_back(rover);
    }
    struct User {
        UserOpMsg::USER_TYPE type;
        const char* name;
        UserOpMsg::USER_ROLE role;
        const char* expires;  // empty: an activation period not started yet
    };
    const User users[] = {
        {UserOpMsg::USER_TYPE_BASE_STATION, "SHJD01", UserOpMsg::USER_ROLE_COMMON, "2030/12/31 00:00:00"},
        {UserOpMsg::USER_TYPE_BASE_STATION, "SHPD02", UserOpMsg::USER_ROLE_COMMON, "2030/12/31 00:00:00"},
        {UserOpMsg::USER_TYPE_BASE_STATION, "SHSJ03", UserOpMsg::USER_ROLE_COMMON, "2030/12/31 00:00:00"},
        {UserOpMsg::USER_TYPE_ROVER_STATION, "rover1", UserOpMsg::USER_ROLE_COMMON, "2027/6/30 00:00:00"},
        {UserOpMsg::USER_TYPE_ROVER_STATION, "rover2", UserOpMsg::USER_ROLE_COMMON, "2027/6/30 00:00:00"},
        {UserOpMsg::USER_TYPE_ROVER_STATION, "guest", UserOpMsg::USER_ROLE_COMMON, ""},
        {UserOpMsg::USER_TYPE_ADMINISTRATOR, "admin", UserOpMsg::USER_ROLE_SUPER, "2030/12/31 00:00:00"},
        {UserOpMsg::USER_TYPE_ADMINISTRATOR, "operator", UserOpMsg::USER_ROLE_COMMON, "2030/12/31 00:00:00"},
    };
    for (size_t i = 0; i < sizeof(users) / sizeof(users[0]); ++i) {
        UserOpMsg::UserInfo user;
        user.set_id(static_cast<uint32_t>(i + 1));
        user.set_user_type(users[i].type);
        user.set_user_name(users[i].name);
        user.set_user_password("sample");
        user.set_contact_person("Li Wei");
        user.set_contact_phone("021-5550100");
        user.set_mail(std::string(users[i].name) + "@example.com");
        user.set_company("Orvane");
        user.set_register_time("2024/03/05 14:07:09");
        user.set_user_role(users[i].role);
        user.set_expiredate_time(users[i].expires);
        data.users.push_back(user);
    }
    ServiceOpMsg::ConfigServiceInfo& config = data.config;
    config.set_protocol_type(ServiceOpMsg::PROTOCOL_TYPE_NTRIP1);
    config.set_port(2101);
    config.set_base_auto_offline_time(60);
    config.set_base_login_mode(ServiceOpMsg::STATION_LOGIN_MODE_VERITY);
    config.set_rover_login_mode(ServiceOpMsg::STATION_LOGIN_MODE_VERITY);
    config.set_use_software_name(0);
    config.set_broadcast_nearest(1);
    config.set_one_account_multi_user(1);
    config.set_user_count(3);
    config.set_rover_gga_log(1);
    data.version = "orvane_testpeer sample caster 1.0";
    data.blacklist = {"SHSJ03"};
    data.whitelist = {"SHJD01", "SHPD02"};
    return data;
}

void ServeSample(TestPeer& peer, SampleData data) {
    peer.SetPageFixture(KYV_MSG_PAGE_OF_BASE_STATION_REQUEST, data.bases);
    peer.SetPageFilter(KYV_MSG_PAGE_OF_BASE_STATION_REQUEST, [](const Message& request, const Message& row) {
        return Contains(static_cast<const StationInfoMsg::BaseStationInfo&>(row).access_point(),
                        static_cast<const StationInfoMsg::PageOfBaseStationInfoRequest&>(request).base_name());
    });
    peer.SetPageFixture(KYV_MSG_PAGE_OF_ROVER_STATION_REQUEST, data.rovers);
    peer.SetPageFilter(KYV_MSG_PAGE_OF_ROVER_STATION_REQUEST, [](const Message& request, const Message& row) {
        const auto& page = static_cast<const StationInfoMsg::PageOfRoverStationInfoRequest&>(request);
        const auto& rover = static_cast<const StationInfoMsg::RoverStationInfo&>(row);
        return Contains(rover.access_point(), page.base_name()) &&
               Contains(rover.rover_station_name(), page.rover_name());
    });
    peer.SetPageFixture(KYV_MSG_PAGE_OF_USER_REQUEST, data.users);
    peer.SetPageFilter(KYV_MSG_PAGE_OF_USER_REQUEST, [](const Message& request, const Message& row) {
        const auto& page = static_cast<const UserOpMsg::PageOfUserInfoRequest&>(request);
        const auto& user = static_cast<const UserOpMsg::UserInfo&>(row);
        return (page.user_type() == UserOpMsg::USER_TYPE_UNKNOWN || user.user_type() == page.user_type()) &&
               Contains(user.user_name(), page.user_name());
    });

    // The responders run one at a time on the peer's thread: what they keep needs no lock.
    auto config = std::make_shared<ServiceOpMsg::ConfigServiceInfo>(data.config);
    auto configAnswer = [config](const PeerFrame& frame) -> std::unique_ptr<Message> {
        ServiceOpMsg::ConfigServiceRequest request;
        if (frame.kind == KYV_MSG_CONFIG_SERVICE_REQUEST && request.ParseFromString(frame.payload) &&
            request.has_config_info())
            *config = request.config_info();
        auto answer = std::make_unique<ServiceOpMsg::ConfigServiceResponse>();
        answer->set_ack_status(20);
        *answer->mutable_config_info() = *config;
        return answer;
    };
    peer.SetResponder(KYV_MSG_GET_SERVICE_CONFIG_REQUEST, configAnswer);
    peer.SetResponder(KYV_MSG_CONFIG_SERVICE_REQUEST, configAnswer);
    peer.SetResponder(KYV_MSG_GET_SERVER_VERSION_REQUEST, [version = data.version](const PeerFrame&) {
        auto answer = std::make_unique<ServiceOpMsg::ConfigServiceResponse>();
        answer->set_ack_status(20);
        answer->set_ctrl_center_version(version);
        return std::unique_ptr<Message>(std::move(answer));
    });
    auto lists = std::make_shared<Lists>(Lists{std::move(data.blacklist), std::move(data.whitelist)});
    peer.SetResponder(KYV_MSG_COMMON_REQUEST, [lists](const PeerFrame& frame) {
        CommonMsg::MessageBody request;
        auto answer = std::make_unique<CommonMsg::MessageBody>();
        answer->set_ack_status(20);
        if (request.ParseFromString(frame.payload)) answer->set_msg(ApplyListRequest(request.msg(), lists.get()));
        return std::unique_ptr<Message>(std::move(answer));
    });
}

}  // namespace OrvaneTest
