#pragma once

#include <cstddef>
#include <future>
#include <vector>

namespace orvandel::stats {

// How many parts a long pass is cut into, side by side.
inline constexpr std::size_t kParts = 4;

// work(from, to) over [0, count) cut into `parts` consecutive parts, each but
// the last on a thread of its own and the last on this one; returns once
// every part is done. A part may write only what its own indexes reach.
template <typename Work>
void inParts(std::size_t count, std::size_t parts, const Work &work)
{
    std::vector<std::future<void>> others;
    for (std::size_t part = 0; part + 1 < parts; ++part)
        others.push_back(std::async(std::launch::async, [&work, from = count * part / parts,
                                                         to = count * (part + 1) / parts] { work(from, to); }));
    work(count * (parts - 1) / parts, count);
    for (std::future<void> &other : others)
        other.get();
}

} // namespace orvandel::stats
