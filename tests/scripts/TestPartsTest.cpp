// cmake/OrvaneTesting.cmake and cmake/QtTestPart.sh as a project uses them: a
// small project of a QtTest and a GoogleTest program, each in parts, is
// configured and built with them in a temporary folder, and its ctest entries
// run one at a time. Every test function writes its name to a record file, so
// what ran is told by the functions themselves, whatever the entries report.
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
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProgram.h"

namespace fs = std::filesystem;

namespace {

// A configure, a build or an entry of the small project takes seconds on an
// idle machine and has taken over 100 s at load 40; only one that hangs
// reaches this bound, still inside the entry's 300 s so that the row says
// which command it was.
constexpr int kCommandMs = 240000;

const char kProjectCMake[] = R"(cmake_minimum_required(VERSION 3.16)
project(TestParts LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
find_package(Threads REQUIRED)
find_package(Qt5 REQUIRED COMPONENTS Core Test)
find_package(GTest REQUIRED)
enable_testing()
list(APPEND CMAKE_MODULE_PATH ${CMAKE_SOURCE_DIR}/cmake)
include(OrvaneTesting)
orvane_add_qtest(parts_qtest SOURCES QtFunctions.cpp Link.cpp PARTS 3 OWN_FOLDER
  ENV PARTS_RECORD=${CMAKE_BINARY_DIR}/ran.txt)
orvane_add_gtest(parts_gtest SOURCES GTestCases.cpp Link.cpp PARTS 3
  ENV PARTS_RECORD=${CMAKE_BINARY_DIR}/ran.txt)
)";

const char kQtFunctions[] = R"(#include <QtTest>
#include <cstdlib>
#include <fstream>

class QtFunctions : public QObject {
    Q_OBJECT
    static void Record()
    {
        if (const char* path = std::getenv("PARTS_RECORD"))
            std::ofstream(path, std::ios::app) << "parts_qtest " << QTest::currentTestFunction() << "\n";
    }
private slots:
    void first() { Record(); }
    void second() { Record(); }
    void third() { Record(); QFAIL("fails on purpose"); }
    void fourth() { Record(); }
    void fifth() { Record(); }
};

QTEST_APPLESS_MAIN(QtFunctions)
#include "QtFunctions.moc"
)";

const char kGTestCases[] = R"(#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>

static void Record()
{
    if (const char* path = std::getenv("PARTS_RECORD"))
        std::ofstream(path, std::ios::app)
            << "parts_gtest " << ::testing::UnitTest::GetInstance()->current_test_info()->name() << "\n";
}

TEST(Cases, first) { Record(); }
TEST(Cases, second) { Record(); }
TEST(Cases, third) { Record(); FAIL() << "fails on purpose"; }
TEST(Cases, fourth) { Record(); }
TEST(Cases, fifth) { Record(); }
)";

const char kLinks[] = "// Both programs link this; a test rewrites it so that they cannot.\n";
const char kCannotLink[] = "void NowhereDefined();\nstatic const int kCalled = (NowhereDefined(), 0);\n";

// Both programs have these functions; "third" fails.
const std::vector<std::string> kFunctions{"first", "second", "third", "fourth", "fifth"};
const char kFailing[] = "third";
const std::vector<std::string> kPrograms{"parts_qtest", "parts_gtest"};
const int kParts = 3;

using OrvaneTest::Finished;

// Runs a program (an absolute path) in folder, standard error into its output.
Finished RunIn(const std::vector<std::string>& arguments, const std::string& folder)
{
    OrvaneTest::ProgramRun how;
    how.folder = folder;
    how.errorsWithOutput = true;
    how.boundMs = kCommandMs;
    return OrvaneTest::RunProgram(arguments, how);
}

struct Entry {
    std::string name;
    Finished run;
    std::vector<std::string> ran;  // "program function", as the functions recorded them
};

