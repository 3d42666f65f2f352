// Start seconds to and from UTC text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reads a start time: whole seconds since 1970, or UTC as YYYY-MM-DDTHH:MM:SSZ.
bool parse_time(std::string_view text, int64_t& seconds);

// A start time as YYYY-MM-DDTHH:MM:SSZ.
std::string format_time(int64_t seconds);
