#include "replace_file.h"

#include <cerrno>
#include <windows.h>

bool replace_file(const char* from, const char* to)
{
    // rename will not replace an existing file here; MoveFileEx does, in one step.
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0)
        return true;
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}
