#pragma once

#include <chrono>
#include <thread>

namespace OrvaneTest {

// Polls pred every millisecond until it holds or timeoutMs passes, for states
// that raise no event a test could wait on. True when pred held in time.
template <typename Pred>
bool WaitUntil(Pred pred, int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace OrvaneTest
