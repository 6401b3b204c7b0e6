// orvane_testpeer: runs the test peer as a program, so the client can be tried
// against it by hand.
//
//   orvane_testpeer --address 127.0.0.1 --port 8097 [--login-status 20] [--role 1]
//                   [--status-every 1000] [--page-rows 18] [--sample] [--silent]
//
// --sample answers the base, rover and caster user pages with a few stations near
// Shanghai (with positions) and a few accounts instead of blank rows.
//
// Prints one line per received frame (kind, session id, payload size; never
// the payload, which may hold a password) until interrupted.

#include <signal.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "StationInfoMsg.pb.h"
#include "SyncPrimitives.h"
#include "UserOpMsg.pb.h"
#include "support/TestPeer.h"

namespace {

volatile sig_atomic_t g_Stop = 0;

void OnSignal(int) { g_Stop = 1; }

// The whole argument as a decimal number within [low, high]; false otherwise.
bool ParseNumber(const char* text, long low, long high, int* out) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return false;
    *out = static_cast<int>(value);
    return true;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: orvane_testpeer [--address A] [--port P] [--login-status S] [--role R]\n"
                 "                       [--status-every MS] [--page-rows N] [--sample] [--silent]\n");
}

void SetBlh(StationInfoMsg::BLH* blh, double b, double l, double h) {
    blh->set_b(b);
    blh->set_l(l);
    blh->set_h(h);
}

// A few online base stations, their rovers and caster accounts for trying the client.
void SetSampleFixtures(OrvaneTest::TestPeer& peer) {
    struct SampleBase { const char* name; double b, l, h; };
    const SampleBase bases[] = {{"SHJD01", 31.3856, 121.2486, 12.4},
                                {"SHPD02", 31.2304, 121.5440, 8.9},
                                {"SHSJ03", 31.0322, 121.2277, 15.1}};
    std::vector<StationInfoMsg::BaseStationInfo> baseRows;
    for (int i = 0; i < 3; ++i) {
        StationInfoMsg::BaseStationInfo base;
        base.set_id(static_cast<uint32_t>(i + 1));
        base.set_access_point(bases[i].name);
        base.set_diff_format("RTCM3.2");
        base.set_recv_speed(1200 + 100 * i);
        base.set_cumulative_data(5000000ull * (i + 1));
        base.set_online_status(1);
        base.set_cumulative_time(3600 * (i + 2) + 61);
        SetBlh(base.mutable_base_station_blh(), bases[i].b, bases[i].l, bases[i].h);
        base.set_rover_station_num(1);
        base.set_online_time("2024-03-05 08:00:00");
        base.set_ip("127.0.0.1");
        base.set_port(2101);
        baseRows.push_back(base);
    }
    std::vector<StationInfoMsg::RoverStationInfo> roverRows;
    for (int i = 0; i < 3; ++i) {
        StationInfoMsg::RoverStationInfo rover;
        rover.set_id(static_cast<uint32_t>(i + 1));
        rover.set_rover_station_name("rover" + std::to_string(i + 1));
        rover.set_access_point(bases[i].name);
        rover.set_station_name(bases[i].name);
        rover.set_send_speed(300);
        rover.set_cumulative_data(204800ull * (i + 1));
        rover.set_online_time("2024-03-05 09:00:00");
        rover.set_cumulative_time(1800 + i);
        rover.set_gps_status(i == 0 ? 4 : 5);
        rover.set_used_sat_num(18 + i);
        rover.set_diff_time(1.5);
        SetBlh(rover.mutable_base_station_blh(), bases[i].b, bases[i].l, bases[i].h);
        SetBlh(rover.mutable_rover_station_blh(), bases[i].b + 0.05 * (i + 1), bases[i].l + 0.04, 10.0);
        rover.set_ip("127.0.0.1");
        rover.set_port(40000 + i);
        StationInfoMsg::GpsTime* time = rover.mutable_gps_time();
        time->set_year(2024);
        time->set_month(3);
        time->set_day(5);
        time->set_hour(9);
        time->set_minute(30);
        time->set_second(12.5);
        rover.set_speed(2.5 * i);
        roverRows.push_back(rover);
    }
    std::vector<UserOpMsg::UserInfo> users;
    const char* const names[] = {"base_user", "rover_user", "operator", "guest"};
    for (int i = 0; i < 4; ++i) {
        UserOpMsg::UserInfo user;
        user.set_id(static_cast<uint32_t>(i + 1));
        user.set_user_type(UserOpMsg::USER_TYPE_BASE_STATION);
        user.set_user_name(names[i]);
        user.set_user_password("sample");
        user.set_contact_person("Li Wei");
        user.set_contact_phone("021-5550100");
        user.set_mail(std::string(names[i]) + "@example.com");
        user.set_company("Orvane");
        user.set_register_time("2024/03/05 14:07:09");
        user.set_user_role(i == 2 ? UserOpMsg::USER_ROLE_SUPER : UserOpMsg::USER_ROLE_COMMON);
        user.set_expiredate_time(i == 3 ? "" : "2030/12/31 00:00:00");
        users.push_back(user);
    }
    peer.SetPageFixture(4, baseRows);
    peer.SetPageFixture(6, roverRows);
    peer.SetPageFixture(15, users);
}

}  // namespace

int main(int argc, char** argv) {
    std::string address = "127.0.0.1";
    int port = 8097;
    int loginStatus = 20;
    int role = 1;
    int statusEvery = 0;
    int pageRows = 18;
    bool silent = false;
    bool sample = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        bool ok = true;
        if (arg == "--address" && hasValue) {
            address = argv[++i];
        } else if (arg == "--port" && hasValue) {
            ok = ParseNumber(argv[++i], 0, 65535, &port);
        } else if (arg == "--login-status" && hasValue) {
            ok = ParseNumber(argv[++i], INT_MIN, INT_MAX, &loginStatus);
        } else if (arg == "--role" && hasValue) {
            ok = ParseNumber(argv[++i], INT_MIN, INT_MAX, &role);
        } else if (arg == "--status-every" && hasValue) {
            ok = ParseNumber(argv[++i], 0, INT_MAX, &statusEvery);
        } else if (arg == "--page-rows" && hasValue) {
            ok = ParseNumber(argv[++i], 0, INT_MAX, &pageRows);
        } else if (arg == "--sample") {
            sample = true;
        } else if (arg == "--silent") {
            silent = true;
        } else {
            ok = false;
        }
        if (!ok) {
            Usage();
            return 2;
        }
    }

    OrvaneTest::TestPeer peer;
    peer.SetLoginAnswer(loginStatus, role);
    peer.SetPageRows(pageRows);
    peer.SetSilent(silent);
    if (sample) SetSampleFixtures(peer);
    peer.SetFrameObserver([](const OrvaneTest::PeerFrame& f) {
        std::printf("frame kind=%d session=%d payload=%zu bytes\n", f.kind, f.sessionId, f.payload.size());
        std::fflush(stdout);
    });
    if (!peer.Start(address, port)) {
        std::fprintf(stderr, "cannot listen on %s:%d\n", address.c_str(), port);
        return 1;
    }
    if (statusEvery > 0) peer.StartStatusNotices(statusEvery);
    std::printf("listening on %s:%d\n", peer.Address().c_str(), peer.Port());
    std::fflush(stdout);

    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    while (!g_Stop) SleepMs(100);
    peer.Stop();
    return 0;
}
