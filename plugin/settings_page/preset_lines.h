#pragma once

// The preset list's lines inside its region, through Dear ImGui's list clipper.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "../checks.h"

namespace rotavo {

// One line of the preset list: a check box on `selected` and the name beside it, whole.
// `position` (the line's place in the list) goes on Dear ImGui's id stack, so that
// each line has an id of its own, whatever its name: two lines of one name, two
// empty names, or names that differ only before a "###" (where Dear ImGui would take
// a label's id from the text after it). The box's own label is hidden, as Dear ImGui
// would show a label only up to a "##"; the name stands where a check box puts its
// label, and a click on it works the box, as on a check box's label. A name cut off
// at the list's edge shows whole in a tooltip while the line is hovered. Returns true
// when the line was clicked, `selected` then holding its new value.
bool drawPresetLine(int position, std::string_view name, bool& selected);

// Drawn where a line has nothing sure to show (only a bug leads there): a line of its
// own height, as the clipper places the lines it skips by the height of one it drew,
// and a line of none would leave it nothing to divide by.
void drawPlaceholderLine();

// Dear ImGui's clipper submits only the lines in view, and the one keyboard or
// gamepad navigation is on or moving to; it places the others by the height of the
// first line it draws. A name with a line break makes a taller line, so each such
// line is drawn on its own, and a clipper covers each run of one-line names between
// them. drawLine(k) draws line k of `count` and returns false when it has nothing to
// draw for it; `tallLines` holds the taller lines, ascending.
template <typename DrawLine>
void drawPresetLines(size_t count, const std::vector<uint32_t>& tallLines, DrawLine&& drawLine)
{
    auto line = [&](size_t k) {
        if (!drawLine(k))
            drawPlaceholderLine();
    };
    ImGuiListClipper clipper;
    size_t runStart = 0;
    for (size_t k = 0; k <= tallLines.size(); ++k) {
        const size_t tall = k < tallLines.size() ? tallLines[k] : count;
        if (!ROTAVO_INVARIANT(tall >= runStart && tall <= count))
            continue; // the index does not fit the list: draw what is sure
        if (tall > runStart) {
            clipper.Begin(int(tall - runStart));
            while (clipper.Step())
                for (int shown = clipper.DisplayStart; shown < clipper.DisplayEnd; ++shown)
                    line(runStart + size_t(shown));
            clipper.End();
        }
        if (tall < count)
            line(tall);
        runStart = tall + 1;
    }
}

} // namespace rotavo
