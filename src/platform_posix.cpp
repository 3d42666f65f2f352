#include "platform.h"
#include "seed_name.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <unistd.h>

void machine_name(char* seed_name)
{
    // Longer than any host name the kernel keeps, so the name is never cut
    // before its first dot.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return;
    copy_short_name(seed_name, host);
}

void keep_running_on_broken_pipe() { std::signal(SIGPIPE, SIG_IGN); }

void wait_milliseconds(uint64_t milliseconds)
{
    if (milliseconds == 0)
        return;
    // An absolute deadline on the monotonic clock: wall-clock changes do not
    // move it, and a wait resumed after a signal or a stop only sleeps out
    // what is left.
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(milliseconds / 1000u);
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000u) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}
