#include "preset_lines.h"

void drawPlaceholderLine() { ImGui::TextDisabled("(this preset cannot be shown)"); }
