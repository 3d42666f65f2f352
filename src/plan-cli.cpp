#include "plan-cli.h"

#include "command.h"
#include "plan.h"
#include "platform.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int64_t one_year = int64_t{365} * 86400;

int fail(FILE* err, const std::string& message)
{
    std::fprintf(err, "stagger-plan: %s\n", message.c_str());
    return 2;
}

// Writes the whole file or nothing: a new file is renamed into place only
// once it is complete.
bool write_whole_file(const std::string& path, const std::string& text, std::string& error)
{
    const std::string partial = path + ".partial";
    FILE* f = std::fopen(partial.c_str(), "wb");
    if (f == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const int saved = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = std::strerror(written ? errno : saved);
        std::remove(partial.c_str());
        return false;
    }
    if (!replace_file(partial.c_str(), path.c_str())) {
        error = std::strerror(errno);
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

std::string csv_field(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// Names one after another, cut to fit the rest of an 80-column line.
std::string name_list(const std::vector<const std::string*>& names, size_t room)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string next = (i == 0 ? "" : ", ") + *names[i];
        const std::string more = ", and " + std::to_string(names.size() - i) + " more";
        if (text.size() + next.size() + (i + 1 < names.size() ? more.size() : 0) > room) {
            text += i == 0 ? more.substr(2) : more;
            break;
        }
        text += next;
    }
    return text;
}

int weight_as_signed(uint32_t weight) { return static_cast<int32_t>(weight); }

// Help and version go to the same stream as everything else.
int print_and_exit(const CLI::App& app, const CLI::Error& e, FILE* out)
{
    std::ostringstream text, unused;
    const int status = app.exit(e, text, unused);
    std::fputs(text.str().c_str(), out);
    return status;
}

} // namespace

