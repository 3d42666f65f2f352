// stagger-plan: how a fleet's delays spread, before the command is deployed.
#include "plan-cli.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    int status = 2;
    try {
        status = run_plan(argc, argv, std::cin, stdout, stderr);
    } catch (const std::exception& e) { // out of memory, most likely
        std::fprintf(stderr, "stagger-plan: %s\n", e.what());
        return 2;
    }
    // A plan cut short by a full disk or a closed pipe must not look complete.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "stagger-plan: cannot write standard output: %s\n", std::strerror(errno));
        return 2;
    }
    return status;
}
