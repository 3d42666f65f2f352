// The saving policy, over a file system in memory.
#include "fake_file_system.h"
#include "output/save_file.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace stagger::planner;

namespace {

const std::string chart = "new chart\n";

// What the fake holds after a case: each file as path=text (mode), each link
// as path->target, in path order.
std::string listing()
{
    std::string all;
    for (const auto& [path, f] : fake().files) {
        char mode[16];
        std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(f.facts.mode));
        all += f.link.empty() ? path + "=" + f.text + "(" + mode + ") " : path + "->" + f.link + " ";
    }
    return all;
}

// What was written through descriptors, as N:text.
std::string through()
{
    std::string all;
    for (int d = 0; d < 4; ++d)
        if (!fake().through[d].empty())
            all += std::to_string(d) + ":" + fake().through[d];
    return all;
}

fs_error refused() { return {failure::refused, "Permission denied"}; }
fs_error broken() { return {failure::other, "Input/output error"}; }
fs_error not_kept() { return {failure::not_changed, "Operation not permitted"}; }

const names_source names_file{false, "names.txt"};

struct save_case {
    const char* what;
    void (*arrange)();
    names_source names;
    const char* error; // nullptr: saved
    const char* after; // the listing after
    const char* out;   // what went through descriptors
};

void old_chart() { add_file("chart.svg", "old\n", 0640); }
fake_file& a_pipe(const char* path)
{
    fake_file& f = add_file(path, "");
    f.facts.kind = file_kind::pipe;
    return f;
}

const save_case save_cases[] = {
    {"a new file", [] {}, names_file, nullptr, "chart.svg=new chart\n(644) ", ""},
    {"a file keeps its mode", old_chart, names_file, nullptr, "chart.svg=new chart\n(640) ", ""},
    {"another's set-user-ID file keeps owner and bits", [] { add_file("chart.svg", "old\n", 04750, 0); },
     names_file, nullptr, "chart.svg=new chart\n(4750) ", ""},
    {"a file whose owner cannot be kept is written in place",
     [] {
         add_file("chart.svg", "old\n", 0664, 0);
         fake().failing["owner"] = not_kept();
     },
     names_file, nullptr, "chart.svg=new chart\n(664) ", ""},
    {"a file whose attributes cannot be kept is written in place",
     [] {
         old_chart();
         fake().failing["attributes"] = not_kept();
     },
     names_file, nullptr, "chart.svg=new chart\n(640) ", ""},
    {"a link is followed and stays",
     [] {
         add_file("sub/chart.svg", "old\n", 0640);
         add_link("chart.svg", "sub/chart.svg");
     },
     names_file, nullptr, "chart.svg->sub/chart.svg sub/chart.svg=new chart\n(640) ", ""},
    {"a dangling link makes its file", [] { add_link("chart.svg", "sub/new.svg"); }, names_file, nullptr,
     "chart.svg->sub/new.svg sub/new.svg=new chart\n(644) ", ""},
    {"the names file is refused",
     [] { add_file("chart.svg", "A\n"); },
     {false, "chart.svg"},
     "it is the names file; choose another file",
     "chart.svg=A\n(644) ",
     ""},
    {"the names file through a link is refused",
     [] {
         add_file("chart.svg", "A\n");
         add_link("names.txt", "chart.svg");
     },
     names_file, "it is the names file; choose another file", "chart.svg=A\n(644) names.txt->chart.svg ", ""},
    {"another file the run reads is refused",
     [] { add_file("chart.svg", "WS-1,1700000000\n"); },
     {false, "names.txt", {{"chart.svg", "the --starts file"}}},
     "it is the --starts file; choose another file",
     "chart.svg=WS-1,1700000000\n(644) ",
     ""},
    {"another file the run reads, through a link, is refused",
     [] {
         add_file("map.csv", "machine,name\n");
         add_link("chart.svg", "map.csv");
     },
     {false, "names.txt", {{"map.csv", "the map"}}},
     "it is the map; choose another file",
     "chart.svg->map.csv map.csv=machine,name\n(644) ",
     ""},
    {"standard input as the names is refused",
     [] { fake().descriptors[0] = add_file("chart.svg", "A\n").facts; },
     {true, ""},
     "it is standard input, the list of names; choose another file",
     "chart.svg=A\n(644) ",
     ""},
    {"the pipe on standard input is refused", [] { fake().descriptors[0] = a_pipe("chart.svg").facts; },
     names_file, "it is standard input; choose another file", "chart.svg=(644) ", ""},
    {"a path naming standard input is refused",
     [] { a_pipe("chart.svg").facts.descriptor = 0; },
     {true, ""},
     "it is standard input, the list of names; choose another file",
     "chart.svg=(644) ",
     ""},
    {"standard input of a file the system will not name",
     [] {
         old_chart();
         fake().descriptors[0].kind = file_kind::regular;
     },
     names_file,
     "cannot tell whether it is standard input, which the system will not name; choose another file",
     "chart.svg=old\n(640) ", ""},
    {"standard output is written through", [] { fake().descriptors[1] = add_file("chart.svg", "").facts; },
     names_file, nullptr, "chart.svg=(644) ", "1:new chart\n"},
    {"standard output known by its number alone",
     [] {
         fake().descriptors[1] = add_file("chart.svg", "").facts;
         fake().descriptors[1].has_volume = false;
     },
     names_file, nullptr, "chart.svg=(644) ", "1:new chart\n"},
    {"standard output of a file the system will not name",
     [] {
         old_chart();
         fake().descriptors[1].kind = file_kind::regular;
     },
     names_file,
     "cannot tell whether it is standard output, which the system will not name; choose another file",
     "chart.svg=old\n(640) ", ""},
    {"standard error is written through",
     [] { fake().descriptors[2] = add_file("chart.svg", "log\n").facts; }, names_file, nullptr,
     "chart.svg=log\n(644) ", "2:new chart\n"},
    {"another open descriptor is written through",
     [] { add_file("chart.svg", "log\n").facts.descriptor = 3; }, names_file, nullptr,
     "chart.svg=log\n(644) ", "3:new chart\n"},
    {"a device is written in place", [] { add_file("chart.svg", "").facts.kind = file_kind::device; },
     names_file, nullptr, "chart.svg=new chart\n(644) ", ""},
    {"a folder is refused", [] { add_file("chart.svg", "").facts.kind = file_kind::directory; }, names_file,
     "Is a directory", "chart.svg=(644) ", ""},
    {"a read-only file is refused", [] { add_file("chart.svg", "old\n").facts.read_only = true; }, names_file,
     "it is read-only; make it writable or choose another file", "chart.svg=old\n(644) ", ""},
    {"a file the user may not write is refused",
     [] {
         fake_file& f = add_file("chart.svg", "old\n", 0644, 0);
         f.facts.writable = false;
         f.facts.not_writable = "Permission denied";
     },
     names_file, "Permission denied", "chart.svg=old\n(644) ", ""},
    {"a path that cannot be looked at", [] { fake().failing["look"] = broken(); }, names_file,
     "Input/output error", "", ""},
    {"a closed folder takes a writable file in place",
     [] {
         old_chart();
         fake().failing["create"] = refused();
     },
     names_file, nullptr, "chart.svg=new chart\n(640) ", ""},
    {"a pinned file is written in place",
     [] {
         old_chart();
         fake().failing["rename"] = refused();
     },
     names_file, nullptr, "chart.svg=new chart\n(640) ", ""},
    {"a file open in another program",
     [] {
         old_chart();
         fake().failing["rename"] = refused();
         fake().failing["open"] = {failure::in_use, "Permission denied"};
     },
     names_file, "it is open in another program; close it there or choose another file",
     "chart.svg=old\n(640) ", ""},
    {"a closed folder and no file", [] { fake().failing["create"] = refused(); }, names_file,
     "Permission denied", "", ""},
};

