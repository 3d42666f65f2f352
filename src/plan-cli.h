// stagger-plan's command line: options, names, report.
#pragma once

#include <cstdio>
#include <istream>

// The whole run of stagger-plan, reading names from in; returns its exit
// status: 0, or 2 after a one-line message on err.
int run_plan(int argc, const char* const* argv, std::istream& in, FILE* out, FILE* err);
