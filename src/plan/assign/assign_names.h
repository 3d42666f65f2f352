// NAME arguments to hand out: one for every weight that short, safe names
// can have, so that machines given them draw with weights of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stagger::planner {

// The longest NAME that counts whole in the draw.
inline constexpr size_t assigned_name_max = 15;

// Whether text is a name the planner hands out: 1 to 15 bytes of A-Z, a-z,
// 0-9 and -, the first a letter. Such a name needs no quoting in cmd, sh or
// CSV, and is the same bytes in every code page.
bool is_assignable_name(std::string_view text);

// Every weight the planner hands out, ascending: those such names reach but
// 0, which draws the same delay at every second (the lower bound, on spans
// up to 862 s); 12,737 of 1..12810 (the largest is 15 bytes of z). Built
// once, on the first call.
const std::vector<uint32_t>& assignable_weights();

bool is_assignable_weight(uint32_t weight);

// The one name the planner gives for a weight, empty when it gives none. The
// same on every run and platform: "s", then the fewest bytes the weight
// allows, each as early in a-z, 0-9, A-Z, - as still leaves the weight
// reachable (so mostly lower-case letters: 1069 is "saaby").
std::string name_of_weight(uint32_t weight);

// name_of_weight's text, from a table built on the first call: a map of a
// million rows keeps the weight alone of each such NAME.
std::string_view planner_name(uint32_t weight);

} // namespace stagger::planner
