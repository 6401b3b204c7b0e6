/*
 * Builds the sample data a small or busy caster would hold and scripts a TestPeer to answer from
 * it. DefaultSample gives a fixed set of three bases, four rovers, accounts, configuration and
 * lists. LargeSample keeps those accounts, configuration and lists but replaces the stations with
 * generated rings around a centre, adds UPD clients and turns on changing counters. ServeSample
 * registers page fixtures, filters, row changers and responders. The configuration and lists live
 * in shared_ptrs captured by the responders, so a change made by one request shows in later
 * answers. NoticeMixMaker returns a closure whose shared State turns each call into the next
 * notice of a fixed rotation.
 */
#include "support/TestPeerSample.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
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
    // Case-sensitive: filter "SH" keeps "SHJD01", "sh" keeps nothing.
    return filter.empty() || text.find(filter) != std::string::npos;
}

void SetBlh(StationInfoMsg::BLH* blh, double b, double l, double h) {
    blh->set_b(b);
    blh->set_l(l);
    blh->set_h(h);
}

// ---- black and white lists (JSON in CommonMsg::MessageBody) ----

struct Lists {
    // Held by the list responder between requests, in the order names were added.
    std::vector<std::string> black;
    std::vector<std::string> white;
};

// Lets the request and answer trees be freed on every return path of ApplyListRequest, the early
// empty returns included.
struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using Json = std::unique_ptr<cJSON, JsonDeleter>;

// The strings of the array under key (other items are skipped); empty when there is none.
std::vector<std::string> Names(const cJSON* data, const char* key) {
    std::vector<std::string> names;
    const cJSON* item = nullptr;
    // A missing MsgData or key yields null, over which cJSON_ArrayForEach runs zero times, so the
    // result is empty.
    cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(data, key)) {
        if (cJSON_IsString(item)) names.emplace_back(item->valuestring);
    }
    return names;
}

// A name added to one list leaves the other: a station is on one list at most.
void Add(std::vector<std::string>* to, std::vector<std::string>* other, const std::string& name) {
    // Erase-remove drops every copy from the other list, and the find keeps the target free of
    // duplicates. E.g. white {A, B} plus black A gives white {B} and black {…, A}.
    other->erase(std::remove(other->begin(), other->end(), name), other->end());
    if (std::find(to->begin(), to->end(), name) == to->end()) to->push_back(name);
}

// Applies one request to the lists and returns the answer's JSON: the request's MsgId
// with both lists as they are now. Empty text for a request that is not understood.
std::string ApplyListRequest(const std::string& text, Lists* lists) {
    // A parse failure gives null; the lookups then return null, and the IsNumber test answers with
    // empty text.
    Json request(cJSON_Parse(text.c_str()));
    const cJSON* id = cJSON_GetObjectItemCaseSensitive(request.get(), "MsgId");
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(request.get(), "MsgData");
    if (!cJSON_IsNumber(id)) return std::string();
    const int msgId = id->valueint;
    // Replace: a key missing from MsgData empties that list, so a 1001 naming only a blacklist
    // clears the white list.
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
    // The answer's MsgData holds both arrays in list order, and MsgId is added after it.
    for (const auto& list : {std::make_pair("blacklist", &lists->black), std::make_pair("whitelist", &lists->white)}) {
        cJSON* array = cJSON_AddArrayToObject(answerData, list.first);
        for (const std::string& name : *list.second) cJSON_AddItemToArray(array, cJSON_CreateString(name.c_str()));
    }
    cJSON_AddNumberToObject(answer.get(), "MsgId", msgId);
    std::unique_ptr<char, decltype(&cJSON_free)> printed(cJSON_PrintUnformatted(answer.get()), cJSON_free);
    // A failed print yields null, answered as empty text like an unknown request.
    return printed ? std::string(printed.get()) : std::string();
}

// Base station index of a sample, online, with the sample's data volumes and durations.
StationInfoMsg::BaseStationInfo BaseRow(size_t i, const std::string& name, double b, double l, double h,
                                        uint32_t rovers) {
    // Ids start at 1 and the counters grow with i. E.g. i = 2 gives id 3, speed 1400, data
    // 15000000 and time 3600 * 4 + 61 = 14461.
    StationInfoMsg::BaseStationInfo base;
    base.set_id(static_cast<uint32_t>(i + 1));
    base.set_access_point(name);
    base.set_diff_format("RTCM3.2");
    base.set_recv_speed(static_cast<uint32_t>(1200 + 100 * i));
    base.set_cumulative_data(5000000ull * (i + 1));
    base.set_online_status(1);
    base.set_cumulative_time(static_cast<uint32_t>(3600 * (i + 2) + 61));
    SetBlh(base.mutable_base_station_blh(), b, l, h);
    base.set_rover_station_num(rovers);
    base.set_online_time("2024-03-05 08:00:00");
    base.set_ip("127.0.0.1");
    base.set_port(2101);
    return base;
}

