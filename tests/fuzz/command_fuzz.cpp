// Any argument vector, any bytes: the command either prints its usage line and
// fails, or announces a delay within the bounds it read and waits exactly that.
// The machine's name, the clock and the wait are stood in for, so nothing sleeps.
//
// Input: the arguments, separated by zero bytes; the last four bytes, when
// there are more than four, also set the clock.
#include "command.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int32_t now;
int clock_reads;
std::vector<uint64_t> waits;

bool fake_machine_name(char* seed_name)
{
    std::memcpy(seed_name, "FUZZ-HOST", 10);
    return true;
}
int32_t fake_clock()
{
    ++clock_reads;
    return now;
}
bool fake_wait(uint64_t milliseconds)
{
    waits.push_back(milliseconds);
    return true;
}

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args;
    if (size > 0) {
        args.emplace_back();
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == 0)
                args.emplace_back();
            else
                args.back() += static_cast<char>(data[i]);
        }
    }
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    now = 1700000000;
    if (size > 4) {
        uint32_t bits;
        std::memcpy(&bits, data + size - 4, 4);
        now = static_cast<int32_t>(bits);
    }
    clock_reads = 0;
    waits.clear();

    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    require(out != nullptr, "no memory stream");
    const int status =
        run_command(argc, argv.data(), {fake_machine_name, fake_clock, fake_wait, out, stderr});
    std::fclose(out);
    const std::string output(text, length);
    std::free(text);

    if (argc <= 1) {
        const std::string invoked = argc == 1 && !args[0].empty() ? args[0] : "stagger";
        require(status == 1, "usage status");
        require(output == "Usage:  " + invoked + " min-sec max-sec\n", "usage line");
        require(waits.empty() && clock_reads == 0, "usage path waited or read the clock");
        return 0;
    }
    const bounds range = read_bounds(argv[1], argc >= 3 ? argv[2] : nullptr);
    unsigned long delay = 0;
    char tail[16] = {};
    require(status == 0, "run status");
    require(std::sscanf(output.c_str(), "sleep.. %lu sec%15[^\n]", &delay, tail) == 2 &&
                std::strcmp(tail, ".") == 0,
            "announcement line");
    require(output == "sleep.. " + std::to_string(delay) + " sec.\n", "announcement text");
    require(delay >= range.lower && delay <= range.upper, "delay within bounds");
    require(delay - range.lower <= max_offset, "delay within the wrap limit");
    require(waits.size() == 1 && waits[0] == uint64_t{delay} * 1000u, "wait of the announced delay");
    require(clock_reads == 2, "two clock readings");
    return 0;
}
