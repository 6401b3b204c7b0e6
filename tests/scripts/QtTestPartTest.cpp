// cmake/QtTestPart.sh, which runs one part of a QtTest program as a ctest
// entry, against a stand-in program: with -functions it prints the listing
// the test gives it, otherwise it prints its parent and the functions it was
// asked to run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProgram.h"

namespace fs = std::filesystem;

namespace {

const char kStandIn[] = R"(#!/usr/bin/env bash
if [ "${1:-}" = -functions ]; then
  printf '%b' "$STANDIN_LISTING"
  exit "${STANDIN_LISTING_STATUS:-0}"
fi
echo "parent $PPID"
for function in "$@"; do echo "ran $function"; done
exit "${STANDIN_RUN_STATUS:-0}"
)";

// Five functions among lines that are not functions, as a program may print.
const char kFiveFunctions[] = "first()\\nsecond()\\n\\nQStandardPaths: XDG_RUNTIME_DIR not set\\nthird()\\n"
                              "fourth()\\nnot a function()\\nfifth()\\n";

using OrvaneTest::Finished;

class QtTestPart : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvane-qtest-part-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        m_Program = m_Folder + "/program";
        std::ofstream(m_Program) << kStandIn;
        fs::permissions(m_Program, fs::perms(0755));
    }
    void TearDown() override
    {
        if (!m_Folder.empty())
            fs::remove_all(m_Folder);
    }

    // Runs part k of n of the stand-in, whose -functions prints listing (printf %b).
    Finished RunPart(const std::string& k, const std::string& n, const std::string& listing,
                     const std::map<std::string, std::string>& more = {}) const
    {
        std::vector<std::string> environment{"PATH=/usr/local/bin:/usr/bin:/bin", "STANDIN_LISTING=" + listing};
        for (const auto& [name, value] : more)
            environment.push_back(name + "=" + value);
        OrvaneTest::ProgramRun how;
        how.environment = environment;
        return OrvaneTest::RunProgram({"/bin/bash", ORVANE_QTEST_PART_SCRIPT, k, n, m_Program}, how);
    }

    std::string m_Folder;
    std::string m_Program;
};

std::vector<std::string> FunctionsRun(const std::string& out)
{
    std::vector<std::string> functions;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("ran ", 0) == 0)
            functions.push_back(line.substr(4));
    }
    return functions;
}

// However many parts, together they run each listed function once, and each
// part runs some.
TEST_F(QtTestPart, PartsRunEveryFunctionOnce)
{
    for (int n = 1; n <= 5; ++n) {
        std::map<std::string, int> runs;
        for (int k = 1; k <= n; ++k) {
            const Finished part = RunPart(std::to_string(k), std::to_string(n), kFiveFunctions);
            SCOPED_TRACE("part " + std::to_string(k) + " of " + std::to_string(n) + ":\n" + part.out + part.err);
            EXPECT_EQ(part.status, 0);
            const std::vector<std::string> functions = FunctionsRun(part.out);
            EXPECT_FALSE(functions.empty());
            for (const std::string& function : functions)
                ++runs[function];
        }
        const std::map<std::string, int> once{{"first", 1}, {"second", 1}, {"third", 1}, {"fourth", 1}, {"fifth", 1}};
        EXPECT_EQ(runs, once) << n << " parts";
    }
}

// The part is the program itself, not a child of the script, so that what ends
// the entry at its time limit ends the program; its exit status is the part's.
TEST_F(QtTestPart, PartIsTheProgramAndEndsWithItsStatus)
{
    const Finished part = RunPart("2", "2", kFiveFunctions, {{"STANDIN_RUN_STATUS", "7"}});
    EXPECT_EQ(part.status, 7) << part.err;
    EXPECT_NE(part.out.find("parent " + std::to_string(getpid()) + "\n"), std::string::npos) << part.out;
}

struct RefusalCase {
    const char* name;
    const char* k;
    const char* n;
    const char* listing;
    const char* listingStatus;
    int status;
    const char* says;  // a part of its line on standard error
};

const RefusalCase kRefusalCases[] = {
    {"ListingFails", "1", "2", kFiveFunctions, "3", 1, "-functions failed"},
    {"ListingHasNoFunction", "1", "1", "Totals: 0 passed, 0 failed\\n", "0", 1, "listed no test function"},
    {"FewerFunctionsThanParts", "3", "3", "first()\\nsecond()\\n", "0", 1,
     "has 2 test functions, fewer than its 3 parts"},
    {"PartBeyondTheCount", "3", "2", kFiveFunctions, "0", 2, "usage: QtTestPart.sh K N PROGRAM"},
    {"PartZero", "0", "2", kFiveFunctions, "0", 2, "usage: QtTestPart.sh K N PROGRAM"},
};

void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.name; }

class QtTestPartRefusal : public QtTestPart, public ::testing::WithParamInterface<RefusalCase> {};

// A part that cannot tell its functions fails, and runs none.
TEST_P(QtTestPartRefusal, FailsAndRunsNothing)
{
    const RefusalCase& row = GetParam();
    const Finished part = RunPart(row.k, row.n, row.listing, {{"STANDIN_LISTING_STATUS", row.listingStatus}});
    EXPECT_EQ(part.status, row.status) << part.err;
    EXPECT_NE(part.err.find(row.says), std::string::npos) << part.err;
    EXPECT_EQ(part.out.find("parent "), std::string::npos) << part.out;
}

INSTANTIATE_TEST_SUITE_P(Rows, QtTestPartRefusal, ::testing::ValuesIn(kRefusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
