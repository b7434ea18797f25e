#include "preset_lines.h"

namespace rotavo {

void drawPlaceholderLine()
{
    // As high as a check box's line, so the lines the clipper places by it stay in step.
    ImGui::AlignTextToFramePadding();
    ImGui::TextDisabled("(this preset cannot be shown)");
}

} // namespace rotavo
