#include "CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "PlatformClock.h"
#include "PlatformPath.h"
#include "RegularFile.h"

namespace {

const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kAltStackSize = 128 * 1024;
constexpr int kMaxFrames = 64;
// How long a second crashing thread waits for the first one's report before
// it lets the default action end the process.
constexpr int kConcurrentCrashWaitMs = 10000;

// Prepared at installation; the handler only reads them.
char g_DumpFolder[PATH_MAX];
char g_BaseName[NAME_MAX + 1];
long g_UtcOffsetSeconds = 0;
std::atomic<bool> g_Installed{false};
std::atomic<int> g_Handling{0};

struct AltStack {
    void* memory = nullptr;
    ~AltStack()
    {
        if (!memory)
            return;
        stack_t disable{};
        disable.ss_flags = SS_DISABLE;
        sigaltstack(&disable, nullptr);
        free(memory);
    }
};
thread_local AltStack t_AltStack;

// Async-signal-safe text building into a fixed buffer.
class Text {
public:
    Text(char* buffer, size_t size) : m_Buffer(buffer), m_Size(size) { m_Buffer[0] = '\0'; }
    Text& Add(const char* s)
    {
        while (s && *s && m_Length + 1 < m_Size)
            m_Buffer[m_Length++] = *s++;
        m_Buffer[m_Length] = '\0';
        return *this;
    }
    Text& Dec(long long value)
    {
        char digits[24];
        int n = 0;
        unsigned long long v = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        if (value < 0)
            digits[n++] = '-';
        char out[24];
        int k = 0;
        while (n)
            out[k++] = digits[--n];
        out[k] = '\0';
        return Add(out);
    }
    Text& Hex(uintptr_t value)
    {
        char out[2 + 2 * sizeof value + 1];
        out[0] = '0';
        out[1] = 'x';
        int n = 2;
        bool started = false;
        for (int shift = static_cast<int>(sizeof value * 8) - 4; shift >= 0; shift -= 4) {
            unsigned digit = (value >> shift) & 0xF;
            if (digit || started || shift == 0) {
                out[n++] = "0123456789abcdef"[digit];
                started = true;
            }
        }
        out[n] = '\0';
        return Add(out);
    }
    const char* c_str() const { return m_Buffer; }
    size_t Length() const { return m_Length; }
    bool Truncated() const { return m_Length + 1 >= m_Size; }

private:
    char* m_Buffer;
    size_t m_Size;
    size_t m_Length = 0;
};

void WriteAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
}

void WriteText(int fd, const Text& text) { WriteAll(fd, text.c_str(), text.Length()); }

const char* SignalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

bool HasFaultAddress(int signalNumber)
{
    return signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGFPE || signalNumber == SIGILL;
}

// kill, tgkill, sigqueue and raise give a code of 0 or below; then si_addr
// overlaps the sender's pid and uid and is no address at all.
bool SentByAProcess(const siginfo_t& info)
{
    return info.si_code <= 0;
}

void CopyFileInto(int fd, const char* path)
{
    int in = open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        WriteAll(fd, buffer, static_cast<size_t>(n));
    }
    close(in);
}

void SleepBriefly()
{
    timespec pause{0, 10 * 1000000L};
    nanosleep(&pause, nullptr);
}

// Local offset from UTC now; taken at installation because the handler may not
// call localtime (it locks and may allocate).
long CurrentUtcOffsetSeconds()
{
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

bool CopyInto(char* target, size_t size, const char* source)
{
    size_t length = strlen(source);
    if (length + 1 > size)
        return false;
    memcpy(target, source, length + 1);
    return true;
}

}  // namespace

void PrepareThreadForCrashDump()
{
    if (t_AltStack.memory)
        return;
    void* memory = malloc(kAltStackSize);
    if (!memory)
        return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        free(memory);
        return;
    }
    t_AltStack.memory = memory;
}

bool CrashDumpFilterInstalled() { return g_Installed.load(); }

bool InstallCrashDumpFilterAt(const char* dumpFolder, const char* baseName)
{
    if (!dumpFolder || !baseName || !CopyInto(g_DumpFolder, sizeof g_DumpFolder, dumpFolder) ||
        !CopyInto(g_BaseName, sizeof g_BaseName, baseName))
        return false;
    g_UtcOffsetSeconds = CurrentUtcOffsetSeconds();
    // The first backtrace call loads the unwinder (dlopen, malloc): do it now,
    // not inside the handler.
    void* frames[4];
    backtrace(frames, 4);

    PrepareThreadForCrashDump();
    struct sigaction action {};
    action.sa_sigaction = CrashDumpFilter;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int s : kCrashSignals)
        sigaddset(&action.sa_mask, s);
    for (int s : kCrashSignals) {
        if (sigaction(s, &action, nullptr) != 0)
            return false;
    }
    g_Installed.store(true);
    return true;
}

