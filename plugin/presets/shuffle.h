#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>

namespace rotavo {

// An index in [0, n) from the generator's outputs, without bias (n > 0):
// the high half of output * n, redrawn while the low half falls in the biased zone.
template <typename Generator> uint32_t drawIndex(Generator& generator, uint32_t n)
{
    uint64_t m = uint64_t(generator()) * n;
    if (uint32_t(m) < n) {
        const uint32_t t = (0u - n) % n; // (2^32 - n) mod n
        while (uint32_t(m) < t)
            m = uint64_t(generator()) * n;
    }
    return uint32_t(m >> 32);
}

// The outputs of std::mt19937 seeded with one seed, the same ones, worked out as they
// are asked for: a draw seldom takes more than one, and the first needs words 0, 1 and
// 397 of the seeded state rather than all 624 and a whole twist. Past the outputs that
// the seeded state alone gives, it carries on with a std::mt19937 of its own.
class SeededMt19937 {
public:
    explicit SeededMt19937(uint32_t seed);
    uint32_t operator()();

private:
    static constexpr int kStateWords = 624;
    static constexpr int kShift = 397;
    // Output k < kLazyOutputs twists word k from words k, k + 1 and k + 397, none of
    // which an earlier step of the twist has changed.
    static constexpr int kLazyOutputs = kStateWords - kShift;

    uint32_t word(int i);

    uint32_t seed_;
    uint32_t words_[kStateWords];
    int seeded_ = 1; // words [0, seeded_) are worked out
    int drawn_ = 0;
    std::optional<std::mt19937> rest_; // made only when needed: seeding it costs what is saved
};

// Whether a draw landing on the preset numbered `position` is taken while `equipped`
// is the equipped one: the shuffle never puts it on again, so it chooses among the
// selected presets at other numbers.
inline bool shuffleTakes(int position, int equipped) { return position != equipped; }

// The shuffle among n selected names; positionOf(j) is the preset number of name j.
// Each attempt seeds a new MT19937 with one seed and draws once, until the pick is
// one shuffleTakes. Nothing when n is 0, or when no attempt finds another preset
// (only possible when the names do not map to distinct numbers).
std::optional<int> shufflePick(uint32_t n, const std::function<int(uint32_t)>& positionOf, int equipped,
                               const std::function<uint32_t()>& nextSeed);

// One seed from `source`; should it throw, a seed from the clock mixed with a counter,
// so a failing source never throws into the host.
uint32_t seedFrom(const std::function<uint32_t()>& source);

// One seed from the operating system's random source, through seedFrom.
uint32_t osSeed();

} // namespace rotavo
