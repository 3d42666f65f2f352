// The saving policy, over a file system in memory.
#include "fake_file_system.h"
#include "save_file.h"

#include <gtest/gtest.h>

#include <cstdio>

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

fs_error refused() { return {failure::refused, "Permission denied"}; }
fs_error broken() { return {failure::other, "Input/output error"}; }

const names_source names_file{false, "names.txt"};

struct save_case {
    const char* what;
    void (*arrange)();
    names_source names;
    const char* error; // nullptr: saved
    const char* after; // the listing after
    const char* out;   // what went through standard output
};

void old_chart() { add_file("chart.svg", "old\n", 0640); }

const save_case cases[] = {
    {"a new file", [] {}, names_file, nullptr, "chart.svg=new chart\n(644) ", ""},
    {"a file keeps its mode", old_chart, names_file, nullptr, "chart.svg=new chart\n(640) ", ""},
    {"another's set-user-ID file keeps owner and bits", [] { add_file("chart.svg", "old\n", 04750, 0); },
     names_file, nullptr, "chart.svg=new chart\n(4750) ", ""},
    {"the special bits go where the owner cannot be kept",
     [] {
         add_file("chart.svg", "old\n", 04750, 0);
         fake().failing["owner"] = {failure::not_changed, "Operation not permitted"};
     },
     names_file, nullptr, "chart.svg=new chart\n(750) ", ""},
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
     "it is the names file; give the chart another name",
     "chart.svg=A\n(644) ",
     ""},
    {"the names file through a link is refused",
     [] {
         add_file("chart.svg", "A\n");
         add_link("names.txt", "chart.svg");
     },
     names_file, "it is the names file; give the chart another name",
     "chart.svg=A\n(644) names.txt->chart.svg ", ""},
    {"standard input as the names is refused",
     [] { fake().descriptors[0] = add_file("chart.svg", "A\n").facts; },
     {true, ""},
     "it is standard input, the list of names; give the chart another name",
     "chart.svg=A\n(644) ",
     ""},
    {"standard output is written through", [] { fake().descriptors[1] = add_file("chart.svg", "").facts; },
     names_file, nullptr, "chart.svg=(644) ", "new chart\n"},
    {"a device is written in place", [] { add_file("chart.svg", "").facts.kind = file_kind::device; },
     names_file, nullptr, "chart.svg=new chart\n(644) ", ""},
    {"a folder is refused", [] { add_file("chart.svg", "").facts.kind = file_kind::directory; }, names_file,
     "Is a directory", "chart.svg=(644) ", ""},
    {"a read-only file is refused", [] { add_file("chart.svg", "old\n").facts.read_only = true; }, names_file,
     "it is read-only; clear its read-only attribute or give the chart another name", "chart.svg=old\n(644) ",
     ""},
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
    {"a closed folder and a file that is not the user's",
     [] {
         add_file("chart.svg", "old\n", 0640).facts.writable = false;
         fake().failing["create"] = refused();
     },
     names_file, "Permission denied", "chart.svg=old\n(640) ", ""},
    {"a closed folder and no file", [] { fake().failing["create"] = refused(); }, names_file,
     "Permission denied", "", ""},
};

TEST(SaveFile, WhatStandsAtThePathDecidesHow)
{
    for (const auto& c : cases) {
        reset_fake();
        c.arrange();
        std::string error;
        const bool saved = save_file("chart.svg", chart, c.names, error);
        EXPECT_EQ(saved, c.error == nullptr) << c.what;
        EXPECT_EQ(error, c.error == nullptr ? "" : c.error) << c.what;
        EXPECT_EQ(listing(), c.after) << c.what;
        EXPECT_EQ(fake().through[1], c.out) << c.what;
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

TEST(SaveFile, TheTemporaryFileIsNextToTheFileItReplaces)
{
    reset_fake();
    add_file("charts/week.svg", "old\n");
    add_file("charts/.stagger-plan-77-0.partial", "another run's\n");
    std::string error;
    EXPECT_TRUE(save_file("charts/week.svg", chart, names_file, error)) << error;
    EXPECT_EQ(fake().calls.at(2), "create charts/.stagger-plan-77-0.partial");
    EXPECT_EQ(fake().calls.at(3), "create charts/.stagger-plan-77-1.partial");
    EXPECT_EQ(fake().files.count("charts/.stagger-plan-77-1.partial"), 0u);
}

} // namespace
