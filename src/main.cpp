#include "command.h"
#include "platform.h"

#include <cstdio>

int main(int argc, char** argv)
{
    keep_running_on_failed_writes();
    return run_command(argc, argv, {machine_name, clock_now, wait_milliseconds, stdout, stderr});
}
