#include "shuffle.h"

#include <atomic>
#include <chrono>

namespace rotavo {

uint32_t drawIndex(std::mt19937& generator, uint32_t n)
{
    uint64_t m = uint64_t(generator()) * n;
    if (uint32_t(m) < n) {
        uint32_t t = (0u - n) % n; // (2^32 - n) mod n
        while (uint32_t(m) < t)
            m = uint64_t(generator()) * n;
    }
    return uint32_t(m >> 32);
}

int shufflePick(uint32_t n, const std::function<int(uint32_t)>& positionOf, int equipped,
                const std::function<uint32_t()>& nextSeed)
{
    // With two distinct names an attempt fails with probability 1/2 at most, so the
    // cap is never reached in practice; it only stops a list that cannot succeed.
    constexpr int kMaxAttempts = 4096;
    for (int attempt = 0; n > 0 && attempt < kMaxAttempts; ++attempt) {
        std::mt19937 generator(nextSeed());
        int candidate = positionOf(drawIndex(generator, n));
        if (shuffleTakes(candidate, equipped))
            return candidate;
    }
    return -1;
}

uint32_t seedFrom(const std::function<uint32_t()>& source)
{
    try {
        return source();
    } catch (...) {
        // splitmix64 of the clock and a counter: distinct seeds even within one tick.
        static std::atomic<uint64_t> counter{0};
        uint64_t z = uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()) +
            0x9E3779B97F4A7C15ull * ++counter;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return uint32_t(z ^ (z >> 31));
    }
}

uint32_t osSeed()
{
    return seedFrom([] {
        std::random_device source;
        return uint32_t(source());
    });
}

} // namespace rotavo
