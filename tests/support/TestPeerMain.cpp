// orvane_testpeer: runs the test peer as a program, so the client can be tried
// against it by hand.
//
//   orvane_testpeer --address 127.0.0.1 --port 8097 [--login-status 20] [--role 1]
//                   [--status-every 1000] [--page-rows 18] [--silent]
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

#include "support/TestPeer.h"
#include "SyncPrimitives.h"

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
                 "                       [--status-every MS] [--page-rows N] [--silent]\n");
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