// Rover index of a sample on the given base, at (b, l).
StationInfoMsg::RoverStationInfo RoverRow(size_t i, const std::string& name, const StationInfoMsg::BaseStationInfo& base,
                                          int gpsStatus, double b, double l) {
    // The mount point and station name come from the base, and its BLH is copied, so each rover
    // row also carries its base's position.
    StationInfoMsg::RoverStationInfo rover;
    rover.set_id(static_cast<uint32_t>(i + 1));
    rover.set_rover_station_name(name);
    rover.set_access_point(base.access_point());
    rover.set_station_name(base.access_point());
    rover.set_send_speed(300);
    rover.set_cumulative_data(204800ull * (i + 1));
    rover.set_online_time("2024-03-05 09:00:00");
    rover.set_cumulative_time(static_cast<uint32_t>(1800 + i));
    rover.set_gps_status(gpsStatus);
    // Used satellites cycle with i, e.g. i = 13 gives 18 + 1 = 19.
    rover.set_used_sat_num(static_cast<int32_t>(18 + i % 12));
    rover.set_diff_time(1.5);
    *rover.mutable_base_station_blh() = base.base_station_blh();
    SetBlh(rover.mutable_rover_station_blh(), b, l, 10.0);
    rover.set_ip("127.0.0.1");
    rover.set_port(static_cast<uint32_t>(40000 + i));
    StationInfoMsg::GpsTime* time = rover.mutable_gps_time();
    time->set_year(2024);
    time->set_month(3);
    time->set_day(5);
    time->set_hour(9);
    time->set_minute(30);
    time->set_second(12.5);
    rover.set_speed(2.5 * double(i % 8));
    return rover;
}

// The counters of a station row as the answer-th answer after the stored one shows them:
// each moves on with every answer.
void MoveBaseCounters(google::protobuf::Message& row, int64_t answer) {
    // The cast holds because ServeSample installs this changer only for the base page. Each call
    // starts from the stored row: answer 3 on a speed of 1200 adds 3600 to the data and 3 to the
    // time, and adds 111 (3 * 37 % 400) to the speed.
    auto& base = static_cast<StationInfoMsg::BaseStationInfo&>(row);
    const uint64_t a = static_cast<uint64_t>(answer);
    base.set_cumulative_data(base.cumulative_data() + a * base.recv_speed());
    base.set_cumulative_time(base.cumulative_time() + static_cast<uint32_t>(a));
    base.set_recv_speed(base.recv_speed() + static_cast<uint32_t>(a * 37 % 400));
}

