// The shuffle's draw against a Mersenne Twister written here from its definition,
// and the distribution of picks over fixed seeds.

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <optional>

#include <gtest/gtest.h>

#include "shuffle.h"

namespace {

// 32-bit MT19937 from its published definition: standard seeding, twist and tempering.
class ReferenceMt {
public:
    explicit ReferenceMt(uint32_t seed)
    {
        word_[0] = seed;
        for (uint32_t i = 1; i < 624; ++i)
            word_[i] = 1812433253u * (word_[i - 1] ^ (word_[i - 1] >> 30)) + i;
    }

    uint32_t next()
    {
        if (index_ == 624)
            twist();
        uint32_t y = word_[index_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }

private:
    void twist()
    {
        for (uint32_t i = 0; i < 624; ++i) {
            uint32_t y = (word_[i] & 0x80000000u) | (word_[(i + 1) % 624] & 0x7FFFFFFFu);
            word_[i] = word_[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
        }
        index_ = 0;
    }

    std::array<uint32_t, 624> word_{};
    uint32_t index_ = 624;
};

struct Draw {
    uint32_t index;
    int redraws; // outputs thrown away in the biased zone
};

// The unbiased draw: high half of x * n, redrawn while the low half is below (2^32 - n) mod n.
Draw referenceDraw(ReferenceMt& mt, uint32_t n)
{
    const uint64_t t = ((uint64_t(1) << 32) - n) % n;
    Draw d{0, 0};
    uint64_t m = uint64_t(mt.next()) * n;
    while ((m & 0xFFFFFFFFu) < t) {
        m = uint64_t(mt.next()) * n;
        ++d.redraws;
    }
    d.index = uint32_t(m >> 32);
    return d;
}

TEST(ReferenceMt, MatchesPublishedOutputs)
{
    ReferenceMt mt(5489);
    EXPECT_EQ(mt.next(), 3499211612u);
    for (int i = 2; i < 10000; ++i)
        mt.next();
    EXPECT_EQ(mt.next(), 4123659995u); // the 10000th output
}

// The shuffle's generator gives the outputs of the standard one from the same seed,
// also past those it works out from the seeded state alone (227).
TEST(SeededMt19937, GivesTheOutputsOfTheStandardGenerator)
{
    const uint32_t seeds[] = {0u, 1u, 42u, 5489u, 123456789u, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t seed : seeds) {
        rotavo::SeededMt19937 lazy(seed);
        ReferenceMt mt(seed);
        for (int k = 0; k < 1500; ++k)
            ASSERT_EQ(lazy(), mt.next()) << "seed " << seed << " output " << k;
    }
}

TEST(DrawIndex, MatchesReferenceForFixedSeeds)
{
    const uint32_t seeds[] = {0u, 1u, 42u, 5489u, 123456789u, 0xFFFFFFFFu};
    const uint32_t sizes[] = {1u, 2u, 3u, 4u, 7u, 10u, 1000u, 0x80000001u, 0xFFFFFFFFu};
    for (uint32_t seed : seeds) {
        for (uint32_t n : sizes) {
            rotavo::SeededMt19937 generator(seed);
            ReferenceMt mt(seed);
            // Twenty draws in a row from one generator: each must also use up exactly
            // the outputs the reference uses, or the later ones drift apart.
            for (int k = 0; k < 20; ++k) {
                uint32_t want = referenceDraw(mt, n).index;
                uint32_t got = rotavo::drawIndex(generator, n);
                ASSERT_EQ(got, want) << "seed " << seed << " n " << n << " draw " << k;
                ASSERT_LT(got, n);
            }
        }
    }
}

// With n = 2^31 + 1 the biased zone covers almost half of the low halves, so seeds
// that need one and two redraws are found within the first few hundred.
TEST(DrawIndex, RedrawsInBiasedZone)
{
    const uint32_t n = 0x80000001u;
    for (int wanted : {1, 2}) {
        uint32_t seed = 0;
        Draw d{};
        for (; seed < 1000; ++seed) {
            ReferenceMt mt(seed);
            d = referenceDraw(mt, n);
            if (d.redraws == wanted)
                break;
        }
        ASSERT_LT(seed, 1000u) << "no seed needs " << wanted << " redraws";

        ReferenceMt first(seed);
        uint32_t naive = uint32_t((uint64_t(first.next()) * n) >> 32);

        std::mt19937 generator(seed);
        uint32_t got = rotavo::drawIndex(generator, n);
        EXPECT_EQ(got, d.index) << "seed " << seed;
        EXPECT_NE(got, naive) << "seed " << seed << ": the first output was kept";

        // The generator has moved past exactly the outputs the draw used.
        ReferenceMt after(seed);
        for (int i = 0; i <= wanted; ++i)
            after.next();
        EXPECT_EQ(generator(), after.next());
    }
}

// The zone of redraws ends below t = (2^32 - n) mod n: a low half equal to t is
// kept. For n = 3, t is 1, and 2863311531 * 3 = 2 * 2^32 + 1.
TEST(DrawIndex, KeepsALowHalfEqualToTheThreshold)
{
    const uint32_t outputs[] = {2863311531u, 0u};
    size_t used = 0;
    auto scripted = [&] { return outputs[used++]; };
    EXPECT_EQ(rotavo::drawIndex(scripted, 3u), 2u);
    EXPECT_EQ(used, 1u);
}

// What shufflePick must return for these seeds, and how many it must take.
struct Expected {
    int pick;
    size_t seedsUsed;
};

Expected referencePick(const std::vector<int>& positions, int equipped, const std::vector<uint32_t>& seeds)
{
    for (size_t i = 0; i < seeds.size(); ++i) {
        ReferenceMt mt(seeds[i]); // a new generator for every attempt
        int candidate = positions[referenceDraw(mt, uint32_t(positions.size())).index];
        if (candidate != equipped)
            return {candidate, i + 1};
    }
    return {-2, seeds.size()};
}

TEST(ShufflePick, EachAttemptSeedsNewGenerator)
{
    // Selected names at preset numbers 5, 2, 9 and 0; the worn one is each in turn.
    const std::vector<int> positions = {5, 2, 9, 0};
    for (int equipped : positions) {
        for (uint32_t base = 0; base < 200; ++base) {
            std::vector<uint32_t> seeds;
            for (uint32_t i = 0; i < 16; ++i)
                seeds.push_back(base * 16 + i);
            Expected want = referencePick(positions, equipped, seeds);
            ASSERT_NE(want.pick, -2);

            size_t used = 0;
            std::optional<int> got = rotavo::shufflePick(
                uint32_t(positions.size()), [&](uint32_t j) { return positions.at(j); }, equipped,
                [&] { return seeds.at(used++); });
            ASSERT_EQ(got, want.pick) << "worn " << equipped << " seeds from " << base * 16;
            ASSERT_EQ(used, want.seedsUsed) << "worn " << equipped << " seeds from " << base * 16;
        }
    }
}

TEST(ShufflePick, FirstDrawTakenWhenWornIsNotSelected)
{
    for (int equipped : {3, -1}) {
        uint32_t seed = 0;
        for (int i = 0; i < 1000; ++i) {
            int got = rotavo::shufflePick(
                          3, [](uint32_t j) { return int(j); }, equipped, [&] { return seed++; })
                          .value();
            ASSERT_GE(got, 0);
            ASSERT_LT(got, 3);
            ASSERT_EQ(seed, uint32_t(i + 1)) << "more than one seed for one pick";
        }
    }
}

// Seeds 0, 1, 2, ... drive 30000 picks: every allowed preset within 3% of a third,
// the worn one never.
TEST(ShufflePick, DistributionOverFixedSeeds)
{
    struct Case {
        uint32_t n;
        int equipped;
        std::vector<int> allowed;
    };
    const Case cases[] = {
        {4, 1, {0, 2, 3}}, // all four ticked, Bravo worn
        {3, 3, {0, 1, 2}}, // Alpha, Bravo, Charlie ticked, Delta worn
        {2, 0, {1}},       // two ticked: always the other
    };
    const int picks = 30000;
    for (const Case& c : cases) {
        std::vector<int> count(c.n, 0);
        uint32_t seed = 0;
        for (int i = 0; i < picks; ++i) {
            int got = rotavo::shufflePick(
                          c.n, [](uint32_t j) { return int(j); }, c.equipped, [&] { return seed++; })
                          .value();
            ASSERT_GE(got, 0);
            ASSERT_LT(got, int(c.n));
            ++count[got];
        }
        if (c.equipped >= 0 && c.equipped < int(c.n)) {
            EXPECT_EQ(count[c.equipped], 0) << "the worn preset was picked";
        }
        const double expected = double(picks) / double(c.allowed.size());
        for (int a : c.allowed)
            EXPECT_LE(std::abs(count[a] - expected), 0.03 * expected)
                << "n " << c.n << " worn " << c.equipped << ": preset " << a << " picked " << count[a] << " times";
    }
}

TEST(ShufflePick, GivesUpWhenNoOtherPresetExists)
{
    uint32_t seed = 0;
    // Names that all map to the worn number cannot succeed; the search still ends.
    EXPECT_EQ(rotavo::shufflePick(
                  2, [](uint32_t) { return 1; }, 1, [&] { return seed++; }),
              std::nullopt);
    int calls = 0;
    EXPECT_EQ(rotavo::shufflePick(
                  0, [](uint32_t) { return 0; }, 1,
                  [&] {
                      ++calls;
                      return 0u;
                  }),
              std::nullopt);
    EXPECT_EQ(calls, 0);
}

TEST(SeedFrom, PassesSourceThrough)
{
    EXPECT_EQ(rotavo::seedFrom([] { return 1234u; }), 1234u);
}

// A source that throws must not reach the host; the fallback still varies per call.
TEST(SeedFrom, FailingSourceFallsBack)
{
    auto failing = []() -> uint32_t { throw std::runtime_error("no entropy"); };
    uint32_t a = 0, b = 0;
    ASSERT_NO_THROW(a = rotavo::seedFrom(failing));
    ASSERT_NO_THROW(b = rotavo::seedFrom(failing));
    EXPECT_NE(a, b);

    // The shuffle keeps working on fallback seeds.
    std::optional<int> got = rotavo::shufflePick(
        2, [](uint32_t j) { return int(j); }, 0, [&] { return rotavo::seedFrom(failing); });
    EXPECT_EQ(got, 1);
}

} // namespace
