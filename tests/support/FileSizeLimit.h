#pragma once

// Holds RLIMIT_FSIZE at a number of bytes for a scope, with SIGXFSZ ignored,
// so that a write past it stops there and the next fails with EFBIG ("File
// too large"), as on a file system or account with a file-size limit.

#include <csignal>

#include <sys/resource.h>

namespace OrvaneTest {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_Saved);
        m_OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tight = m_Saved;
        tight.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_Saved);
        std::signal(SIGXFSZ, m_OldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit m_Saved {};
    void (*m_OldHandler)(int) = nullptr;
};

}  // namespace OrvaneTest
