// The weight search's last phase: single moves that lower the highest peaks
// directly, each taken only where no figure of the tail rises. Internal to
// the search.
#pragma once

#include "assign_state.h"

#include <cstdint>

namespace stagger::planner {

// Moves new machines out of the busiest seconds of the mixes with the
// highest peaks to unused weights, one at a time. A move is taken only if
// the worst peak and the 99.9th and 99th percentiles rise nowhere and fewer
// seconds of the tracked mixes reach the level being lowered: the worst
// peak first, then the 99.9th percentile. Stops when no move it tries helps,
// when a quarter of the budget has brought neither figure down, or once
// s.work reaches budget. The loads and peaks of every row must be
// exact; they stay so.
void lower_tail(search_state& s, uint64_t budget);

} // namespace stagger::planner
