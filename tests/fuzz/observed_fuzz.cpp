// --observed's reading of a log, on any bytes: every line is counted once,
// as a record, a line passed over, a line not read or a bad record, and
// every record gets one verdict; each machine of the list ran or did not.
//
// Input: the log.
#include "assign/observed_check.h"
#include "input/fleet.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace stagger::planner;

namespace {

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

const fleet& listed()
{
    static const fleet f = [] {
        fleet names;
        names.keeps_every_name = true;
        for (const char* name : {"ws-0001", "WS-0001", "ws-0002", ""})
            add_seed_name(names, name);
        return names;
    }();
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (in == nullptr)
        return 0;
    map_table map;
    add_row(map, "ws-0002", {}, "saaby");
    for (const bool windowed : {false, true}) {
        observed_query q;
        q.lower = 30;
        q.upper = 90;
        q.windowed = windowed;
        q.from = 1797822000;
        q.to = q.from + 86400;
        q.duration = 30;
        q.clock.reference = q.from;
        size_t rows = 0;
        observed_report r;
        std::string error;
        std::rewind(in);
        const bool read = check_observed(
            in, listed(), map, q,
            [&](const checked_record& c) {
                require(c.kind != verdict::differs || c.delay != c.planned,
                        "a delay that differs is planned");
                ++rows;
                return true;
            },
            r, error);
        require(read, "a log in memory cannot be read");
        const size_t lines = size == 0 ? 0
                                       : static_cast<size_t>(std::count(data, data + size, '\n')) +
                                             (data[size - 1] != '\n' ? 1u : 0u);
        require(r.lines == lines, "a line is not counted once");
        require(r.records + r.outside + r.other_lines + r.unrecognised + r.bad == r.lines,
                "a line is counted as none or as two");
        require(r.counts[0] + r.counts[1] + r.counts[2] == r.records, "a record has no verdict");
        require(r.records == 0 || rows == r.records + r.counts[3], "a row is missing");
        require(r.first_unrecognised.size() <= observed_listed && r.first_bad.size() <= observed_listed,
                "more lines named than the summary shows");
    }
    std::fclose(in);
    return 0;
}
