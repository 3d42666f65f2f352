/*
 * Counts how many machines start in each second under each mix, and prices what moving a machine
 * from one weight to another does to those counts. fill_loads counts from scratch; after that a
 * move is an entry in a shared log, which a row replays from its own position. Hot rows, over
 * which the penalty is summed, replay at once in apply_move, while the others lag until a sync. A
 * row therefore needs syncing before consider_row judges its peak.
 */
#include "assign_state.h"

#include <algorithm>

namespace stagger::planner {

namespace {

// Work of less than this many draws is not worth another thread.
constexpr size_t draws_per_part = size_t{1} << 15;

// The load of a row's second.
uint32_t load_at(const search_state& s, size_t row, uint32_t slot) { return s.loads[row * s.slots + slot]; }

} // namespace

// The change in penalty when one machine leaves a second of load l. With level 5 and l = 7 the
// excess falls from 2 to 1 and its cube from 8 to 1, so the cost is -7 times h.counts, before any
// guard charge.
int64_t leave_cost(const hot_mix& h, uint32_t l)
{
    int64_t cost = 0;
    if (l > h.level) {
        const int64_t x = l - h.level; // (x - 1)^3 - x^3
        cost -= 3 * x * x - 3 * x + 1;
    }
    if (h.guard != no_guard && l > h.guard)
        cost -= h.charge;
    return cost * h.counts;
}

// Undoes leave_cost at l + 1. The tests are >= because joining a second exactly at the level makes
// the first unit of excess: level 5 and l = 5 cost 1.
int64_t join_cost(const hot_mix& h, uint32_t l)
{
    int64_t cost = 0;
    if (l >= h.level) {
        const int64_t x = l - h.level; // (x + 1)^3 - x^3
        cost += 3 * x * x + 3 * x + 1;
    }
    if (h.guard != no_guard && l >= h.guard)
        cost += h.charge;
    return cost * h.counts;
}

void fill_loads(search_state& s, const std::vector<uint32_t>& weights)
{
    const size_t rows = s.mixes.size();
    s.loads.assign(rows * s.slots, 0);
    s.peaks.assign(rows, 0);
    s.floors.assign(rows, 0);
    // Rows restart at log position 0, so the weights passed in must be those from before the log's
    // first entry; otherwise a sync replays old moves on top of them.
    s.synced.assign(rows, 0);
    s.is_hot.assign(rows, 0);
    const size_t parts = part_count(s.workers, rows, draws_per_part / std::max<size_t>(1, weights.size()));
    run_in_parts(s.workers, parts, rows, [&](size_t first, size_t last, size_t) {
        for (size_t row = first; row < last; ++row) {
            for (const uint32_t w : weights)
                ++s.loads[row * s.slots + slot_of(s, w, row)];
            s.peaks[row] = row_peak(s, row);
        }
    });
    s.work += rows * weights.size();
}

namespace {

// sync_row without counting the work, which threads cannot share.
void sync_loads(search_state& s, size_t row)
{
    uint32_t& peak = s.peaks[row];
    uint16_t* loads = s.loads.data() + row * s.slots;
    // Leaving comes before joining so that a move within one second does not raise the peak. The
    // peak never falls here: once the busiest second loses a machine it may be too high, until
    // row_peak recounts it.
    for (size_t i = s.synced[row]; i < s.log.size(); ++i) {
        --loads[slot_of(s, s.log[i].first, row)];
        peak = std::max<uint32_t>(peak, ++loads[slot_of(s, s.log[i].second, row)]);
    }
    s.synced[row] = static_cast<uint32_t>(s.log.size());
}

} // namespace

void sync_row(search_state& s, size_t row)
{
    s.work += 2 * (s.log.size() - s.synced[row]);
    sync_loads(s, row);
}

// With cold_only, hot rows are skipped because apply_move has already synced them; their peaks are
// then not recounted, even with exact_peaks.
void sync_rows(search_state& s, bool cold_only, bool exact_peaks)
{
    const size_t rows = s.mixes.size();
    uint64_t draws = 0;
    for (size_t row = 0; row < rows; ++row)
        if (!cold_only || s.is_hot[row] == 0)
            draws += 2 * (s.log.size() - s.synced[row]);
    s.work += draws;
    // An average cost per row, used only to size the parts; the 1 keeps the division below valid
    // when no moves are pending.
    const size_t per_row =
        static_cast<size_t>(draws / std::max<size_t>(1, rows)) + (exact_peaks ? s.slots / 4 : 0) + 1;
    const size_t parts = part_count(s.workers, rows, draws_per_part / per_row);
    run_in_parts(s.workers, parts, rows, [&](size_t first, size_t last, size_t) {
        for (size_t row = first; row < last; ++row)
            if (!cold_only || s.is_hot[row] == 0) {
                sync_loads(s, row);
                if (exact_peaks)
                    s.peaks[row] = row_peak(s, row);
            }
    });
}

uint32_t row_peak(const search_state& s, size_t row)
{
    const auto first = s.loads.begin() + static_cast<std::ptrdiff_t>(row * s.slots);
    return *std::max_element(first, first + static_cast<std::ptrdiff_t>(s.slots));
}

namespace {

// row_floor without the cache and the work, which threads cannot share.
uint32_t floor_of(const search_state& s, size_t row)
{
    // Room for new machines in each second, and the kept machines there.
    std::vector<uint64_t> room(s.slots, 0), kept(s.slots, 0);
    const weight_pool& p = s.pool;
    for (size_t k = 0; k < p.weights.size(); ++k) {
        // Machines fixed to this weight. apply_move shifts usage and movable together, so this
        // difference, and a floor cached from it, survives moves.
        const uint32_t held = p.usage[k] - p.movable[k];
        if (held < p.most_use)
            room[slot_of(s, p.weights[k], row)] += p.most_use - held;
    }
    for (const uint32_t w : s.kept)
        ++kept[slot_of(s, w, row)];
    // The lowest peak that leaves room enough for every new machine.
    uint64_t low = 1, high = s.new_machines + *std::max_element(kept.begin(), kept.end());
    // Bisection works because a higher peak never fits fewer machines. With 4 new machines, kept
    // loads 3 and 0, and room 9 and 2, peak 4 fits 1 + 2 = 3 and peak 5 fits 2 + 2 = 4, so the
    // floor is 5, above the ideal of 4.
    while (low < high) {
        const uint64_t mid = (low + high) / 2;
        uint64_t fits = 0;
        for (size_t slot = 0; slot < s.slots; ++slot)
            fits += mid > kept[slot] ? std::min(room[slot], mid - kept[slot]) : 0;
        if (fits >= s.new_machines)
            high = mid;
        else
            low = mid + 1;
    }
    return static_cast<uint32_t>(low);
}

uint64_t ideal_of(const search_state& s) { return (s.kept.size() + s.new_machines + s.slots - 1) / s.slots; }

} // namespace

uint32_t row_floor(search_state& s, size_t row)
{
    // Zero marks a floor not yet counted; floor_of returns at least 1.
    if (s.floors[row] == 0) {
        s.floors[row] = floor_of(s, row);
        s.work += s.pool.weights.size() + s.kept.size();
    }
    return s.floors[row];
}

// Counts in parallel the floors consider_row would otherwise count one by one. The conditions must
// match its own, and the work added is the same either way.
void fill_floors(search_state& s)
{
    const uint64_t ideal = ideal_of(s);
    std::vector<uint32_t> wanted;
    for (size_t row = 0; row < s.mixes.size(); ++row)
        if (s.is_hot[row] == 0 && s.floors[row] == 0 && s.peaks[row] >= std::min(s.level, s.guard) &&
            s.peaks[row] > ideal)
            wanted.push_back(static_cast<uint32_t>(row));
    const size_t per_row = s.pool.weights.size() + s.kept.size();
    const size_t parts = part_count(s.workers, wanted.size(), draws_per_part / std::max<size_t>(1, per_row));
    run_in_parts(s.workers, parts, wanted.size(), [&](size_t first, size_t last, size_t) {
        for (size_t i = first; i < last; ++i)
            s.floors[wanted[i]] = floor_of(s, wanted[i]);
    });
    s.work += wanted.size() * per_row;
}

void consider_row(search_state& s, size_t row)
{
    if (s.is_hot[row] != 0 || s.peaks[row] < std::min(s.level, s.guard))
        return;
    // No second can hold fewer than the ideal: a row there has nothing to
    // gain, and its floor need not be counted.
    if (s.peaks[row] <= ideal_of(s))
        return;
    const uint32_t floor = row_floor(s, row);
    // A level below the floor would penalise load the row cannot shed, so the floor replaces it. A
    // guard at or below the floor is switched off for the same reason.
    const hot_mix h{static_cast<uint32_t>(row), s.counts[row], std::max(s.level, floor),
                    floor >= s.guard ? no_guard : s.guard, s.guard_charge};
    // A peak equal to the level costs nothing yet, but a machine joining there would, so the row
    // must be hot.
    if (s.peaks[row] >= std::min(h.level, h.guard)) {
        s.hot.push_back(h);
        s.is_hot[row] = 1;
    }
}

void sweep(search_state& s)
{
    const weight_pool& p = s.pool;
    const size_t n = p.weights.size();
    // Each part sums over its own hot mixes; integer sums add up the same in any order.
    const size_t parts = part_count(s.workers, s.hot.size(), draws_per_part / std::max<size_t>(1, n));
    std::vector<int64_t> sums(2 * n * parts, 0);
    run_in_parts(s.workers, parts, s.hot.size(), [&](size_t first, size_t last, size_t part) {
        int64_t* removal = sums.data() + 2 * n * part;
        int64_t* addition = removal + n;
        // Costs depend only on a second's load, so they are worked out once per second and looked
        // up for each weight.
        std::vector<int64_t> leave(s.slots), join(s.slots);
        for (size_t i = first; i < last; ++i) {
            const hot_mix& h = s.hot[i];
            for (uint32_t slot = 0; slot < s.slots; ++slot) {
                leave[slot] = leave_cost(h, load_at(s, h.row, slot));
                join[slot] = join_cost(h, load_at(s, h.row, slot));
            }
            for (size_t k = 0; k < n; ++k) {
                const uint32_t slot = slot_of(s, p.weights[k], h.row);
                removal[k] += leave[slot];
                addition[k] += join[slot];
            }
        }
    });
    s.removal.assign(sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(n));
    s.addition.assign(sums.begin() + static_cast<std::ptrdiff_t>(n),
                      sums.begin() + static_cast<std::ptrdiff_t>(2 * n));
    for (size_t part = 1; part < parts; ++part)
        for (size_t k = 0; k < n; ++k) {
            s.removal[k] += sums[2 * n * part + k];
            s.addition[k] += sums[2 * n * part + n + k];
        }
    s.work += s.hot.size() * n;
}

// Exact, unlike removal[from] + addition[to], which also charges mixes where both weights share a
// second: at level 5 and load 7 that sum gives -7 + 19 = 12, though nothing changes.
int64_t move_delta(search_state& s, size_t from, size_t to)
{
    const uint32_t a = s.pool.weights[from], b = s.pool.weights[to];
    int64_t delta = 0;
    for (const hot_mix& h : s.hot) {
        const uint32_t left = slot_of(s, a, h.row), joined = slot_of(s, b, h.row);
        if (left != joined)
            delta += leave_cost(h, load_at(s, h.row, left)) + join_cost(h, load_at(s, h.row, joined));
    }
    s.work += 2 * s.hot.size();
    return delta;
}

// The from weight must have a movable machine. Removal and addition are not updated, so they
// describe the loads before this move until sweep runs again.
void apply_move(search_state& s, size_t from, size_t to)
{
    weight_pool& p = s.pool;
    --p.usage[from];
    --p.movable[from];
    ++p.usage[to];
    ++p.movable[to];
    s.log.emplace_back(p.weights[from], p.weights[to]);
    for (const hot_mix& h : s.hot)
        sync_row(s, h.row);
}

} // namespace stagger::planner