bool InstallCrashDumpFilter()
{
    std::string directory = GetExeDirectory();
    std::string base = GetExeBaseName();
    if (GetExePath().empty() || base.empty())
        return false;
    return InstallCrashDumpFilterAt((directory + "/dump").c_str(), base.c_str());
}

bool InstallCrashHandling()
{
    // Before anything else runs: the login password is read into this
    // process later, and a core file would hold it. The report in "dump" is
    // the crash record; no core limit is touched, since the programs we start
    // would inherit it.
    const bool notDumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    const bool filter = InstallCrashDumpFilter();
    return notDumpable && filter;
}

bool ProcessIsDumpable() { return prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0; }

const char* CrashHandlingStateText()
{
    if (!CrashDumpFilterInstalled())
        return ProcessIsDumpable() ? "crash reports off; core files allowed"
                                   : "crash reports off; core files off (process not dumpable)";
    return ProcessIsDumpable() ? "crash reports in dump/; core files allowed"
                               : "crash reports in dump/; core files off (process not dumpable)";
}

bool WriteMiniDump(const char* path, int signalNumber, const siginfo_t* info, const void* context)
{
    // A pipe at the report's name would hold the handler, and the process
    // would never end; OpenRegularFile is safe in a signal handler. The name
    // is known to the second beforehand, so a link put there would have the
    // report truncate and fill whatever file of the account it points to, or
    // make one where it points: O_NOFOLLOW refuses it (ELOOP) and no report
    // is written, as where the folder cannot be written.
    int error = 0;
    int fd = OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644, &error);
    if (fd < 0)
        return false;

    char buffer[512];
    Text line(buffer, sizeof buffer);
    line.Add("crash report of ").Add(g_BaseName).Add("\n");
    line.Add("signal: ").Dec(signalNumber).Add(" (").Add(SignalName(signalNumber)).Add(")\n");
    if (info) {
        line.Add("code: ").Dec(info->si_code).Add("\n");
        if (SentByAProcess(*info)) {
            line.Add("sent by pid: ").Dec(info->si_pid).Add("\n");
            line.Add("sender uid: ").Dec(info->si_uid).Add("\n");
        } else if (HasFaultAddress(signalNumber)) {
            line.Add("fault address: ").Hex(reinterpret_cast<uintptr_t>(info->si_addr)).Add("\n");
        }
    }
#if defined(__x86_64__)
    if (context) {
        const auto* uc = static_cast<const ucontext_t*>(context);
        line.Add("instruction pointer: ").Hex(static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP])).Add("\n");
    }
#else
    (void)context;
#endif
    line.Add("process: ").Dec(getpid()).Add("\n");
    line.Add("thread: ").Dec(static_cast<long long>(syscall(SYS_gettid))).Add("\n");
    line.Add("backtrace:\n");
    WriteText(fd, line);

    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);

    // The mappings let the addresses above be resolved to files and lines later.
    static const char mapsTitle[] = "mappings:\n";
    WriteAll(fd, mapsTitle, sizeof mapsTitle - 1);
    CopyFileInto(fd, "/proc/self/maps");
    close(fd);
    return true;
}

void CrashDumpFilter(int signalNumber, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    if (g_Handling.fetch_add(1) != 0) {
        // Another thread is writing its report; let it finish, then end.
        for (int waited = 0; waited < kConcurrentCrashWaitMs; waited += 10)
            SleepBriefly();
    } else {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        int year, month, day, hour, minute, second;
        CivilFromUnixSeconds(static_cast<int64_t>(now.tv_sec) + g_UtcOffsetSeconds, &year, &month, &day, &hour,
                             &minute, &second);
        char stamp[32];
        FormatTimeStamp(stamp, year, month, day, hour, minute, second);

        char pathBuffer[PATH_MAX];
        Text path(pathBuffer, sizeof pathBuffer);
        path.Add(g_DumpFolder).Add("/").Add(stamp).Add("_").Add(g_BaseName).Add("_core.dmp");
        if (!path.Truncated()) {
            mkdir(g_DumpFolder, 0755);
            WriteMiniDump(path.c_str(), signalNumber, info, context);
        }
    }

    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signalNumber, &fallback, nullptr);
    errno = savedErrno;
    // Pending until the handler returns (the signal is blocked while it runs);
    // a fault would also recur at the faulting instruction.
    raise(signalNumber);
}