class TestParts : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvane-test-parts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        m_Source = m_Folder + "/source";
        m_Build = m_Folder + "/build";
        fs::create_directories(m_Source + "/cmake");
        for (const char* file : {"OrvaneTesting.cmake", "QtTestPart.sh"})
            fs::create_symlink(std::string(ORVANE_SOURCE_DIR "/cmake/") + file, m_Source + "/cmake/" + file);
        Write("CMakeLists.txt", kProjectCMake);
        Write("QtFunctions.cpp", kQtFunctions);
        Write("GTestCases.cpp", kGTestCases);
        Write("Link.cpp", kLinks);

        const Finished configure = RunIn({ORVANE_CMAKE, "-S", m_Source, "-B", m_Build, "-G", ORVANE_CMAKE_GENERATOR,
                                        "-DCMAKE_MAKE_PROGRAM=" ORVANE_MAKE_PROGRAM,
                                        "-DCMAKE_CXX_COMPILER=" ORVANE_CXX_COMPILER, "-DQt5_DIR=" ORVANE_QT5_DIR,
                                        "-DGTest_DIR=" ORVANE_GTEST_DIR},
                                       m_Folder);
        ASSERT_EQ(configure.status, 0) << configure.out;
        const Finished build = Build();
        ASSERT_EQ(build.status, 0) << build.out;
    }
    void TearDown() override
    {
        if (!m_Folder.empty())
            fs::remove_all(m_Folder);
    }

    void Write(const std::string& file, const char* text) const { std::ofstream(m_Source + "/" + file) << text; }
    // The project, or one of its programs.
    Finished Build(const std::string& target = "all") const
    {
        return RunIn({ORVANE_CMAKE, "--build", m_Build, "-j2", "--target", target}, m_Folder);
    }

    // The names of the project's ctest entries that belong to program.
    std::vector<std::string> EntryNames(const std::string& program) const
    {
        const Finished list = RunIn({ORVANE_CTEST, "-N"}, m_Build);
        EXPECT_EQ(list.status, 0) << list.out;
        std::vector<std::string> names;
        const std::regex line(R"(^ *Test +#[0-9]+: (\S+)$)");
        std::istringstream lines(list.out);
        std::smatch match;
        for (std::string text; std::getline(lines, text);) {
            if (std::regex_match(text, match, line)
                && (match[1] == program || match[1].str().rfind(program + ":", 0) == 0))
                names.push_back(match[1]);
        }
        return names;
    }

    // Runs every entry of program alone, each with a record file of its own.
    std::vector<Entry> RunEntries(const std::string& program) const
    {
        std::vector<Entry> entries;
        for (const std::string& name : EntryNames(program)) {
            const std::string record = m_Build + "/ran.txt";
            fs::remove(record);
            Entry entry{name, RunIn({ORVANE_CTEST, "--no-tests=error", "--output-on-failure", "-R", "^" + name + "$"},
                                  m_Build),
                        {}};
            std::ifstream lines(record);
            for (std::string line; std::getline(lines, line);)
                entry.ran.push_back(line);
            entries.push_back(entry);
        }
        return entries;
    }

    std::string m_Folder;
    std::string m_Source;
    std::string m_Build;
};

std::vector<std::string> ExpectedEntries(const std::string& program)
{
    std::vector<std::string> names;
    for (int k = 1; k <= kParts; ++k)
        names.push_back(program + ":" + std::to_string(k) + "of" + std::to_string(kParts));
    return names;
}

// The parts of each program together run each of its functions once, each
// part runs some, and the part that runs the failing function fails while the
// others pass.
TEST_F(TestParts, EachFunctionRunsOnceAndAFailingOneFailsItsPart)
{
    for (const std::string& program : kPrograms) {
        SCOPED_TRACE(program);
        const std::vector<Entry> entries = RunEntries(program);
        std::vector<std::string> names;
        for (const Entry& entry : entries)
            names.push_back(entry.name);
        EXPECT_EQ(names, ExpectedEntries(program));

        std::map<std::string, int> runs;
        for (const Entry& entry : entries) {
            SCOPED_TRACE(entry.name + ":\n" + entry.run.out);
            EXPECT_FALSE(entry.ran.empty());
            bool failing = false;
            for (const std::string& line : entry.ran) {
                ++runs[line];
                failing = failing || line == program + " " + kFailing;
            }
            EXPECT_EQ(entry.run.status == 0, !failing) << "ctest exit status " << entry.run.status;
        }
        std::map<std::string, int> once;
        for (const std::string& function : kFunctions)
            once[program + " " + function] = 1;
        EXPECT_EQ(runs, once);
    }
}

// After a link that fails, no part passes, none running the program that was
// there before, as an entry of a program in one part is not run.
TEST_F(TestParts, AFailedLinkLeavesNoPartThatPasses)
{
    Write("Link.cpp", kCannotLink);
    for (const std::string& program : kPrograms) {
        SCOPED_TRACE(program);
        // Each program's own build: in one of both, the first link to fail
        // would stop the build before the other program's link was tried.
        const Finished build = Build(program);
        ASSERT_NE(build.status, 0) << build.out;
        ASSERT_NE(build.out.find("NowhereDefined"), std::string::npos) << build.out;
        const std::vector<Entry> entries = RunEntries(program);
        EXPECT_EQ(entries.size(), static_cast<size_t>(kParts));
        for (const Entry& entry : entries) {
            SCOPED_TRACE(entry.name + ":\n" + entry.run.out);
            EXPECT_NE(entry.run.status, 0);
            EXPECT_TRUE(entry.ran.empty());
        }
    }
}

}  // namespace
