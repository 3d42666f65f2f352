#include "platform.h"
#include "seed_name.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <unistd.h>

// As wide as time_t: 64 bits on 64-bit Linux.
int64_t calendar_seconds() { return static_cast<int64_t>(std::time(nullptr)); }

bool machine_name(char* seed_name)
{
    // Longer than any host name the kernel keeps, so the name is never cut
    // before its first dot.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return false;
    copy_short_name(seed_name, host);
    return true;
}

void keep_running_on_failed_writes()
{
    // The write then fails with EPIPE or EFBIG, which the command ignores: the
    // wait is what matters.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

namespace {

constexpr long nanoseconds_per_second = 1000000000L;

// What is left from now until deadline on the monotonic clock; all of it, as
// far as anyone can tell, when the clock cannot be read.
timespec time_left(const timespec& deadline, const timespec& all)
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return all;
    timespec left{deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
    if (left.tv_nsec < 0) {
        left.tv_sec -= 1;
        left.tv_nsec += nanoseconds_per_second;
    }
    if (left.tv_sec < 0)
        return timespec{};
    return left;
}

} // namespace

bool wait_milliseconds(uint64_t milliseconds)
{
    if (milliseconds == 0)
        return true;
    const timespec all{static_cast<time_t>(milliseconds / 1000u),
                       static_cast<long>(milliseconds % 1000u) * 1000000L};
    // An absolute deadline on the monotonic clock: wall-clock changes do not
    // move it, and a wait resumed after a signal or a stop only sleeps out
    // what is left.
    timespec deadline{};
    timespec left = all;
    bool have_deadline = false;
    if (clock_gettime(CLOCK_MONOTONIC, &deadline) == 0) {
        deadline.tv_sec += all.tv_sec;
        deadline.tv_nsec += all.tv_nsec;
        if (deadline.tv_nsec >= nanoseconds_per_second) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= nanoseconds_per_second;
        }
        int error = 0;
        while ((error = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr)) == EINTR) {
        }
        if (error == 0)
            return true;
        // Refused (a seccomp filter, a container, a fake-time library): a
        // relative wait through another system call may still be allowed.
        // Not nanosleep: glibc makes it the same clock_nanosleep call.
        left = time_left(deadline, all);
        have_deadline = true;
    }
    // A poll of no files that times out. An interrupted one is resumed for
    // what is left (all of it, as far as anyone can tell, without a clock).
    while (ppoll(nullptr, 0, &left, nullptr) != 0) {
        if (errno != EINTR)
            return false;
        left = have_deadline ? time_left(deadline, all) : all;
    }
    return true;
}
