// Stands in for a purge copy that does not end on SIGTERM. It ends by itself
// after two minutes, so a failed test leaves nothing running for long.
#include <csignal>
#include <unistd.h>

int main()
{
    signal(SIGTERM, SIG_IGN);
    alarm(120);
    for (;;)
        pause();
}
