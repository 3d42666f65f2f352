// Charts of wake-ups: a text histogram for the terminal, an SVG for a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A text histogram of wake-ups, at most 80 columns wide and 20 rows high.
std::string histogram_text(const std::vector<uint32_t>& counts, uint32_t lower);

// The same as a small standalone SVG bar chart, one bar a second.
std::string histogram_svg(const std::vector<uint32_t>& counts, uint32_t lower, const std::string& title);

struct fleet_plan;

// The most points the window's line is drawn with.
inline constexpr size_t chart_points = 1500;

// The SVG chart of a plan: the wake-ups at its shown second and, for a
// window planned with slices, the peak load over the window.
std::string plan_chart_svg(const fleet_plan& plan);
