#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace rotavo {

// An index in [0, n) from the generator's outputs, without bias (n > 0):
// the high half of output * n, redrawn while the low half falls in the biased zone.
uint32_t drawIndex(std::mt19937& generator, uint32_t n);

// Whether a draw landing on the preset numbered `position` is taken while `equipped`
// is worn: the shuffle never puts the worn preset on again, so it chooses among the
// ticked presets at other numbers.
inline bool shuffleTakes(int position, int equipped) { return position != equipped; }

// The shuffle among n selected names; positionOf(j) is the preset number of name j.
// Each attempt seeds a new MT19937 with one seed and draws once, until the pick is
// not `equipped`. Returns -1 when n is 0, or when no attempt finds another preset
// (only possible when the names do not map to distinct numbers).
int shufflePick(uint32_t n, const std::function<int(uint32_t)>& positionOf, int equipped,
                const std::function<uint32_t()>& nextSeed);

// One seed from `source`; should it throw, a seed from the clock mixed with a counter,
// so a failing source never throws into the host.
uint32_t seedFrom(const std::function<uint32_t()>& source);

// One seed from the operating system's random source, through seedFrom.
uint32_t osSeed();

} // namespace rotavo
