// Crashes on purpose, in the way its argument names, after installing the crash
// filter the way the client's main does. The crash test runs it in a child.
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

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
    // The test wants the report, not a core file in its folder.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (!InstallCrashDumpFilter()) {
        fprintf(stderr, "install failed\n");
        return 3;
    }
    if (strcmp(argv[1], "segv") == 0) {
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return 4;
        auto* target = static_cast<volatile int*>(page) + 4;
        printf("%p\n", const_cast<int*>(target));
        fflush(stdout);
        CrashProbeFault(target);
    } else if (strcmp(argv[1], "abort") == 0) {
        abort();
    } else if (strcmp(argv[1], "overflow") == 0) {
        PlatformThread thread;
        thread.Start([] { printf("%d\n", CrashProbeRecurse(0)); });
        thread.Join();
    }
    return 5;
}
