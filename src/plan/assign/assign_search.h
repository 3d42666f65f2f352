// Choosing the weights of new machines' NAME arguments so that the fleet's
// peaks over the start seconds that matter stay low.
#pragma once

#include "assign_figures.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stagger::planner {

struct assign_goal {
    uint32_t lower = 0; // the range the machines run stagger with
    uint32_t upper = 0;
    std::vector<uint32_t> kept; // weights of the machines that keep their names
    size_t count = 0;           // machines that need a name
    // How long the search may run: at most effort x machines x mixes draws
    // of one weight under one mix, about as many plans of the whole fleet;
    // 0 keeps the first choice.
    uint32_t effort = 3;
    unsigned threads = 1; // the search's threads: the weights do not depend on how many
    // Weights of machines just dropped, which may still run with them: new
    // machines take never-used weights first, then these, then shared ones.
    std::vector<uint32_t> spare{};
    // Weights the map's rows of other jobs hold: used, by no load of these start seconds.
    std::vector<uint32_t> taken{};
};

// How choose_weights chose.
enum class weight_search {
    none,           // nothing to choose: no new machine, a range of one second, only mix 0
    first_choice,   // effort 0: distinct weights at random
    one_mix,        // one mix: each second's weights filled to the lowest peak
    searched,       // the local search over the mixes
    weights_repeat, // more machines than weights: each serves as few as it can, no search
};

// The weights for goal.count new machines, ascending. They are assignable
// weights (assign_names.h), distinct from each other and from the kept ones
// while unused ones remain; past that, no weight serves more machines than
// the fewest it can. The same arguments always give the same weights.
//
// When every start second but those of mix 0 shares one mix, each weight
// wakes in a known second: the new machines fill each second's weights up to
// the lowest peak the kept machines and the weights allow, which is the ideal
// ceil(machines / seconds) whenever the weights reach it.
//
// Otherwise the first choice spreads the new machines over the unused
// weights at random (a fixed seed). A local search then swaps one machine's
// weight for an unused one while that lowers a penalty on the mixes with the
// highest peaks: the cube of each second's load above a level, the level
// starting at the 99th percentile of the peaks and each mix's own floor (the
// lowest peak it could have on its own), plus a charge for any load above
// that percentile at a mix that could stay below it. When no swap helps, the
// level comes down by one. Of the fleets at the end of each level, the one
// with the lowest tail (worst, 99.9th, 99th percentile, then median) is
// kept. A last phase then moves machines out of the busiest seconds of the
// mixes with the highest peaks, one at a time, taking a move only if the
// worst peak and the 99.9th and 99th percentiles rise nowhere, until no
// move it tries lowers the worst peak or the 99.9th percentile. The search
// and its last phase run from the same start with a heavy charge and with
// lighter ones, as many at once as there are threads; the fleet with the
// lowest 99th percentile (then 99.9th, worst, median, the first run) is
// chosen. Mix 0, at which every weight draws alike, is left out, but its
// start seconds count above every other in the percentiles, as in the
// summary. The loads of every second of every mix are kept (up to 32 Mi of
// them; past that the mixes with the highest peaks), once for each run that
// runs at once.
//
// Past as many machines as there are weights, every weight serves the
// fewest machines it can whatever the search does, so only the one-mix fill
// runs; the others keep the first choice.
//
// With how, says which of these chose the weights; with mixes, how many
// mixes it chose them for.
std::vector<uint32_t> choose_weights(const std::vector<mix_case>& mixes, const assign_goal& goal,
                                     weight_search* how = nullptr, size_t* mixes_used = nullptr);

} // namespace stagger::planner
