#include "assign_tail.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <utility>
#include <vector>

namespace stagger::planner {

namespace {

// Machines tried leaving and weights tried joining in one round, and the
// moves a round takes at most before it looks again.
constexpr size_t leaving_tried = 48;
constexpr size_t joining_tried = 96;
constexpr size_t moves_per_round = 16;
// Rows a part of the threads takes at least.
constexpr size_t rows_per_part = 2048;

// The tail of the tracked rows' peaks, each row counted as its mix comes.
struct tail_view {
    std::vector<uint32_t> ties;   // by row: its seconds at its peak
    std::vector<int64_t> at_peak; // by peak: the start seconds with it
    int64_t seconds = 0;          // with mix 0's
    int64_t unchanging = 0;       // mix 0's, above every peak
    uint32_t worst = 0, p999 = 0, p99 = 0;
    // How many more start seconds may have a peak above p999, above p99,
    // before that percentile rises.
    int64_t room999 = 0, room99 = 0;
    // The rows one move can bring into the figures, the highest peak first.
    std::vector<uint32_t> rows;
};

uint32_t load_at(const search_state& s, size_t row, uint32_t slot) { return s.loads[row * s.slots + slot]; }

uint32_t ties_of(const search_state& s, size_t row)
{
    const uint16_t* loads = s.loads.data() + row * s.slots;
    return static_cast<uint32_t>(std::count(loads, loads + s.slots, static_cast<uint16_t>(s.peaks[row])));
}

// The k-th smallest peak, k = ceil(seconds * parts / whole), and the room
// above it: the start seconds that may yet rise above it before it does.
uint32_t ranked_peak(const tail_view& v, int64_t parts, int64_t whole, int64_t& room)
{
    const int64_t most_above = v.seconds - (v.seconds * parts + whole - 1) / whole;
    uint32_t peak = v.worst;
    int64_t above = v.unchanging;
    while (peak > 0 && above + v.at_peak[peak] <= most_above)
        above += v.at_peak[peak--];
    room = most_above - above;
    return peak;
}

void take_stock(const search_state& s, tail_view& v)
{
    const size_t rows = s.mixes.size();
    v.worst = 0;
    for (size_t row = 0; row < rows; ++row)
        v.worst = std::max(v.worst, s.peaks[row]);
    v.at_peak.assign(size_t{v.worst} + 2, 0);
    v.unchanging = s.unchanging;
    v.seconds = s.unchanging;
    for (size_t row = 0; row < rows; ++row) {
        v.at_peak[s.peaks[row]] += s.counts[row];
        v.seconds += s.counts[row];
    }
    v.p999 = ranked_peak(v, 999, 1000, v.room999);
    v.p99 = ranked_peak(v, 99, 100, v.room99);
    // A row below the 99th percentile can only come up to it in one move,
    // which changes no figure.
    v.rows.clear();
    for (size_t row = 0; row < rows; ++row)
        if (s.peaks[row] >= v.p99)
            v.rows.push_back(static_cast<uint32_t>(row));
    std::stable_sort(v.rows.begin(), v.rows.end(),
                     [&](uint32_t a, uint32_t b) { return s.peaks[a] > s.peaks[b]; });
}

// A round's moves looked at: the machines that would take most seconds
// off the level, the weights that would add fewest, and the second each
// wakes in at each row a move can bring into the figures.
struct round_plan {
    uint32_t level = 0;
    std::vector<uint32_t> leaving, joining;             // pool indices, best first
    std::vector<uint32_t> rows;                         // the rows, the highest peak first
    std::vector<char> in_rows;                          // by row
    std::vector<uint16_t> leaving_slots, joining_slots; // by weight, then row
};

// Whether moving a machine from the i-th leaving weight to the j-th joining
// one lowers the seconds at or above the level without raising the worst
// peak, the 99.9th or the 99th percentile.
bool helps(const search_state& s, const tail_view& v, const round_plan& r, size_t i, size_t j)
{
    const size_t count = r.rows.size();
    const uint16_t* from = r.leaving_slots.data() + i * count;
    const uint16_t* to = r.joining_slots.data() + j * count;
    int64_t reaching = 0, up999 = 0, up99 = 0;
    for (size_t x = 0; x < count; ++x) {
        if (from[x] == to[x])
            continue;
        const uint32_t row = r.rows[x];
        const uint32_t la = load_at(s, row, from[x]), lb = load_at(s, row, to[x]) + 1, peak = s.peaks[row];
        const int64_t c = s.counts[row];
        reaching += c * ((lb >= r.level ? 1 : 0) - (la >= r.level ? 1 : 0));
        if (lb > peak) {
            if (peak == v.worst)
                return false;
            up999 += peak == v.p999 ? c : 0;
            up99 += peak == v.p99 ? c : 0;
        } else if (la == peak && lb < peak && v.ties[row] == 1) {
            up999 -= peak == v.p999 + 1 ? c : 0;
            up99 -= peak == v.p99 + 1 ? c : 0;
        }
    }
    return reaching < 0 && up999 <= v.room999 && up99 <= v.room99;
}

// The move made, in every row: loads, peaks and ties stay exact.
void move(search_state& s, tail_view& v, uint32_t from, uint32_t to)
{
    weight_pool& p = s.pool;
    --p.usage[from];
    --p.movable[from];
    ++p.usage[to];
    ++p.movable[to];
    const uint32_t a = p.weights[from], b = p.weights[to];
    s.log.emplace_back(a, b);
    const size_t rows = s.mixes.size();
    run_in_parts(s.workers, part_count(s.workers, rows, rows_per_part), rows,
                 [&](size_t first, size_t last, size_t) {
                     for (size_t row = first; row < last; ++row) {
                         s.synced[row] = static_cast<uint32_t>(s.log.size());
                         const uint32_t left = slot_of(s, a, row), joined = slot_of(s, b, row);
                         if (left == joined)
                             continue;
                         uint16_t* loads = s.loads.data() + row * s.slots;
                         const uint32_t peak = s.peaks[row], la = loads[left]--, lb = ++loads[joined];
                         if (lb > peak) {
                             s.peaks[row] = lb;
                             v.ties[row] = 1;
                             continue;
                         }
                         const uint32_t ties = v.ties[row] - (la == peak ? 1 : 0) + (lb == peak ? 1 : 0);
                         if (ties > 0) {
                             v.ties[row] = ties;
                         } else {
                             s.peaks[row] = peak - 1;
                             v.ties[row] = ties_of(s, row);
                         }
                     }
                 });
    s.work += 2 * rows;
}

// The first move, leaving weights from next on, then joining ones, in the
// plan's order, that helps: as (leaving.size(), 0) if none does. The
// threads each take every parts-th leaving weight; a thread stops at any
// leaving weight past one another has found a move for, so the answer is
// the one a single thread finds.
std::pair<size_t, size_t> first_helping(search_state& s, const tail_view& v, const round_plan& r, size_t next)
{
    const weight_pool& p = s.pool;
    const size_t leaving = r.leaving.size(), joining = r.joining.size();
    const size_t parts = part_count(s.workers, leaving - next, 1);
    std::atomic<size_t> found{leaving};
    std::vector<std::pair<size_t, size_t>> first(parts, {leaving, 0});
    run_in_parts(s.workers, parts, parts, [&](size_t, size_t, size_t part) {
        for (size_t i = next + part; i < leaving && i < found.load(); i += parts) {
            const uint32_t from = r.leaving[i];
            if (p.movable[from] == 0)
                continue;
            for (size_t j = 0; j < joining; ++j) {
                const uint32_t to = r.joining[j];
                if (p.usage[to] + 1 == p.usage[from] && to != from && helps(s, v, r, i, j)) {
                    first[part] = {i, j};
                    size_t seen = found.load();
                    while (i < seen && !found.compare_exchange_weak(seen, i)) {
                    }
                    return;
                }
            }
        }
    });
    const std::pair<size_t, size_t> answer = *std::min_element(first.begin(), first.end());
    // The work counted is what one thread would have done.
    s.work += 2 * r.rows.size() *
              (joining * (answer.first - next) + (answer.first < leaving ? answer.second + 1 : 0));
    return answer;
}

// One round at a level: the machines that would take most seconds off it
// against the weights that would add fewest, best first.
size_t round_at(search_state& s, tail_view& v, bool worst, uint64_t budget)
{
    round_plan r;
    r.level = worst ? v.worst : v.p999;
    const weight_pool& p = s.pool;
    const size_t n = p.weights.size();
    // Only rows with a second near the level tell a move's worth apart.
    size_t near = 0;
    while (near < v.rows.size() && s.peaks[v.rows[near]] + 1 >= r.level)
        ++near;
    std::vector<int64_t> gain(n, 0), harm(n, 0);
    run_in_parts(s.workers, part_count(s.workers, n, rows_per_part / (near + 1) + 1), n,
                 [&](size_t first, size_t last, size_t) {
                     for (size_t x = 0; x < near; ++x) {
                         const uint32_t row = v.rows[x];
                         const int64_t c = s.counts[row];
                         for (size_t k = first; k < last; ++k) {
                             const uint32_t load = load_at(s, row, slot_of(s, p.weights[k], row));
                             gain[k] += load >= r.level ? c : 0;
                             harm[k] += load + 1 >= r.level ? c : 0;
                             // Raising a worst second undoes everything.
                             harm[k] += load == s.peaks[row] && load == v.worst ? c << 20 : 0;
                         }
                     }
                 });
    s.work += near * n;
    for (uint32_t k = 0; k < n; ++k) {
        if (p.movable[k] > 0 && gain[k] > 0)
            r.leaving.push_back(k);
        if (p.usage[k] < p.most_use)
            r.joining.push_back(k);
    }
    const auto first_by = [&](std::vector<uint32_t>& list, size_t most, auto before) {
        const auto end = list.begin() + static_cast<std::ptrdiff_t>(std::min(most, list.size()));
        std::partial_sort(list.begin(), end, list.end(), [&](uint32_t a, uint32_t b) {
            return before(a, b) || (!before(b, a) && p.rank[a] < p.rank[b]);
        });
        list.erase(end, list.end());
    };
    first_by(r.leaving, leaving_tried, [&](uint32_t a, uint32_t b) { return gain[a] > gain[b]; });
    first_by(r.joining, joining_tried, [&](uint32_t a, uint32_t b) { return harm[a] < harm[b]; });
    if (r.leaving.empty() || r.joining.empty())
        return 0;
    r.rows = v.rows;
    r.in_rows.assign(s.mixes.size(), 0);
    for (const uint32_t row : r.rows)
        r.in_rows[row] = 1;
    const size_t count = r.rows.size();
    r.leaving_slots.resize(r.leaving.size() * count);
    r.joining_slots.resize(r.joining.size() * count);
    run_in_parts(s.workers, part_count(s.workers, count, rows_per_part / 64), count,
                 [&](size_t first, size_t last, size_t) {
                     for (size_t x = first; x < last; ++x) {
                         for (size_t i = 0; i < r.leaving.size(); ++i)
                             r.leaving_slots[i * count + x] =
                                 static_cast<uint16_t>(slot_of(s, p.weights[r.leaving[i]], r.rows[x]));
                         for (size_t j = 0; j < r.joining.size(); ++j)
                             r.joining_slots[j * count + x] =
                                 static_cast<uint16_t>(slot_of(s, p.weights[r.joining[j]], r.rows[x]));
                     }
                 });
    s.work += (r.leaving.size() + r.joining.size()) * count;
    size_t moves = 0;
    for (size_t next = 0; next < r.leaving.size() && moves < moves_per_round && s.work < budget;) {
        const auto [i, j] = first_helping(s, v, r, next);
        if (i == r.leaving.size())
            break;
        move(s, v, r.leaving[i], r.joining[j]);
        take_stock(s, v);
        ++moves;
        next = i + 1;
        // The level came down, or a row the round does not look at might
        // change a figure: look again.
        if (r.level > (worst ? v.worst : v.p999) ||
            !std::all_of(v.rows.begin(), v.rows.end(), [&](uint32_t row) { return r.in_rows[row] != 0; }))
            break;
    }
    return moves;
}

} // namespace

void lower_tail(search_state& s, uint64_t budget)
{
    if (s.mixes.empty() || s.pool.most_use == 0)
        return;
    tail_view v;
    v.ties.resize(s.mixes.size());
    for (size_t row = 0; row < s.mixes.size(); ++row)
        v.ties[row] = ties_of(s, row);
    s.work += s.mixes.size() * s.slots / 4;
    take_stock(s, v);
    const uint64_t ideal = (s.kept.size() + s.new_machines + s.slots - 1) / s.slots;
    // Moves that take seconds off a level without bringing it down may go
    // on for long: a quarter of the budget without a lower figure ends it.
    const uint64_t patience = budget > s.work ? (budget - s.work) / 4 : 0;
    uint64_t last_fall = s.work;
    uint32_t worst = v.worst, p999 = v.p999;
    while (s.work < budget && v.worst > ideal) {
        if (v.worst < worst || v.p999 < p999) {
            worst = v.worst;
            p999 = v.p999;
            last_fall = s.work;
        } else if (s.work - last_fall > patience) {
            break;
        }
        if (round_at(s, v, true, budget) > 0)
            continue;
        if (v.p999 <= ideal || v.p999 == v.worst || round_at(s, v, false, budget) == 0)
            break;
    }
}

} // namespace stagger::planner
