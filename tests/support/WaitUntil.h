#pragma once

#include <chrono>
#include <thread>

namespace OrvaneTest {

// The bound of a wait for work that takes moments when the machine is idle: a
// connection, an answer over loopback, a thread or child program that starts or
// ends. The suite also runs under the sanitizers with eight test programs at once,
// where such work can take many seconds; a failing wait still ends well within a
// test program's ctest time-out (300 s). Waits that check a timing of the product
// keep bounds of their own.
constexpr int kSlowWorkMs = 30000;

// The bound of a wait for a page to load in the web engine, which starts a
// renderer process of its own first: on a loaded machine that alone can take
// longer than kSlowWorkMs. A load that never ends still fails well within the
// ctest time-out.
constexpr int kPageLoadMs = 120000;

// Polls pred every millisecond until it holds or timeoutMs passes, for states
// that raise no event a test could wait on. True when pred held in time.
template <typename Pred>
bool WaitUntil(Pred pred, int timeoutMs = kSlowWorkMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace OrvaneTest
