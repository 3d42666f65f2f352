// Work cut into parts, run on several threads.
// Entry header of base/.
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace stagger::planner {

// Runs each(k) for k below parts on up to threads threads, part k on
// thread k % threads; the results may not depend on which thread ran which
// part. Where the system starts fewer threads, this one does the rest.
template <typename Each> void share_out(size_t parts, unsigned threads, const Each& each)
{
    std::vector<std::thread> helpers;
    const size_t wanted = std::min<size_t>(std::max(1u, threads), parts);
    for (size_t t = 1; t < wanted; ++t) {
        try {
            helpers.emplace_back([&, t] {
                for (size_t k = t; k < parts; k += wanted)
                    each(k);
            });
        } catch (const std::system_error&) {
            // This thread does the parts of the helpers that did not start.
            for (size_t u = t; u < wanted; ++u)
                for (size_t k = u; k < parts; k += wanted)
                    each(k);
            break;
        }
    }
    for (size_t k = 0; k < parts; k += wanted)
        each(k);
    for (auto& h : helpers)
        h.join();
}

} // namespace stagger::planner
