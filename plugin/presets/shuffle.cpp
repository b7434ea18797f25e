#include "shuffle.h"

#include <atomic>
#include <chrono>

namespace rotavo {

SeededMt19937::SeededMt19937(uint32_t seed) : seed_(seed) { words_[0] = seed; }

uint32_t SeededMt19937::word(int i)
{
    for (; seeded_ <= i; ++seeded_) {
        const uint32_t previous = words_[seeded_ - 1];
        words_[seeded_] = 1812433253u * (previous ^ (previous >> 30)) + uint32_t(seeded_);
    }
    return words_[i];
}

uint32_t SeededMt19937::operator()()
{
    if (drawn_ >= kLazyOutputs) {
        if (!rest_) {
            rest_.emplace(seed_);
            rest_->discard(kLazyOutputs);
        }
        return uint32_t((*rest_)());
    }
    const int k = drawn_++;
    const uint32_t y = (word(k) & 0x80000000u) | (word(k + 1) & 0x7FFFFFFFu);
    uint32_t x = word(k + kShift) ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    x ^= x >> 11;
    x ^= (x << 7) & 0x9D2C5680u;
    x ^= (x << 15) & 0xEFC60000u;
    x ^= x >> 18;
    return x;
}

std::optional<int> shufflePick(uint32_t n, const std::function<int(uint32_t)>& positionOf, int equipped,
                               const std::function<uint32_t()>& nextSeed)
{
    // With two distinct names an attempt fails with probability 1/2 at most, so the
    // cap is never reached in practice; it only stops a list that cannot succeed.
    constexpr int kMaxAttempts = 4096;
    for (int attempt = 0; n > 0 && attempt < kMaxAttempts; ++attempt) {
        SeededMt19937 generator(nextSeed());
        const int candidate = positionOf(drawIndex(generator, n));
        if (shuffleTakes(candidate, equipped))
            return candidate;
    }
    return std::nullopt;
}

uint32_t seedFrom(const std::function<uint32_t()>& source)
{
    try {
        return source();
    } catch (...) {
        // splitmix64 of the clock and a counter: distinct seeds even within one clock reading.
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
