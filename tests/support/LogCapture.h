#pragma once

// Sends the client's log into a fresh temporary folder for the life of the
// object, so a test can read back the lines the code under test wrote:
//
//   OrvaneTest::LogCapture log;
//   ... drive the code ...
//   std::vector<std::string> texts = log.Texts("RRFW::RRFWClientMgr::Loop:");
//
// The destructor closes the log (later lines go where they went before any
// Log_Init) and removes the folder. Needs the connection library's Log.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Log.h"

namespace OrvaneTest {

class LogCapture {
public:
    LogCapture() {
        char pattern[] = "/tmp/orvane_logcap_XXXXXX";
        if (mkdtemp(pattern)) m_Dir = pattern;
        m_Ok = !m_Dir.empty() && Log_Init((m_Dir + "/KYVShell").c_str()) == 0;
    }
    ~LogCapture() {
        Log_ResetForTest();
        std::error_code ignored;
        if (!m_Dir.empty()) std::filesystem::remove_all(m_Dir, ignored);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Ok() const { return m_Ok; }

    // Every line written so far, in file order (the day's file; a test does
    // not run across midnight often enough to matter).
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_Dir, ignored)) {
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) lines.push_back(line);
        }
        return lines;
    }

    // The texts of the lines (what follows "] ") that begin with prefix.
    std::vector<std::string> Texts(const std::string& prefix) const {
        std::vector<std::string> texts;
        for (const std::string& line : Lines()) {
            size_t at = line.find("] ");
            if (at == std::string::npos) continue;
            std::string text = line.substr(at + 2);
            if (text.compare(0, prefix.size(), prefix) == 0) texts.push_back(text);
        }
        return texts;
    }

private:
    std::string m_Dir;
    bool m_Ok = false;
};

}  // namespace OrvaneTest
