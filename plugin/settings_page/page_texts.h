#pragma once

// Texts of the settings page drawn the way Dear ImGui's own demo draws them.

#include <imgui.h>

namespace rotavo {

// A tooltip of text that may be long, wrapped at 35 characters' width, as the demo's
// help markers wrap theirs. `end` null: up to the text's end.
inline void wrappedTooltip(const char* text, const char* end = nullptr)
{
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 35.0f);
    ImGui::TextUnformatted(text, end);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

// The last item's tooltip, wrapped, while it is hovered.
inline void itemTooltip(const char* text)
{
    if (ImGui::IsItemHovered())
        wrappedTooltip(text);
}

// A dimmed "(?)" that shows `help` in a wrapped tooltip while hovered.
inline void helpMarker(const char* help)
{
    ImGui::TextDisabled("(?)");
    itemTooltip(help);
}

} // namespace rotavo