int run_plan(int argc, const char* const* argv, std::istream& in, FILE* out, FILE* err)
{
    CLI::App app{"Preview how a fleet's stagger delays spread: which second each machine wakes in,\n"
                 "and how many wake together.",
                 "stagger-plan"};
    std::string min_text, max_text, names_path, at_text, window_text, svg_path;
    bool this_machine = false, csv = false;
    app.add_option("MIN", min_text, "Lower bound in seconds, as given to stagger");
    app.add_option("MAX", max_text, "Upper bound in seconds, as given to stagger");
    app.add_option("NAMES-FILE", names_path, "Names, one a line (default: standard input)");
    app.add_flag("--this-machine", this_machine, "Plan for this machine's own name instead of a list");
    app.add_option("--at", at_text,
                   "Start second: seconds since 1970 or YYYY-MM-DDTHH:MM:SSZ (default: now)");
    app.add_option("--window", window_text, "Plan every start second of this many seconds from --at");
    app.add_flag("--csv", csv, "One row per name (name,weight,delay) instead of the summary");
    app.add_option("--svg", svg_path, "Also write the histogram as an SVG bar chart to this file");
    app.set_version_flag("--version", "stagger-plan " STAGGER_VERSION);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return print_and_exit(app, e, out);
    } catch (const CLI::CallForVersion& e) {
        return print_and_exit(app, e, out);
    } catch (const CLI::ParseError& e) {
        return fail(err, std::string(e.what()) + " (see --help)");
    }

    if (max_text.empty() && min_text.empty())
        return fail(err, "missing bounds: give MIN and MAX, as to stagger");
    if (app.count("MAX") == 0)
        return fail(err, "missing bound: give MAX too, as to stagger");

    // The bounds exactly as the command reads them.
    const char* bound_argv[] = {"stagger", min_text.c_str(), max_text.c_str(), nullptr};
    const bounds range = read_bounds(3, bound_argv);
    if (!reads_as_number(min_text.c_str()))
        std::fprintf(err, "stagger-plan: MIN '%s' is not a number; stagger reads it as 10\n",
                     min_text.c_str());
    if (!reads_as_number(max_text.c_str()))
        std::fprintf(err, "stagger-plan: MAX '%s' is not a number; stagger reads it as 0\n",
                     max_text.c_str());

    int64_t start = 0;
    if (at_text.empty())
        start = static_cast<int64_t>(std::time(nullptr));
    else if (!parse_time(at_text, start))
        return fail(err,
                    "--at '" + at_text + "' is neither whole seconds since 1970 nor YYYY-MM-DDTHH:MM:SSZ");

    int64_t window = 1;
    if (!window_text.empty()) {
        if (window_text.find_first_not_of("0123456789") != std::string::npos || window_text.size() > 12)
            return fail(err, "--window '" + window_text + "' is not a whole number of seconds");
        window = std::stoll(window_text);
        if (window < 1)
            return fail(err, "--window must be at least 1 second");
        if (window > one_year)
            return fail(err, "--window " + window_text + " is over one year (" + std::to_string(one_year) +
                                 " seconds)");
    }
    // A list is planned over the window; this machine is listed second by second.
    const bool fleet_window = window > 1 && !this_machine;
    if (csv && fleet_window)
        return fail(err, "--csv lists one start second; drop --window or plan with --this-machine");

    fleet f;
    if (this_machine) {
        if (!names_path.empty())
            return fail(err, "--this-machine plans this machine alone; drop NAMES-FILE");
        // Exactly the name the command draws with, even an empty one.
        char seed_name[seed_name_size] = {};
        machine_name(seed_name);
        f.names.emplace_back(seed_name);
        f.weights.push_back(name_weight(seed_name));
    } else if (names_path.empty() || names_path == "-") {
        f = read_fleet(in);
    } else {
        std::ifstream file(names_path, std::ios::binary);
        if (!file)
            return fail(err, "cannot read " + names_path + ": " + std::strerror(errno));
        std::error_code ignored;
        if (std::filesystem::is_directory(names_path, ignored))
            return fail(err, "cannot read " + names_path + ": " + std::strerror(EISDIR));
        f = read_fleet(file);
        if (file.bad())
            return fail(err, "cannot read " + names_path + ": " + std::strerror(errno));
    }
    if (f.names.empty())
        return fail(err, "no names to plan" + (names_path.empty() ? std::string() : " in " + names_path));

    const uint32_t lower = range.lower, upper = range.upper;
    const std::vector<weight_group> groups = group_by_weight(f.weights);
    const auto names = static_cast<uint32_t>(f.names.size());
    window_plan plan;
    if (fleet_window)
        plan = plan_window(groups, start, window, lower, upper,
                           std::max(1u, std::thread::hardware_concurrency()));
    // The second the details are shown for: the worst of a window, or the start.
    const int64_t shown = fleet_window ? plan.worst_start : start;
    const std::vector<uint32_t> counts = wake_ups(groups, shown, lower, upper);

    if (!svg_path.empty()) {
        std::string error;
        const std::string title = "Wake-ups of " + std::to_string(names) + " names started at " +
                                  format_time(shown) + ", bounds " + std::to_string(lower) + ".." +
                                  std::to_string(upper) + " s";
        if (!write_whole_file(svg_path, histogram_svg(counts, lower, title), error))
            return fail(err, "cannot write " + svg_path + ": " + error);
    }

    if (this_machine) {
        const std::string& name = f.names.front();
        const uint32_t weight = f.weights.front();
        if (csv) {
            std::fprintf(out, "start,name,weight,delay\n");
            for (int64_t t = start; t < start + window; ++t)
                std::fprintf(out, "%s,%s,%d,%u\n", format_time(t).c_str(), csv_field(name).c_str(),
                             weight_as_signed(weight), delay_at(weight, t, lower, upper));
            return 0;
        }
        std::fprintf(out, "this machine: \"%s\", weight %d, bounds %u..%u\n", name.c_str(),
                     weight_as_signed(weight), lower, upper);
        for (int64_t t = start; t < start + window; ++t)
            std::fprintf(out, "  started at %s (%lld): sleep.. %u sec.\n", format_time(t).c_str(),
                         static_cast<long long>(t), delay_at(weight, t, lower, upper));
        return 0;
    }

    if (csv) {
        std::fprintf(out, "name,weight,delay\n");
        for (size_t i = 0; i < f.names.size(); ++i)
            std::fprintf(out, "%s,%d,%u\n", csv_field(f.names[i]).c_str(), weight_as_signed(f.weights[i]),
                         delay_at(f.weights[i], start, lower, upper));
        return 0;
    }

    // Names of each weight, for the zero weight and the shared ones.
    std::map<uint32_t, std::vector<const std::string*>> by_weight;
    for (size_t i = 0; i < f.names.size(); ++i)
        by_weight[f.weights[i]].push_back(&f.names[i]);
    std::vector<std::pair<uint32_t, const std::vector<const std::string*>*>> shared;
    size_t shared_names = 0;
    for (const auto& [weight, list] : by_weight)
        if (list.size() > 1) {
            shared.emplace_back(weight, &list);
            shared_names += list.size();
        }
    std::stable_sort(shared.begin(), shared.end(),
                     [](const auto& a, const auto& b) { return a.second->size() > b.second->size(); });

    const uint64_t span = uint64_t{upper} - lower + 1;
    const uint64_t ideal = (names + span - 1) / span;
    const uint32_t peak = *std::max_element(counts.begin(), counts.end());
    const auto distinct =
        static_cast<size_t>(std::count_if(counts.begin(), counts.end(), [](uint32_t c) { return c > 0; }));
    const auto zero = by_weight.find(0);

    std::fprintf(out, "names planned:       %u\n", names);
    std::fprintf(out, "  cut to 15 bytes:   %zu\n", f.cut);
    std::fprintf(out, "  blank lines:       %zu skipped\n", f.blank);
    std::fprintf(out, "bounds:              %u..%u s (%llu seconds)\n", lower, upper,
                 static_cast<unsigned long long>(span));
    if (fleet_window)
        std::fprintf(out, "start seconds:       %lld, from %s\n", static_cast<long long>(window),
                     format_time(start).c_str());
    else
        std::fprintf(out, "start second:        %s (%lld)\n", format_time(start).c_str(),
                     static_cast<long long>(start));
    std::fprintf(out, "names that weigh 0:  %zu%s\n",
                 zero == by_weight.end() ? size_t{0} : zero->second.size(),
                 zero == by_weight.end() ? "" : "  (they wake at or next to the lower bound, every time)");
    if (zero != by_weight.end())
        std::fprintf(out, "  %s\n", name_list(zero->second, 76).c_str());
    std::fprintf(out, "distinct weights:    %zu\n", by_weight.size());
    std::fprintf(out, "shared weights:      %zu groups, %zu names  (each group always wakes together)\n",
                 shared.size(), shared_names);
    const size_t groups_shown = 10;
    for (size_t g = 0; g < shared.size() && g < groups_shown; ++g) {
        char head[64];
        std::snprintf(head, sizeof head, "  weight %d, %zu names: ", weight_as_signed(shared[g].first),
                      shared[g].second->size());
        std::fprintf(out, "%s%s\n", head, name_list(*shared[g].second, 78 - std::strlen(head)).c_str());
    }
    if (shared.size() > groups_shown)
        std::fprintf(out, "  and %zu more groups\n", shared.size() - groups_shown);
    if (fleet_window) {
        std::fprintf(out, "peak load:           median %u, worst %u machines in one second (ideal %llu)\n",
                     plan.median_peak, plan.worst_peak, static_cast<unsigned long long>(ideal));
        std::fprintf(out, "worst start second:  %s (%lld)\n", format_time(plan.worst_start).c_str(),
                     static_cast<long long>(plan.worst_start));
        std::fprintf(out, "distinct delays:     %zu at the worst start second\n", distinct);
        std::fprintf(out, "wake-ups by delay at the worst start second:\n");
    } else {
        std::fprintf(out, "distinct delays:     %zu\n", distinct);
        std::fprintf(out, "peak load:           %u machines in one second (ideal %llu)\n", peak,
                     static_cast<unsigned long long>(ideal));
        std::fprintf(out, "wake-ups by delay:\n");
    }
    std::fputs(histogram_text(counts, lower).c_str(), out);
    return 0;
}
