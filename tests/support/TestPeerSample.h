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
//   22 (page)         the UPD clients, when the data holds any (else the peer's generated rows)
//
// Every answer carries ack_status 20. What the sample keeps lives as long as the peer's
// responders, and each start of the program begins again from the sample. With changing
// counters, every page answer moves the stations' data volumes, durations, rates,
// satellites and GPS time on, as a real caster's answers do once a second.
//
// The notice mix (NoticeMixMaker) sends notices that each name a station of the data:
// base and rover online and offline (2002 to 2005) and UPD log lines (2010) in turn, and
// an automatic offline (2000) no sooner than its gap after the last one.

#include <string>
#include <vector>

#include "ServiceOpMsg.pb.h"
#include "UpdClientInfoMsg.pb.h"
#include "StationInfoMsg.pb.h"
#include "UserOpMsg.pb.h"
#include "support/TestPeer.h"

namespace OrvaneTest {

struct SampleData {
    std::vector<StationInfoMsg::BaseStationInfo> bases;
    std::vector<StationInfoMsg::RoverStationInfo> rovers;
    std::vector<UserOpMsg::UserInfo> users;
    ServiceOpMsg::ConfigServiceInfo config;
    std::string version;
    std::vector<std::string> blacklist;
    std::vector<std::string> whitelist;
    std::vector<UpdClientInfoMsg::ClientInfo> updClients;
    bool changingCounters = false;
};

// The stations, accounts, configuration and lists the program starts with.
SampleData DefaultSample();

// A busy caster: stations online base stations and as many rovers (rover i on base i),
// all with distinct names and positions around the default map centre (121.47 E,
// 31.23 N), the rovers in GPS states in turn; updClients online UPD clients with
// positions; the accounts, configuration and lists of DefaultSample; changing counters.
SampleData LargeSample(int stations, int updClients);

struct NoticeMix {
    int periodMs = 100;            // the peer sends one notice every periodMs
    int autoOfflineGapMs = 60000;  // at least this long between two automatic offlines (2000)
    int pageSize = 18;             // rows of the page the client shows
    bool offPage = false;          // every other online notice names a station beyond that page
};

// One notice of the mix per call, for TestPeer::StartNotices(mix.periodMs, ...). Online
// notices name stations on the first page (and, with offPage, beyond it in turn); the
// offline notices name the stations that came online, in the same order. Kinds without
// a station to name (no bases, no rovers) are left out of the turn; with nothing to name
// at all the maker sends nothing.
TestPeer::NoticeMaker NoticeMixMaker(const SampleData& data, const NoticeMix& mix);

// Scripts the peer to answer from the data as above; replaces earlier fixtures,
// filters and responders of those kinds.
void ServeSample(TestPeer& peer, SampleData data);

}  // namespace OrvaneTest
