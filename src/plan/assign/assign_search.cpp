#include "assign_search.h"

#include "assign_names.h"
#include "assign_state.h"
#include "assign_tail.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <system_error>
#include <thread>

namespace stagger::planner {

namespace {

// Loads kept at most, 16 bits each.
constexpr size_t load_cells = size_t{1} << 25;
// Moves tried between two sweeps, and additions tried for each removal.
constexpr size_t moves_per_sweep = 32;
constexpr size_t tries_per_removal = 4;
// Removals a batch looks at, at most, best first.
constexpr size_t leaving_looked_at = 512;
// The search's time is counted as if there were at least this many mixes:
// a few start seconds still get enough moves to come down to their floors.
constexpr size_t budget_mixes = 65536;
// The guard charges of the search's runs: a heavy one keeps the bulk of
// the mixes low, lighter ones let the worst few come further down.
constexpr std::array<int64_t, 3> guard_charges = {3000, 2000, 30};
// The last phase's share of a run's budget: one part in this many.
constexpr uint64_t tail_share = 8;

// splitmix64: a small generator that gives the same numbers everywhere.
uint64_t next_random(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

weight_pool make_pool(const std::vector<uint32_t>& kept, const std::vector<uint32_t>& spare,
                      const std::vector<uint32_t>& taken)
{
    weight_pool p;
    p.weights = assignable_weights();
    const size_t n = p.weights.size();
    p.usage.assign(n, 0);
    p.movable.assign(n, 0);
    for (const std::vector<uint32_t>* used : {&kept, &taken})
        for (const uint32_t w : *used) {
            const auto at = std::lower_bound(p.weights.begin(), p.weights.end(), w);
            if (at != p.weights.end() && *at == w)
                ++p.usage[static_cast<size_t>(at - p.weights.begin())];
        }
    // A spare weight counts as used once, by no machine's load, and comes
    // first of the weights used as often.
    std::vector<char> is_spare(n, 0);
    for (const uint32_t w : spare) {
        const auto at = std::lower_bound(p.weights.begin(), p.weights.end(), w);
        const auto k = static_cast<size_t>(at - p.weights.begin());
        if (at != p.weights.end() && *at == w && is_spare[k] == 0) {
            is_spare[k] = 1;
            ++p.usage[k];
        }
    }
    // A fixed shuffle, so that ties and the first choice favour no part of the range.
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    uint64_t state = 0x5354414747455221u;
    for (size_t i = n - 1; i > 0; --i)
        std::swap(order[i], order[static_cast<size_t>(next_random(state) % (i + 1))]);
    std::stable_partition(order.begin(), order.end(), [&](uint32_t k) { return is_spare[k] != 0; });
    p.rank.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
        p.rank[order[i]] = static_cast<uint32_t>(i);
    return p;
}

// The first choice: the least used weights first, in the shuffled order.
void first_choice(weight_pool& p, size_t count)
{
    std::vector<uint32_t> order(p.weights.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[p.rank[k]] = static_cast<uint32_t>(k);
    for (uint32_t use = 0; count > 0; ++use)
        for (const uint32_t k : order)
            if (count > 0 && p.usage[k] == use) {
                ++p.usage[k];
                ++p.movable[k];
                --count;
            }
    // Weights that kept machines share are not a measure of what new ones may share.
    p.most_use = 0;
    for (size_t k = 0; k < p.weights.size(); ++k)
        if (p.movable[k] > 0)
            p.most_use = std::max(p.most_use, p.usage[k]);
}

std::vector<uint32_t> new_weights(const weight_pool& p)
{
    std::vector<uint32_t> weights;
    for (size_t k = 0; k < p.weights.size(); ++k)
        weights.insert(weights.end(), p.movable[k], p.weights[k]);
    return weights;
}

// The ceil(0.99 n)-th smallest peak of the rows, each counted as often as its mix comes.
uint32_t percentile_99(const search_state& s)
{
    std::vector<std::pair<uint32_t, int64_t>> sorted;
    // Mix 0's seconds count above the rows' peaks, as they do in the summary.
    int64_t seconds = s.unchanging;
    for (size_t row = 0; row < s.mixes.size(); ++row) {
        sorted.emplace_back(s.peaks[row], s.counts[row]);
        seconds += s.counts[row];
    }
    std::sort(sorted.begin(), sorted.end());
    const int64_t k = (seconds * 99 + 99) / 100;
    int64_t seen = 0;
    for (const auto& [peak, counts] : sorted)
        if ((seen += counts) >= k)
            return peak;
    return sorted.empty() ? 0 : sorted.back().first;
}

// The tracked rows' peaks as the summary ranks them, each row counted as
// often as its mix comes: the worst, the 99.9th and 99th percentiles, the median.
struct tail_figures {
    uint32_t worst = 0, p999 = 0, p99 = 0, median = 0;
};

tail_figures tail_of(const search_state& s)
{
    std::vector<std::pair<uint32_t, int64_t>> sorted;
    // Mix 0's seconds count above the rows' peaks, as they do in the summary.
    int64_t seconds = s.unchanging;
    for (size_t row = 0; row < s.mixes.size(); ++row) {
        sorted.emplace_back(s.peaks[row], s.counts[row]);
        seconds += s.counts[row];
    }
    std::sort(sorted.begin(), sorted.end());
    const auto ranked = [&](int64_t parts, int64_t whole) {
        const int64_t k = (seconds * parts + whole - 1) / whole;
        int64_t seen = 0;
        for (const auto& [peak, counts] : sorted)
            if ((seen += counts) >= k)
                return peak;
        return sorted.empty() ? 0u : sorted.back().first;
    };
    return {sorted.empty() ? 0u : sorted.back().first, ranked(999, 1000), ranked(99, 100), ranked(1, 2)};
}

// Whether a is the better fleet: the tail no higher anywhere, and lower
// somewhere, or the same tail with a lower median.
bool better_tail(const tail_figures& a, const tail_figures& b)
{
    if (a.worst > b.worst || a.p999 > b.p999 || a.p99 > b.p99)
        return false;
    return a.worst < b.worst || a.p999 < b.p999 || a.p99 < b.p99 || a.median < b.median;
}

// The mixes the search tracks: all but mix 0, or as many of those with the
// highest peaks as the loads have room for.
void track_mixes(search_state& s, const std::vector<mix_case>& mixes, const std::vector<uint32_t>& weights)
{
    // In the order of the mixes, whatever order the census found them in.
    std::vector<mix_case> tracked;
    for (const mix_case& m : mixes)
        if (m.mix != 0)
            tracked.push_back(m);
        else
            s.unchanging += static_cast<int64_t>(std::min<uint64_t>(m.occurrences, 0xFFFF));
    std::sort(tracked.begin(), tracked.end(),
              [](const mix_case& a, const mix_case& b) { return a.mix < b.mix; });
    if (tracked.size() * s.slots > load_cells) {
        const std::vector<uint32_t> peaks = peaks_of(weights, tracked, s.lower, s.upper);
        s.work += weights.size() * tracked.size();
        std::vector<size_t> order(tracked.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return peaks[a] > peaks[b]; });
        order.resize(load_cells / s.slots);
        std::sort(order.begin(), order.end());
        std::vector<mix_case> highest;
        highest.reserve(order.size());
        for (const size_t i : order)
            highest.push_back(tracked[i]);
        tracked.swap(highest);
    }
    for (const mix_case& m : tracked) {
        s.mixes.push_back(m.mix);
        s.terms.push_back(mix_term(m.mix));
        // Weights of more than 2^16 keep the penalty's sums within 64 bits.
        s.counts.push_back(static_cast<int64_t>(std::min<uint64_t>(m.occurrences, 0xFFFF)));
    }
}

// Every row up to date with its exact peak, and the hot mixes chosen afresh.
void choose_hot(search_state& s)
{
    s.hot.clear();
    sync_rows(s, false, true);
    std::fill(s.is_hot.begin(), s.is_hot.end(), 0);
    fill_floors(s);
    for (size_t row = 0; row < s.mixes.size(); ++row)
        consider_row(s, row);
}

// The first most of the indices by score, then by rank: a batch never looks further.
std::vector<uint32_t> sorted_by(const std::vector<uint32_t>& indices, const std::vector<int64_t>& score,
                                const weight_pool& p, size_t most)
{
    std::vector<uint32_t> sorted = indices;
    const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(std::min(most, sorted.size()));
    std::partial_sort(sorted.begin(), end, sorted.end(), [&](uint32_t a, uint32_t b) {
        return score[a] != score[b] ? score[a] < score[b] : p.rank[a] < p.rank[b];
    });
    sorted.erase(end, sorted.end());
    return sorted;
}

// One sweep, then the moves it suggests that lower the penalty, best first.
size_t run_batch(search_state& s)
{
    sweep(s);
    const weight_pool& p = s.pool;
    std::vector<uint32_t> leaving, joining;
    for (uint32_t k = 0; k < p.weights.size(); ++k) {
        if (p.movable[k] > 0 && s.removal[k] < 0)
            leaving.push_back(k);
        if (p.usage[k] < p.most_use)
            joining.push_back(k);
    }
    leaving = sorted_by(leaving, s.removal, p, leaving_looked_at);
    joining = sorted_by(joining, s.addition, p, leaving_looked_at * tries_per_removal * 2);
    std::vector<char> touched(p.weights.size(), 0);
    size_t moves = 0, next = 0;
    for (const uint32_t from : leaving) {
        if (moves == moves_per_sweep || next == joining.size())
            break;
        for (size_t tried = 0; touched[from] == 0 && tried < tries_per_removal && next < joining.size();
             ++next) {
            const uint32_t to = joining[next];
            if (touched[to] != 0 || p.usage[to] + 1 != p.usage[from])
                continue;
            // The sweep's sum is what the move would change if no two of its
            // seconds were the same: none after this one looks any better.
            if (s.removal[from] + s.addition[to] >= 0)
                return moves;
            ++tried;
            if (move_delta(s, from, to) < 0) {
                apply_move(s, from, to);
                touched[from] = touched[to] = 1;
                ++moves;
            }
        }
    }
    return moves;
}

// One mix: every weight wakes in a known second, so filling the seconds
// level by level, each from the weights that wake in it, reaches the lowest
// peak the weights allow. Past as many machines as weights, each weight
// keeps the machines every weight must serve, and only the rest are placed.
void fill_one_mix(search_state& s)
{
    weight_pool& p = s.pool;
    const uint32_t base = p.most_use - 1;
    std::vector<uint32_t> load(s.slots, 0);
    for (const uint32_t w : s.kept)
        ++load[slot_of(s, w, 0)];
    size_t left = 0;
    for (size_t k = 0; k < p.weights.size(); ++k) {
        const uint32_t held = p.usage[k] - p.movable[k];
        const uint32_t stay = held >= base ? 0 : std::min(base - held, p.movable[k]);
        left += p.movable[k] - stay;
        p.usage[k] = held + stay;
        p.movable[k] = stay;
        load[slot_of(s, p.weights[k], 0)] += stay;
    }
    // Each second's weights with room, the least used first, then by rank.
    std::vector<std::vector<uint32_t>> bucket(s.slots);
    std::vector<uint32_t> order(p.weights.size());
    for (uint32_t k = 0; k < order.size(); ++k)
        order[p.rank[k]] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return p.usage[a] < p.usage[b]; });
    for (const uint32_t k : order)
        if (p.usage[k] < p.most_use)
            bucket[slot_of(s, p.weights[k], 0)].push_back(k);
    std::vector<size_t> next(s.slots, 0);
    for (uint32_t level = 1; left > 0; ++level) {
        bool room = false;
        for (size_t slot = 0; slot < s.slots && left > 0; ++slot)
            while (left > 0 && load[slot] < level && next[slot] < bucket[slot].size()) {
                const uint32_t k = bucket[slot][next[slot]];
                ++p.usage[k];
                ++p.movable[k];
                ++load[slot];
                --left;
                room = true;
                if (p.usage[k] == p.most_use)
                    ++next[slot];
            }
        // No second had room at this level: one with room is higher up, unless none has.
        bool more = room;
        for (size_t slot = 0; slot < s.slots && !more; ++slot)
            more = next[slot] < bucket[slot].size();
        if (!more)
            break;
    }
    s.work += p.weights.size();
}

tail_figures search(search_state& s, uint64_t budget)
{
    choose_hot(s);
    const size_t machines = s.kept.size() + s.new_machines;
    const auto ideal = static_cast<uint32_t>((machines + s.slots - 1) / s.slots);
    // A lower level evens out the bulk of the mixes at some cost to the
    // worst ones: the best fleet seen at the end of a level is the one kept.
    tail_figures best = tail_of(s);
    std::vector<uint32_t> best_usage = s.pool.usage, best_movable = s.pool.movable;
    const auto consider_fleet = [&] {
        const tail_figures now = tail_of(s);
        if (better_tail(now, best)) {
            best = now;
            best_usage = s.pool.usage;
            best_movable = s.pool.movable;
        }
    };
    while (s.work < budget) {
        const size_t moves = run_batch(s);
        sync_rows(s, true, false);
        fill_floors(s);
        for (size_t row = 0; row < s.mixes.size(); ++row)
            consider_row(s, row);
        if (moves > 0)
            continue;
        // Nothing helps at this level: bring it down.
        if (s.level <= ideal)
            break;
        --s.level;
        choose_hot(s);
        consider_fleet();
    }
    choose_hot(s);
    consider_fleet();
    // Back to the best fleet, through the log, so that every row's loads are its.
    std::vector<uint32_t> out, in;
    weight_pool& p = s.pool;
    for (uint32_t k = 0; k < p.weights.size(); ++k) {
        out.insert(out.end(), p.movable[k] > best_movable[k] ? p.movable[k] - best_movable[k] : 0, k);
        in.insert(in.end(), best_movable[k] > p.movable[k] ? best_movable[k] - p.movable[k] : 0, k);
    }
    for (size_t i = 0; i < out.size(); ++i)
        s.log.emplace_back(p.weights[out[i]], p.weights[in[i]]);
    p.usage = best_usage;
    p.movable = best_movable;
    s.hot.clear();
    std::fill(s.is_hot.begin(), s.is_hot.end(), 0);
    sync_rows(s, false, true);
    return best;
}

// Whether a is the better fleet: the 99th percentile first, then the
// 99.9th, the worst peak and the median. The last phase has brought each
// run's worst down as far as its percentiles let it.
bool lower_tail(const tail_figures& a, const tail_figures& b)
{
    if (a.p99 != b.p99)
        return a.p99 < b.p99;
    if (a.p999 != b.p999)
        return a.p999 < b.p999;
    return a.worst != b.worst ? a.worst < b.worst : a.median < b.median;
}

// One run of the search and its last phase on threads of its own.
struct search_run {
    search_state state;
    unsigned threads = 1;
    tail_figures tail;
};

void run_search(search_run& run, uint64_t budget)
{
    part_pool workers;
    start_pool(workers, run.threads);
    search_state& s = run.state;
    s.workers = &workers;
    search(s, s.work + budget);
    lower_tail(s, s.work + budget / tail_share);
    run.tail = tail_of(s);
    s.workers = nullptr;
    stop_pool(workers);
}

// Runs a wave of searches at once, the first on this thread.
void run_wave(std::vector<search_run>& wave, uint64_t budget)
{
    std::vector<std::thread> threads;
    std::vector<size_t> here;
    for (size_t i = 1; i < wave.size(); ++i) {
        try {
            threads.emplace_back(run_search, std::ref(wave[i]), budget);
        } catch (const std::system_error&) {
            here.push_back(i); // no thread for it: this one runs it after its own
        }
    }
    run_search(wave[0], budget);
    for (const size_t i : here)
        run_search(wave[i], budget);
    for (std::thread& t : threads)
        t.join();
}

} // namespace

