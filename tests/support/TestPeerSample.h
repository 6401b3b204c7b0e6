#pragma once

// The test peer as a small caster for trying the client by hand (orvane_testpeer --sample):
//
//   4, 6, 15 (pages)  a few base stations near Shanghai, their rovers and a few accounts,
//                     filtered as the request asks: base name (4), mount point and rover
//                     name (6) as case-sensitive substrings, user type (15, 0 for all)
//                     and user name (15) as a substring; an empty filter keeps every row
//   16, 17            the service configuration: a save is kept and answered with the
//                     configuration now in force
//   21                a version text
//   0                 the black and white lists as JSON ("MsgId" 1000 query, 1001
//                     replace both, 1002 add names): changes are kept for the next query
//
// Every answer carries ack_status 20. What the sample keeps lives as long as the peer's
// responders, and each start of the program begins again from the sample.

#include <string>
#include <vector>

#include "ServiceOpMsg.pb.h"
#include "StationInfoMsg.pb.h"
#include "UserOpMsg.pb.h"

namespace OrvaneTest {

class TestPeer;

struct SampleData {
    std::vector<StationInfoMsg::BaseStationInfo> bases;
    std::vector<StationInfoMsg::RoverStationInfo> rovers;
    std::vector<UserOpMsg::UserInfo> users;
    ServiceOpMsg::ConfigServiceInfo config;
    std::string version;
    std::vector<std::string> blacklist;
    std::vector<std::string> whitelist;
};

// The stations, accounts, configuration and lists the program starts with.
SampleData DefaultSample();

// Scripts the peer to answer from the data as above; replaces earlier fixtures,
// filters and responders of those kinds.
void ServeSample(TestPeer& peer, SampleData data);

}  // namespace OrvaneTest
