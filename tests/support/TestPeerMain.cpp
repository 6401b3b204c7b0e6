// orvane_testpeer: runs the test peer as a program, so the client can be tried
// against it by hand.
//
//   orvane_testpeer --address 127.0.0.1 --port 8097 [--login-status 20] [--role 1]
//                   [--status-every 1000] [--page-rows 18] [--sample] [--silent]
//                   [--stations N] [--upd-clients N] [--notices-per-second R] [--notices-off-page]
//
// --sample answers like a small caster (support/TestPeerSample.h) instead of with
// blank rows and empty answers; --stations like a busy one whose counters change with
// every answer. --notices-per-second sends the notice mix, naming the sample's stations.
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

#include "SyncPrimitives.h"
#include "support/TestPeer.h"
#include "support/TestPeerSample.h"

namespace {

// Set by OnSignal and polled by the loop at the end of main; it is volatile sig_atomic_t so the
// write made inside the handler is seen by that loop.
volatile sig_atomic_t g_Stop = 0;

// Only raises the flag; main sees it within one 100 ms sleep and stops the peer itself.
void OnSignal(int) { g_Stop = 1; }

// The whole argument as a decimal number within [low, high]; false otherwise.
bool ParseNumber(const char* text, long low, long high, int* out) {
    // strtol reports overflow only through errno (ERANGE), so errno is cleared first; "" fails on
    // end == text and "12x" fails on *end being 'x'.
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // The range is checked before the cast, and every bound in numberOptions fits an int, so the
    // narrowing keeps the value.
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return false;
    *out = static_cast<int>(value);
    return true;
}

// Shared by Refuse, which writes it to stderr, and Help, which writes it to stdout.
const char kUsage[] =
    "usage: orvane_testpeer [--address A] [--port P] [--login-status S] [--role R]\n"
    "                       [--status-every MS] [--page-rows N] [--sample] [--silent]\n"
    "                       [--stations N] [--upd-clients N] [--notices-per-second R]\n"
    "                       [--notices-off-page] [--help]\n";

// Says what was wrong with the command line, then how it is used.
int Refuse(const std::string& reason) {
    std::fprintf(stderr, "orvane_testpeer: %s\n", reason.c_str());
    std::fputs(kUsage, stderr);
    // Exit status 2 marks a bad command line, apart from 1 for a failed listen and 0 for a normal
    // stop.
    return 2;
}

void Help() {
    std::fputs(kUsage, stdout);
    std::fputs("A scripted control server for trying Orvane; prints one line per frame it receives.\n"
               "  --address A         IPv4 address to listen on (default 127.0.0.1)\n"
               "  --port P            TCP port to listen on, 0 for any free one (default 8097)\n"
               "  --login-status S    ack_status of the login answer: 20 accepts, others refuse (default 20)\n"
               "  --role R            user_role of the login answer: 1 super user, 0 common (default 1)\n"
               "  --status-every MS   send the heartbeat notice (kind 2011) every MS ms; 0 never (default 0)\n"
               "  --page-rows N       rows (named row0, row1, ...) in each page answer (default 18);\n"
               "                      with --sample the base, rover and user pages hold the sample\n"
               "  --sample            answer like a small caster: stations near Shanghai, accounts,\n"
               "                      filters, service configuration, version, black/white lists\n"
               "  --stations N        answer like a busy caster: N online base stations and N rovers\n"
               "                      around the map centre, counters that change with every answer\n"
               "  --upd-clients N     online UPD clients with positions in the --stations sample (default 50)\n"
               "  --notices-per-second R  send R notices a second of the mix: base and rover online and\n"
               "                      offline (2002-2005) and UPD log lines (2010) in turn, an automatic\n"
               "                      offline (2000) at most once a minute; each names a sample station\n"
               "                      (needs --sample or --stations; add --status-every 1000 for 2011)\n"
               "  --notices-off-page  online notices also name stations beyond the first page (18 rows),\n"
               "                      every other one in turn (needs more than 18 stations)\n"
               "  --silent            record frames but answer nothing\n"
               "  --help              print this help and exit\n",
               stdout);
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
    // -1 means --stations was not given; 0 is a valid value that still selects LargeSample, with
    // no stations.
    int stations = -1;
    int updClients = 50;
    int noticesPerSecond = 0;
    bool offPage = false;
    struct NumberOption {
        const char* name;
        long low;
        long high;
        int* value;
    };
    // Each option that takes a number, with its accepted range and the variable it sets. The lower
    // bound 1 on --notices-per-second keeps the later 1000 / R from dividing by zero.
    const NumberOption numberOptions[] = {
        {"--port", 0, 65535, &port},
        {"--login-status", INT_MIN, INT_MAX, &loginStatus},
        {"--role", INT_MIN, INT_MAX, &role},
        {"--status-every", 0, INT_MAX, &statusEvery},
        {"--page-rows", 0, INT_MAX, &pageRows},
        {"--stations", 0, 100000, &stations},
        {"--upd-clients", 0, 100000, &updClients},
        {"--notices-per-second", 1, 1000, &noticesPerSecond},
    };
    // Arguments are read left to right, and a repeated option overwrites the earlier value. --help
    // exits at once, but only if no earlier argument was refused.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--notices-off-page") {
            offPage = true;
            continue;
        }
        if (arg == "--sample") {
            sample = true;
            continue;
        }
        if (arg == "--silent") {
            silent = true;
            continue;
        }
        if (arg == "--help") {
            Help();
            return 0;
        }
        const NumberOption* number = nullptr;
        for (const NumberOption& option : numberOptions)
            if (arg == option.name) number = &option;
        // --address is the only value-taking option outside the table, so it is the case where
        // number stays null.
        if (!number && arg != "--address") return Refuse("unknown option " + arg);
        if (i + 1 >= argc) return Refuse(arg + " needs a value");
        // The next argument is taken as the value even when it starts with "--".
        const std::string value = argv[++i];
        if (!number) {
            address = value;
        } else if (!ParseNumber(value.c_str(), number->low, number->high, number->value)) {
            return Refuse(arg + " " + value + ": not a whole number from " + std::to_string(number->low) + " to " +
                          std::to_string(number->high));
        }
    }
    // The notices name stations of a sample, and only a busy one has stations off the page.
    if (noticesPerSecond > 0 && !sample && stations < 0)
        return Refuse("--notices-per-second needs --sample or --stations");
    // 18 matches NoticeMix's default pageSize; with 18 stations or fewer, none lie beyond the
    // first page.
    if (offPage && stations <= 18) return Refuse("--notices-off-page needs --stations above 18");

    OrvaneTest::TestPeer peer;
    peer.SetLoginAnswer(loginStatus, role);
    peer.SetPageRows(pageRows);
    peer.SetSilent(silent);
    // The data is built even without --sample, because the notice maker below reads it too.
    const OrvaneTest::SampleData data =
        stations >= 0 ? OrvaneTest::LargeSample(stations, updClients) : OrvaneTest::DefaultSample();
    // Without --sample or --stations the peer keeps its own blank rows and empty answers.
    if (sample || stations >= 0) OrvaneTest::ServeSample(peer, data);
    peer.SetFrameObserver([](const OrvaneTest::PeerFrame& f) {
        // Flushed after each line so the output reaches a pipe or log frame by frame.
        std::printf("frame kind=%d session=%d payload=%zu bytes\n", f.kind, f.sessionId, f.payload.size());
        std::fflush(stdout);
    });
    if (!peer.Start(address, port)) {
        // Reports errno as the failed Start left it.
        std::fprintf(stderr, "cannot listen on %s:%d: %s\n", address.c_str(), port, std::strerror(errno));
        return 1;
    }
    if (statusEvery > 0) peer.StartStatusNotices(statusEvery);
    if (noticesPerSecond > 0) {
        OrvaneTest::NoticeMix mix;
        // Integer division, e.g. 3 notices a second gives 333 ms and 1000 gives 1 ms.
        mix.periodMs = 1000 / noticesPerSecond;
        mix.offPage = offPage;
        peer.StartNotices(mix.periodMs, OrvaneTest::NoticeMixMaker(data, mix));
    }
    // Prints the peer's own Address() and Port() rather than the arguments, so a --port 0 run
    // shows what it listens on.
    std::printf("listening on %s:%d\n", peer.Address().c_str(), peer.Port());
    std::fflush(stdout);

    // The handlers are installed only after the peer is started; before that, SIGINT keeps its
    // default action.
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    while (!g_Stop) SleepMs(100);
    peer.Stop();
    return 0;
}
