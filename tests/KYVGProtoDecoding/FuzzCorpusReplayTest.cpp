// Replays the protocol fuzzer's seed corpus through its own entry point, so
// every build (gcc, sanitizers) runs what the fuzzer starts from.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Declared here so the fuzz target's entry point, linked into this test, can be called directly.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(ProtocolFuzzCorpus, EverySeedRunsClean)
{
    namespace fs = std::filesystem;
    // The corpus path is a compile-time definition.
    const fs::path dir = ORVANE_PROTOCOL_CORPUS_DIR;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::vector<fs::path> seeds;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file())
            seeds.push_back(entry.path());
    // At least five seeds are required, so an empty or wrong directory fails instead of passing
    // with nothing run.
    ASSERT_GE(seeds.size(), 5u) << "seed corpus missing";
    for (const fs::path& seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Output is captured and thrown away. Only the return code and sanitizer findings count.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int rc = LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        // Each seed is named on failure so it can be replayed alone.
        EXPECT_EQ(rc, 0) << seed.filename();
    }
}

} // namespace