namespace {

std::vector<uint32_t> choose(const std::vector<mix_case>& mixes, const assign_goal& goal, weight_search& how,
                             size_t& used)
{
    search_state s;
    s.pool = make_pool(goal.kept, goal.spare, goal.taken);
    first_choice(s.pool, goal.count);
    const size_t machines = goal.kept.size() + goal.count;
    used = static_cast<size_t>(
        std::count_if(mixes.begin(), mixes.end(), [](const mix_case& m) { return m.mix != 0; }));
    how = goal.count == 0 || goal.lower == goal.upper || used == 0 ? weight_search::none
          : goal.effort == 0                                       ? weight_search::first_choice
          : used == 1                                              ? weight_search::one_mix
          : machines > s.pool.weights.size()                       ? weight_search::weights_repeat
                                                                   : weight_search::searched;
    if (how != weight_search::one_mix && how != weight_search::searched)
        return new_weights(s.pool);
    s.lower = goal.lower;
    s.upper = goal.upper;
    s.slots = range_slots(goal.lower, goal.upper);
    s.offset_of = offsets_by_draw(goal.lower, goal.upper);
    s.kept = goal.kept;
    s.new_machines = goal.count;
    std::vector<uint32_t> weights = goal.kept;
    const std::vector<uint32_t> chosen = new_weights(s.pool);
    weights.insert(weights.end(), chosen.begin(), chosen.end());
    track_mixes(s, mixes, weights);
    if (how == weight_search::one_mix) {
        fill_one_mix(s);
        return new_weights(s.pool);
    }
    part_pool workers;
    start_pool(workers, goal.threads);
    s.workers = &workers;
    fill_loads(s, weights);
    stop_pool(workers);
    s.workers = nullptr;
    s.guard = s.level = percentile_99(s);
    // Once for each guard charge, from the same start, as many at once as
    // there are threads, which they share; the last run takes the start itself.
    const uint64_t budget = uint64_t{goal.effort} * machines * std::max(budget_mixes, s.mixes.size());
    const size_t runs = guard_charges.size();
    weight_pool best_pool;
    tail_figures best;
    for (size_t next = 0; next < runs;) {
        const size_t count = std::min<size_t>(std::max(1u, goal.threads), runs - next);
        std::vector<search_run> wave(count);
        for (size_t i = 0; i < count; ++i) {
            search_run& run = wave[i];
            if (next + i + 1 < runs)
                run.state = s;
            else
                std::swap(run.state, s);
            run.state.guard_charge = guard_charges[next + i];
            run.threads = std::max(1u, goal.threads) / static_cast<unsigned>(count) +
                          (i < std::max(1u, goal.threads) % count ? 1 : 0);
        }
        run_wave(wave, budget);
        for (size_t i = 0; i < count; ++i)
            if (next + i == 0 || lower_tail(wave[i].tail, best)) {
                best = wave[i].tail;
                best_pool = std::move(wave[i].state.pool);
            }
        next += count;
    }
    return new_weights(best_pool);
}

} // namespace

std::vector<uint32_t> choose_weights(const std::vector<mix_case>& mixes, const assign_goal& goal,
                                     weight_search* how, size_t* mixes_used)
{
    weight_search chosen_by = weight_search::none;
    size_t used = 0;
    std::vector<uint32_t> weights = choose(mixes, goal, chosen_by, used);
    if (how != nullptr)
        *how = chosen_by;
    if (mixes_used != nullptr)
        *mixes_used = used;
    return weights;
}

} // namespace stagger::planner
