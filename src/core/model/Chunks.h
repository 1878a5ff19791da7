#pragma once
// Work over a range of points split into chunks that run on threads of
// their own. What each chunk computes depends on its points alone, so the
// results are the same whatever the number of chunks.
#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace kuvo {

// Below this a thread costs more than it saves.
constexpr std::size_t kPointsPerThread = 32768;

// How many chunks `size` items take: as many as `threads` when given,
// otherwise one per kPointsPerThread items, at most one per core.
inline std::size_t ChunkCount(std::size_t size, int threads) {
    if (threads > 0) return std::min<std::size_t>(static_cast<std::size_t>(threads), std::max<std::size_t>(size, 1));
    return std::clamp<std::size_t>(size / kPointsPerThread, 1, std::max(1u, std::thread::hardware_concurrency()));
}

// Calls work(begin, end) for each of `chunks` consecutive pieces of
// [first, first + size), the first piece on the calling thread.
template <class Work>
void ForChunks(std::size_t first, std::size_t size, std::size_t chunks, Work work) {
    if (chunks <= 1) {
        work(first, first + size);
        return;
    }
    const std::size_t piece = (size + chunks - 1) / chunks;
    std::vector<std::thread> workers;
    workers.reserve(chunks - 1);
    for (std::size_t c = 1; c < chunks; ++c) {
        const std::size_t a = first + std::min(size, c * piece), b = first + std::min(size, (c + 1) * piece);
        workers.emplace_back([=, &work] { work(a, b); });
    }
    work(first, first + std::min(size, piece));
    for (std::thread& w : workers) w.join();
}

}  // namespace kuvo
