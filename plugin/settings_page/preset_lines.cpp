#include "preset_lines.h"

#include "page_texts.h"

namespace rotavo {

bool drawPresetLine(int position, std::string_view name, bool& selected)
{
    ImGui::PushID(position);
    bool clicked = ImGui::Checkbox("##selected", &selected);
    bool hovered = ImGui::IsItemHovered();
    ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
    // The text may go past the list's edge, where its clipping stops it.
    const float room = ImGui::GetWindowDrawList()->GetClipRectMax().x - ImGui::GetCursorScreenPos().x;
    const char* begin = name.data();
    const char* end = begin + name.size();
    ImGui::TextUnformatted(begin, end);
    if (ImGui::IsItemClicked()) {
        selected = !selected;
        clicked = true;
    }
    hovered = hovered || ImGui::IsItemHovered();
    ImGui::PopID();
    if (hovered && ImGui::CalcTextSize(begin, end).x > room)
        wrappedTooltip(begin, end);
    return clicked;
}

void drawPlaceholderLine()
{
    // As high as a check box's line, so the lines the clipper places by it stay in step.
    ImGui::AlignTextToFramePadding();
    ImGui::TextDisabled("(this preset cannot be shown)");
}

} // namespace rotavo
