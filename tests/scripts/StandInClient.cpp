// Stands in for Orvane under scripts/run.sh: it makes itself not dumpable, as
// the client does at its start (so its own user may not read its
// /proc/<pid>/exe), says so by writing its id to $ORVANE_STANDIN_CLIENT_MARK,
// and runs until its standard input ends.
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main()
{
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0 || prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0)
        return 2;
    if (const char* mark = std::getenv("ORVANE_STANDIN_CLIENT_MARK")) {
        // Whole or not at all: the test reads the mark as soon as it is there.
        const std::string temporary = std::string(mark) + ".new";
        FILE* file = std::fopen(temporary.c_str(), "w");
        if (!file || std::fprintf(file, "%d\n", static_cast<int>(getpid())) < 0 || std::fclose(file) != 0
            || std::rename(temporary.c_str(), mark) != 0)
            return 3;
    }
    char buffer[256];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
