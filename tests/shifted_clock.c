/* A wall clock SHIFT seconds ahead, for the programs this library is
 * preloaded into and all they start (Wine and its programs among them), so
 * that the Windows suite can run stagger.exe past 2038. Built with no C
 * library of its own, for x86-64 or i386:
 *   cc [-m32] -shared -fPIC -nostdlib -fno-stack-protector -DSHIFT=N
 * It stands in for the C library's wall-clock calls; other clocks pass
 * through unchanged. */
#ifndef SHIFT
#error "build with -DSHIFT=seconds"
#endif

struct timespec64 {
    long long tv_sec;
    long long tv_nsec;
};
struct timespec_long {
    long tv_sec;
    long tv_nsec;
};
struct timeval_long {
    long tv_sec;
    long tv_usec;
};

#if defined(__x86_64__)
static long system_call(long number, long a, long b)
{
    long result;
    __asm__ volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b) : "rcx", "r11", "memory");
    return result;
}
enum { sys_clock_gettime = 228, sys_clock_gettime64 = 228 };
#elif defined(__i386__)
static long system_call(long number, long a, long b)
{
    long result;
    __asm__ volatile("int $0x80" : "=a"(result) : "a"(number), "b"(a), "c"(b) : "memory");
    return result;
}
enum { sys_clock_gettime = 265, sys_clock_gettime64 = 403 };
#else
#error "x86-64 or i386 only"
#endif

enum { wall_clock = 0 }; /* CLOCK_REALTIME */

static struct timespec64 shifted_now(void)
{
    struct timespec64 now = {0, 0};
    system_call(sys_clock_gettime64, wall_clock, (long)&now);
    now.tv_sec += SHIFT;
    return now;
}

int clock_gettime(int clock, struct timespec_long* out)
{
    if (clock != wall_clock) {
        long result = system_call(sys_clock_gettime, clock, (long)out);
        return result < 0 ? -1 : 0;
    }
    const struct timespec64 now = shifted_now();
    out->tv_sec = (long)now.tv_sec;
    out->tv_nsec = (long)now.tv_nsec;
    return 0;
}

/* What the C library of i386 calls for a 64-bit time_t. */
int __clock_gettime64(int clock, struct timespec64* out)
{
    if (clock != wall_clock) {
        long result = system_call(sys_clock_gettime64, clock, (long)out);
        return result < 0 ? -1 : 0;
    }
    *out = shifted_now();
    return 0;
}

int gettimeofday(struct timeval_long* out, void* zone)
{
    (void)zone;
    const struct timespec64 now = shifted_now();
    if (out != 0) {
        out->tv_sec = (long)now.tv_sec;
        out->tv_usec = (long)(now.tv_nsec / 1000);
    }
    return 0;
}

long time(long* out)
{
    const long now = (long)shifted_now().tv_sec;
    if (out != 0)
        *out = now;
    return now;
}