TEST(SaveFile, WhatStandsAtThePathDecidesHow)
{
    for (const auto& c : save_cases) {
        reset_fake();
        c.arrange();
        std::string error;
        const bool saved = save_file("chart.svg", chart, c.names, error);
        EXPECT_EQ(saved, c.error == nullptr) << c.what;
        EXPECT_EQ(error, c.error == nullptr ? "" : c.error) << c.what;
        EXPECT_EQ(listing(), c.after) << c.what;
        EXPECT_EQ(through(), c.out) << c.what;
    }
}

// State read back on the next run: a regular file, replaced whole or left as it was.
const std::string left_as_it_was = "; it is replaced whole or not at all, and is left as it was";
const std::string not_regular = ", and a map is read back on the next run: give a regular file";

const struct {
    const char* what;
    void (*arrange)();
    std::string error; // empty: saved
    const char* after;
} state_cases[] = {
    {"a new file", [] {}, "", "chart.svg=new chart\n(644) "},
    {"a file keeps its mode", old_chart, "", "chart.svg=new chart\n(640) "},
    {"a link is followed and stays",
     [] {
         add_file("sub/chart.svg", "old\n", 0640);
         add_link("chart.svg", "sub/chart.svg");
     },
     "", "chart.svg->sub/chart.svg sub/chart.svg=new chart\n(640) "},
    {"an owner that cannot be kept",
     [] {
         add_file("chart.svg", "old\n", 0664, 0);
         fake().failing["owner"] = not_kept();
     },
     "a new file cannot keep its owner or attributes (Operation not permitted)" + left_as_it_was,
     "chart.svg=old\n(664) "},
    {"attributes that cannot be kept",
     [] {
         old_chart();
         fake().failing["attributes"] = not_kept();
     },
     "a new file cannot keep its owner or attributes (Operation not permitted)" + left_as_it_was,
     "chart.svg=old\n(640) "},
    {"a closed folder",
     [] {
         old_chart();
         fake().failing["create"] = refused();
     },
     "its folder takes no new file (Permission denied)" + left_as_it_was, "chart.svg=old\n(640) "},
    {"a closed folder and no file", [] { fake().failing["create"] = refused(); },
     "its folder takes no new file (Permission denied); nothing was written", ""},
    {"a pinned file",
     [] {
         old_chart();
         fake().failing["rename"] = refused();
     },
     "it cannot be replaced by a rename (Permission denied)" + left_as_it_was, "chart.svg=old\n(640) "},
    {"a full disk",
     [] {
         old_chart();
         fake().failing["write"] = broken();
     },
     "Input/output error" + left_as_it_was, "chart.svg=old\n(640) "},
    {"standard output", [] { fake().descriptors[1] = add_file("chart.svg", "old\n").facts; },
     "it is standard output" + not_regular, "chart.svg=old\n(644) "},
    {"standard error", [] { fake().descriptors[2] = add_file("chart.svg", "old\n").facts; },
     "it is standard error" + not_regular, "chart.svg=old\n(644) "},
    {"another open descriptor", [] { add_file("chart.svg", "old\n").facts.descriptor = 3; },
     "it is descriptor 3 of this run" + not_regular, "chart.svg=old\n(644) "},
    {"a device", [] { add_file("chart.svg", "").facts.kind = file_kind::device; },
     "it is a device" + not_regular, "chart.svg=(644) "},
    {"a pipe", [] { a_pipe("chart.svg"); }, "it is a pipe" + not_regular, "chart.svg=(644) "},
};

