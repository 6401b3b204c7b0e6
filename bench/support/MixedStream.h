/*
 * Builds the decoding benchmarks' inputs with the project's packer. FullBasePage fills an
 * 18-station base page, and PackToString frames any message into a string. MixedStream repeats six
 * framed messages in turn until it reaches a byte target and reports how many frames it appended.
 * FullBasePage feeds both the mixed stream and the single-page benchmarks, so changing it changes
 * every frame size they measure.
 */
#pragma once

// Streams for the decoding benchmarks: what a control server sends, built with
// the project's own packer.

#include <string>
#include <vector>

#include "KYVGProtoDecoding.h"

namespace OrvaneBench {

// A full page of 18 base stations with every field the server fills.
inline StationInfoMsg::BaseStationInfoResponse FullBasePage()
{
    StationInfoMsg::BaseStationInfoResponse page;
    page.set_ack_status(20);
    page.set_total_count(123);
    // Fields vary with i, so no two entries encode the same.
    for (int i = 0; i < 18; ++i) {
        auto* s = page.add_base_station_info();
        s->set_id(1000 + i);
        s->set_access_point("MOUNT" + std::to_string(i));
        s->set_diff_format("RTCM32");
        s->set_user_name("base" + std::to_string(i));
        s->set_recv_speed(1200 + i);
        s->set_cumulative_data(123456789ull * (i + 1));
        s->set_online_status(1);
        s->set_cumulative_time(86400 + i);
        s->mutable_base_station_blh()->set_b(30.123456 + i * 0.01);
        s->mutable_base_station_blh()->set_l(114.654321 + i * 0.01);
        s->mutable_base_station_blh()->set_h(25.5 + i);
        s->set_rover_station_num(i);
        s->set_online_time("2026-12-13 08:00:00");
        s->set_offline_time("2026-12-12 23:59:59");
        s->set_ip("192.168.1." + std::to_string(10 + i));
        s->set_port(2101);
    }
    return page;
}

inline std::string PackToString(int kind, int session_id, const google::protobuf::Message& msg)
{
    // Sized to the encoded message plus KYV_FRAME_OVERHEAD; the packer writes the bytes it used
    // into length, and the resize trims the rest.
    std::string buf(msg.ByteSizeLong() + KYV_FRAME_OVERHEAD, '\0');
    // length starts at 0, so if the packer writes no length the returned string is empty.
    int length = 0;
    PackFrameToBuffer(kind, session_id, &msg, &buf[0], static_cast<int>(buf.size()), &length);
    buf.resize(length);
    return buf;
}

// About `bytes` of what a control server sends: station and rover pages, UPD
// pages, heartbeats, log lines and answers, with a little line noise.
inline std::string MixedStream(size_t bytes, size_t* frames)
{
    // Each of the six frames is packed once here; the loop below only copies them.
    std::vector<std::string> kinds;
    kinds.push_back(PackToString(1004, 1, FullBasePage()));
    StationInfoMsg::RoverStationInfoResponse rovers;
    for (int i = 0; i < 18; ++i) {
        auto* r = rovers.add_rover_station_info();
        r->set_id(i);
        r->set_rover_station_name("rover" + std::to_string(i));
        r->set_access_point("MOUNT1");
        r->mutable_rover_station_blh()->set_b(30.2);
        r->mutable_rover_station_blh()->set_l(114.2);
        r->mutable_gps_time()->set_year(2026);
        r->set_gps_status(4);
        r->set_speed(1.5);
    }
    rovers.set_total_count(18);
    kinds.push_back(PackToString(1006, 2, rovers));
    ServiceOpMsg::ServiceStatusMsg heartbeat;
    heartbeat.set_status(1);
    kinds.push_back(PackToString(2011, -1, heartbeat));
    UpdClientInfoMsg::UpdLogInfoNotify log;
    log.set_log_info("2026-12-13 08:00:01 epoch solved, 23 satellites, ratio 3.2");
    kinds.push_back(PackToString(2010, -1, log));
    UpdClientInfoMsg::ClientInfoResponse upd;
    for (int i = 0; i < 20; ++i) {
        auto* c = upd.add_client_info();
        c->set_client_id(i);
        c->set_client_name("upd" + std::to_string(i));
        c->set_data_type("BASE");
        c->set_client_ip("10.0.0.1");
        c->set_client_port(5000 + i);
        c->mutable_client_blh()->set_b(-2148000.5);
        c->set_is_online(true);
    }
    kinds.push_back(PackToString(1023, 3, upd));
    LoginMsg::LoginResponse login;
    login.set_ack_status(20);
    login.set_login_name("operator");
    kinds.push_back(PackToString(1001, 4, login));

    std::string stream;
    size_t n = 0;
    // Stops at the first frame that reaches bytes, so the stream can overshoot by up to one frame
    // plus the noise.
    while (stream.size() < bytes) {
        const std::string& f = kinds[n % kinds.size()];
        // Before every 50th frame (n = 49, 99, ...) the 7-byte text "\r\nnoise" is inserted; it is
        // not counted as a frame.
        if (n % 50 == 49)
            stream += "\r\nnoise";
        stream += f;
        ++n;
    }
    *frames = n;
    return stream;
}

}  // namespace OrvaneBench