void MoveRoverCounters(google::protobuf::Message& row, int64_t answer) {
    auto& rover = static_cast<StationInfoMsg::RoverStationInfo&>(row);
    const uint64_t a = static_cast<uint64_t>(answer);
    rover.set_cumulative_data(rover.cumulative_data() + a * rover.send_speed());
    rover.set_cumulative_time(rover.cumulative_time() + static_cast<uint32_t>(a));
    rover.set_send_speed(rover.send_speed() + static_cast<uint32_t>(a * 13 % 200));
    // Keeps satellites within 8 to 27. E.g. stored 18 with a = 5 gives 8 + 23 % 20 = 11.
    rover.set_used_sat_num(static_cast<int32_t>(8 + (static_cast<uint64_t>(rover.used_sat_num()) + a) % 20));
    rover.set_diff_time(1.0 + double(a % 10) * 0.1);
    rover.set_speed(rover.speed() + double(a % 7) * 0.5);
    StationInfoMsg::GpsTime* time = rover.mutable_gps_time();
    // Minute and second are joined into seconds, the fraction is dropped, a is added, and then the
    // total is split again with .5 put back. From 30:12.5 with a = 50: 1862 s gives 31:02.5. The
    // hour never moves, and minute 59 wraps to 0.
    const uint64_t seconds = time->minute() * 60ull + static_cast<uint64_t>(time->second()) + a;
    time->set_minute(static_cast<uint32_t>(seconds / 60 % 60));
    time->set_second(double(seconds % 60) + 0.5);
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
    // Each base's rover_station_num is counted from the rover table: 2, 1 and 1.
    for (size_t i = 0; i < sizeof(bases) / sizeof(bases[0]); ++i) {
        const auto roverCount =
            std::count_if(std::begin(rovers), std::end(rovers), [i](const Rover& r) { return r.base == int(i); });
        data.bases.push_back(
            BaseRow(i, bases[i].name, bases[i].b, bases[i].l, bases[i].h, static_cast<uint32_t>(roverCount)));
    }
    for (size_t i = 0; i < sizeof(rovers) / sizeof(rovers[0]); ++i) {
        const Base& base = bases[rovers[i].base];
        // Reads the base row already pushed above, so the bases must be filled before the rovers.
        // Rover i sits 0.05 * (i + 1) north of its base, e.g. rover2 0.10.
        data.rovers.push_back(RoverRow(i, rovers[i].name, data.bases[static_cast<size_t>(rovers[i].base)],
                                       rovers[i].gpsStatus, base.b + 0.05 * double(i + 1), base.l + 0.04));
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
        // Every account gets the same password, which the frame printout never shows.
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
    // The two lists start disjoint, as Add keeps them afterwards.
    data.blacklist = {"SHSJ03"};
    data.whitelist = {"SHJD01", "SHPD02"};
    return data;
}

SampleData LargeSample(int stations, int updClients) {
    // Starting from DefaultSample keeps its users, configuration, version and lists, which still
    // name the default stations rather than the generated SHB ones.
    SampleData data = DefaultSample();
    data.bases.clear();
    data.rovers.clear();
    data.changingCounters = true;
    // Around the map centre within about 13 km, so that the default view shows them all.
    const double centreB = 31.23;
    const double centreL = 121.47;
    const double pi = std::acos(-1.0);
    auto around = [&](int i, int count, double radius, double* b, double* l) {
        // Even spacing on a circle, where max(count, 1) keeps the division defined. E.g. with 4
        // items, i = 1 gives pi/2, so b = centre + radius and l = centre.
        const double angle = 2 * pi * i / std::max(count, 1);
        *b = centreB + radius * std::sin(angle);
        *l = centreL + radius * std::cos(angle);
    };
    const int gpsStates[] = {4, 5, 2, 1};  // fixed, float, differential, single
    char name[32];
    for (int i = 0; i < stations; ++i) {
        double b = 0;
        double l = 0;
        // Three rings of radius 0.04, 0.08 and 0.12 degrees, chosen by i % 3.
        around(i, stations, 0.04 + 0.04 * (i % 3), &b, &l);
        std::snprintf(name, sizeof(name), "SHB%03d", i + 1);
        // Each base claims one rover, matching the one-rover-per-base loop below.
        data.bases.push_back(BaseRow(size_t(i), name, b, l, 10.0 + i % 7, 1));
    }
    for (int i = 0; i < stations; ++i) {
        const StationInfoMsg::BaseStationInfo& base = data.bases[size_t(i)];
        std::snprintf(name, sizeof(name), "rover%03d", i + 1);
        // GPS states cycle 4, 5, 2, 1, and each rover sits 0.01 north and 0.012 east of its base.
        data.rovers.push_back(RoverRow(size_t(i), name, base, gpsStates[i % 4], base.base_station_blh().b() + 0.01,
                                       base.base_station_blh().l() + 0.012));
    }
    for (int i = 0; i < updClients; ++i) {
        UpdClientInfoMsg::ClientInfo client;
        client.set_client_id(i + 1);
        std::snprintf(name, sizeof(name), "UPD%03d", i + 1);
        client.set_client_name(name);
        client.set_data_type("RTCM3");
        client.set_client_ip("127.0.0.1");
        client.set_client_port(5000 + i);
        client.set_user_name(name);
        client.set_user_pwd("sample");
        // Every client names SHB001, the first generated base, as its source.
        client.set_source_list("SHB001");
        double b = 0;
        double l = 0;
        // Four rings of radius 0.02 to 0.11, chosen by i % 4.
        around(i, updClients, 0.02 + 0.03 * (i % 4), &b, &l);
        UpdClientInfoMsg::BLH* blh = client.mutable_client_blh();
        blh->set_b(b);
        blh->set_l(l);
        blh->set_h(12.0);
        *client.mutable_client_vblh() = *blh;
        client.mutable_client_dneu()->set_u(0.01);
        client.set_antenna_name("TRM59800.00");
        client.set_client_accept(1);
        client.set_is_online(true);
        data.updClients.push_back(client);
    }
    return data;
}

TestPeer::NoticeMaker NoticeMixMaker(const SampleData& data, const NoticeMix& mix) {
    struct Station {
        std::string name;
        std::string base;  // the mount point of a rover
    };
    // The stations online notices name, in turn: on the page, and with offPage every other
    // one beyond it.
    auto turn = [&mix](std::vector<Station> all) {
        const size_t page = std::min(all.size(), size_t(std::max(mix.pageSize, 0)));
        std::vector<Station> on(all.begin(), all.begin() + long(page));
        std::vector<Station> off(all.begin() + long(page), all.end());
        // A pageSize of 0 or less leaves on empty, so every station is treated as on the page.
        if (on.empty()) on.swap(off);
        if (!mix.offPage || off.empty()) return on;
        std::vector<Station> mixed;
        for (size_t i = 0; i < std::max(on.size(), off.size()); ++i) {
            mixed.push_back(on[i % on.size()]);
            mixed.push_back(off[i % off.size()]);
        }
        return mixed;
    };
    // Shared by every copy of the returned closure: sent counts all notices, other counts the
    // non-automatic ones, and count holds one index per kind.
    struct State {
        std::vector<Station> bases;   // all, for the automatic offline
        std::vector<Station> baseTurn;
        std::vector<Station> roverTurn;
        std::vector<std::string> upd;
        std::vector<int> kinds;
        int64_t autoEvery = 1;
        int64_t sent = 0;
        int64_t other = 0;
        std::map<int, int64_t> count;
    };
    auto state = std::make_shared<State>();
    for (const auto& base : data.bases) state->bases.push_back({base.access_point(), std::string()});
    std::vector<Station> rovers;
    for (const auto& rover : data.rovers) rovers.push_back({rover.rover_station_name(), rover.access_point()});
    state->baseTurn = turn(state->bases);
    state->roverTurn = turn(rovers);
    for (const auto& client : data.updClients) state->upd.push_back(client.client_name());
    // Each station that comes online goes offline again a few notices later.
    for (int kind : {KYV_MSG_BASE_STATION_ONLINE_NOTIFY, KYV_MSG_ROVER_STATION_ONLINE_NOTIFY, KYV_MSG_UPD_LOG_INFO_NOTIFY,
                     KYV_MSG_BASE_STATION_OFFLINE_NOTIFY, KYV_MSG_ROVER_STATION_OFFLINE_NOTIFY}) {
        const bool base = kind == KYV_MSG_BASE_STATION_ONLINE_NOTIFY || kind == KYV_MSG_BASE_STATION_OFFLINE_NOTIFY;
        const bool upd = kind == KYV_MSG_UPD_LOG_INFO_NOTIFY;
        // A kind whose station list is empty is never added, so the rotation never indexes an
        // empty vector.
        if (!(upd ? state->upd.empty() : base ? state->baseTurn.empty() : state->roverTurn.empty()))
            state->kinds.push_back(kind);
    }
    // Clamped to 1 so the division below stays defined.
    const int period = std::max(mix.periodMs, 1);
    // Rounds gap / period up. E.g. a gap of 60000 and a period of 333 give 181, so notice indices
    // 180, 361 and so on are automatic offlines, 181 * 333 = 60273 ms apart.
    state->autoEvery = std::max<int64_t>((int64_t(mix.autoOfflineGapMs) + period - 1) / period, 1);
    return [state]() -> std::pair<int, std::unique_ptr<Message>> {
        State& s = *state;
        const int64_t index = s.sent++;
        int kind = -1;
        // An automatic offline takes the slot without advancing other, so the rotation resumes
        // where it stopped.
        if (!s.bases.empty() && (index + 1) % s.autoEvery == 0)
            kind = KYV_MSG_BASE_STATION_AUTO_OFFLINE_NOTIFY;
        else if (!s.kinds.empty())
            kind = s.kinds[size_t(s.other++ % int64_t(s.kinds.size()))];
        else
            return {-1, nullptr};
        // operator[] starts each kind at 0. Online and offline kinds of one list count separately
        // but step through the same order, so the n-th offline names the n-th online station.
        const size_t n = size_t(s.count[kind]++);
        auto baseNotice = [](const std::string& name) {
            auto notice = std::make_unique<StationInfoMsg::BaseStationInfoResponse>();
            notice->add_base_station_info()->set_access_point(name);
            return std::unique_ptr<Message>(std::move(notice));
        };
        switch (kind) {
        // Automatic offlines cycle over all bases, not only the page turn.
        case KYV_MSG_BASE_STATION_AUTO_OFFLINE_NOTIFY: return {kind, baseNotice(s.bases[n % s.bases.size()].name)};
        case KYV_MSG_BASE_STATION_ONLINE_NOTIFY:
        case KYV_MSG_BASE_STATION_OFFLINE_NOTIFY: return {kind, baseNotice(s.baseTurn[n % s.baseTurn.size()].name)};
        case KYV_MSG_ROVER_STATION_ONLINE_NOTIFY:
        case KYV_MSG_ROVER_STATION_OFFLINE_NOTIFY: {
            const Station& rover = s.roverTurn[n % s.roverTurn.size()];
            auto notice = std::make_unique<StationInfoMsg::RoverStationInfoResponse>();
            StationInfoMsg::RoverStationInfo* info = notice->add_rover_station_info();
            info->set_rover_station_name(rover.name);
            info->set_access_point(rover.base);
            return {kind, std::move(notice)};
        }
        // Reached only for the UPD log kind, the one kind in the rotation not handled above; a
        // line reads e.g. "UPD001 position solved".
        default: {
            auto notice = std::make_unique<UpdClientInfoMsg::UpdLogInfoNotify>();
            notice->set_log_info(s.upd[n % s.upd.size()] + " position solved");
            return {kind, std::move(notice)};
        }
        }
    };
}

// Takes data by value, so the lists can be moved out of it below.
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
    // The default sample has no UPD clients, so that page keeps whatever the peer gives it.
    if (!data.updClients.empty()) peer.SetPageFixture(KYV_MSG_PAGE_OF_UPD_CLIENT_REQUEST, data.updClients);
    // An empty RowChanger is still set, replacing any earlier changer for the kind.
    peer.SetPageRowChanger(KYV_MSG_PAGE_OF_BASE_STATION_REQUEST,
                           data.changingCounters ? TestPeer::RowChanger(MoveBaseCounters) : TestPeer::RowChanger());
    peer.SetPageRowChanger(KYV_MSG_PAGE_OF_ROVER_STATION_REQUEST,
                           data.changingCounters ? TestPeer::RowChanger(MoveRoverCounters) : TestPeer::RowChanger());
    peer.SetPageFixture(KYV_MSG_PAGE_OF_USER_REQUEST, data.users);
    peer.SetPageFilter(KYV_MSG_PAGE_OF_USER_REQUEST, [](const Message& request, const Message& row) {
        const auto& page = static_cast<const UserOpMsg::PageOfUserInfoRequest&>(request);
        const auto& user = static_cast<const UserOpMsg::UserInfo&>(row);
        // USER_TYPE_UNKNOWN in the request matches every type.
        return (page.user_type() == UserOpMsg::USER_TYPE_UNKNOWN || user.user_type() == page.user_type()) &&
               Contains(user.user_name(), page.user_name());
    });

    // The responders run one at a time on the peer's thread: what they keep needs no lock.
    auto config = std::make_shared<ServiceOpMsg::ConfigServiceInfo>(data.config);
    // Both configuration kinds share this one lambda and its config. Only a parsable
    // CONFIG_SERVICE_REQUEST carrying config_info replaces the configuration; every other request
    // is answered with the one in force.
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
    // The version text is captured by value, so later changes to data do not reach it.
    peer.SetResponder(KYV_MSG_GET_SERVER_VERSION_REQUEST, [version = data.version](const PeerFrame&) {
        auto answer = std::make_unique<ServiceOpMsg::ConfigServiceResponse>();
        answer->set_ack_status(20);
        answer->set_ctrl_center_version(version);
        return std::unique_ptr<Message>(std::move(answer));
    });
    // The list responder keeps this state across requests, starting from the sample's lists.
    auto lists = std::make_shared<Lists>(Lists{std::move(data.blacklist), std::move(data.whitelist)});
    peer.SetResponder(KYV_MSG_COMMON_REQUEST, [lists](const PeerFrame& frame) {
        CommonMsg::MessageBody request;
        auto answer = std::make_unique<CommonMsg::MessageBody>();
        answer->set_ack_status(20);
        // An unparsable body still gets ack 20 with no msg, and an unknown list request gets an
        // empty msg.
        if (request.ParseFromString(frame.payload)) answer->set_msg(ApplyListRequest(request.msg(), lists.get()));
        return std::unique_ptr<Message>(std::move(answer));
    });
}

}  // namespace OrvaneTest