TEST(SaveFile, StateIsARegularFileReplacedWholeOrNotAtAll)
{
    for (const auto& c : state_cases) {
        reset_fake();
        c.arrange();
        std::string error;
        const bool saved = save_file("chart.svg", chart, names_file, error, saved_as::state);
        EXPECT_EQ(saved, c.error.empty()) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(listing(), c.after) << c.what;
        EXPECT_EQ(through(), "") << c.what;
        reset_fake();
        c.arrange();
        EXPECT_EQ(state_file_refusal("chart.svg", names_file),
                  c.error.find("regular file") == std::string::npos ? "" : c.error)
            << c.what << ": known before the state is read";
    }
}

// A failure at any step of a replacement leaves the old file and no
// temporary one, and says why.
TEST(SaveFile, AFailedStepLeavesTheOldFileAndNoOther)
{
    for (const char* step : {"create", "mode", "write", "sync", "close", "rename"}) {
        for (const bool old : {false, true}) {
            if (!old && std::string(step) == "mode")
                continue; // a new file keeps the mode it was made with
            reset_fake();
            if (old)
                old_chart();
            fake().failing[step] = broken();
            std::string error;
            EXPECT_FALSE(save_file("chart.svg", chart, names_file, error)) << step;
            EXPECT_EQ(error, "Input/output error") << step;
            EXPECT_EQ(listing(), old ? "chart.svg=old\n(640) " : "") << step << (old ? ", over a file" : "");
        }
    }
}

// The temporary file is named after the file it replaces, next to it, and
// removed if the run is stopped while it stands.
TEST(SaveFile, TheTemporaryFileSaysWhatItIs)
{
    const struct {
        const char* what;
        size_t longest_name;
        std::vector<std::string> calls;
    } cases[] = {
        {"another run's file is there",
         255,
         {"create charts/week.svg.stagger-plan-77-0.partial",
          "create charts/week.svg.stagger-plan-77-1.partial",
          "guard charts/week.svg.stagger-plan-77-1.partial", "owner", "attributes charts/week.svg", "mode",
          "write", "sync", "close", "rename charts/week.svg", "unguard"}},
        {"the name would be too long",
         27,
         {"create charts/week.svg.stagger-plan-77-0.partial", "create charts/stagger-plan-77-0.partial",
          "guard charts/stagger-plan-77-0.partial", "owner", "attributes charts/week.svg", "mode", "write",
          "sync", "close", "rename charts/week.svg", "unguard"}},
    };
    for (const auto& c : cases) {
        reset_fake();
        fake().longest_name = c.longest_name;
        add_file("charts/week.svg", "old\n");
        if (c.longest_name == 255)
            add_file("charts/week.svg.stagger-plan-77-0.partial", "another run's\n");
        std::string error;
        EXPECT_TRUE(save_file("charts/week.svg", chart, names_file, error)) << c.what << ": " << error;
        std::vector<std::string> calls;
        for (const auto& call : fake().calls)
            if (call.rfind("look", 0) != 0)
                calls.push_back(call);
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(fake().files.at("charts/week.svg").text, chart) << c.what;
        EXPECT_EQ(fake().files.size(), c.longest_name == 255 ? 2u : 1u) << c.what << ": " << listing();
    }
}

} // namespace
