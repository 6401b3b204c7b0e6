// Crashes on purpose, in the way its argument names, after the same first call
// as the client's main. The crash test runs it in a child and reads its stdout:
// "dumpable: N" first, then what the mode needs to check the report.
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CrashHandler.h"
#include "PlatformThread.h"

extern "C" {

// Never set; it only tells the compiler the recursion could end.
volatile bool g_CrashProbeStop = false;

// Exported (and kept out of line) so the report's backtrace can name them.
__attribute__((noinline)) void CrashProbeFault(volatile int* target)
{
    *target = 1;
}

__attribute__((noinline)) int CrashProbeSendSignal()
{
    const int result = kill(getpid(), SIGSEGV);
    // Keeps the call out of tail position, so this frame is in the backtrace.
    asm volatile("" ::: "memory");
    return result;
}

__attribute__((noinline)) int CrashProbeRecurse(int depth)
{
    volatile char block[4096];
    block[0] = static_cast<char>(depth);
    if (g_CrashProbeStop)
        return block[0];
    return CrashProbeRecurse(depth + 1) + block[0];
}
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    if (!InstallCrashHandling()) {
        fprintf(stderr, "install failed\n");
        return 3;
    }
    printf("dumpable: %d\n", prctl(PR_GET_DUMPABLE, 0, 0, 0, 0));
    fflush(stdout);
    if (strcmp(argv[1], "segv") == 0) {
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return 4;
        auto* target = static_cast<volatile int*>(page) + 4;
        printf("%p\n", const_cast<int*>(target));
        fflush(stdout);
        CrashProbeFault(target);
    } else if (strcmp(argv[1], "sent") == 0) {
        CrashProbeSendSignal();
    } else if (strcmp(argv[1], "abort") == 0) {
        abort();
    } else if (strcmp(argv[1], "overflow") == 0) {
        PlatformThread thread;
        thread.Start([] { printf("%d\n", CrashProbeRecurse(0)); });
        thread.Join();
    }
    return 5;
}
