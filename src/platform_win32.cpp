#include "platform.h"
#include "seed_name.h"

#include <windows.h>

int64_t calendar_seconds()
{
    // The system's own clock: msvcrt's time() counts on 32 bits and fails
    // from 2038-01-19T03:14:08Z on.
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return seconds_since_1970(uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime);
}

bool machine_name(char* seed_name)
{
    // A name longer than 15 characters (one set in the registry) fails with
    // ERROR_BUFFER_OVERFLOW and, under Windows and Wine alike, leaves the
    // zero-filled buffer as it was: the empty name.
    DWORD size = seed_name_size;
    return GetComputerNameA(seed_name, &size) != 0;
}

// A write to a closed pipe or a full disk fails without a signal here.
void keep_running_on_failed_writes() {}

// Sleep cannot fail: the wait is always made.
bool wait_milliseconds(uint64_t milliseconds)
{
    // Sleep takes 32 bits and reads 0xFFFFFFFF as "forever": a longer wait
    // goes in pieces, each well below that.
    constexpr DWORD piece = 0x7FFFFFFF;
    while (milliseconds > piece) {
        Sleep(piece);
        milliseconds -= piece;
    }
    Sleep(static_cast<DWORD>(milliseconds));
    return true;
}
