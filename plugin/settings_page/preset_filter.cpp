// The settings page's filter over preset names.

#include "preset_filter.h"

#include <algorithm>
#include <cstring>

#include <imgui.h>

#include "page_texts.h"

namespace rotavo {

namespace {

// Changes ASCII letters only; other bytes, such as those of UTF-8 characters, are compared as they
// are.
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool blank(char c) { return c == ' ' || c == '\t'; }

// Whether `name` holds `needle` (upper case already), letters in any case.
bool holds(std::string_view name, std::string_view needle)
{
    // Without this test the unsigned subtraction below would wrap and the loop would read past the
    // name.
    if (needle.size() > name.size())
        return false;
    // Needs a needle that is not empty; parse() keeps no empty term.
    const char first = needle[0];
    for (size_t at = 0, last = name.size() - needle.size(); at <= last; ++at) {
        if (upper(name[at]) != first)
            continue;
        size_t k = 1;
        while (k < needle.size() && upper(name[at + k]) == needle[k])
            ++k;
        if (k == needle.size())
            return true;
    }
    return false;
}

} // namespace

bool PresetFilter::draw(const char* label, float width)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const float labelWidth = ImGui::CalcTextSize(label, nullptr, true).x;
    const float helpWidth = style.ItemSpacing.x + ImGui::CalcTextSize("(?)").x;
    // The box gets what the label, the help marker and the gaps before them leave of `width`.
    ImGui::SetNextItemWidth(width - labelWidth - style.ItemInnerSpacing.x - helpWidth);
    const bool edited = ImGui::InputTextWithHint(label, "e.g. -test,blue", text_, sizeof(text_));
    ImGui::SameLine();
    helpMarker("Shows only the presets whose names hold what you type, in any case. Commas mean \"or\": "
               "blue,red shows the names holding blue or red. A leading - leaves names out: -test hides the "
               "names holding test. A name goes by the first of them it holds, so -test,blue shows the names "
               "holding blue but not test.");
    if (edited)
        parse();
    return edited;
}

void PresetFilter::setText(std::string_view text)
{
    // Text beyond 255 bytes is cut, leaving room for the terminating null.
    const size_t n = std::min(text.size(), sizeof(text_) - 1);
    std::memcpy(text_, text.data(), n);
    text_[n] = '\0';
    parse();
}

void PresetFilter::parse()
{
    // Kept at their size: typing again reuses them.
    terms_.clear();
    folded_.clear();
    anyLetsThrough_ = false;
    const std::string_view text(text_);
    // An end of text counts as a comma: `begin` then becomes size + 1 and ends the loop. After a
    // trailing comma, one empty piece is still visited and skipped.
    for (size_t begin = 0; begin <= text.size();) {
        size_t end = std::min(text.find(',', begin), text.size());
        size_t b = begin, e = end;
        while (b < e && blank(text[b]))
            ++b;
        while (e > b && blank(text[e - 1]))
            --e;
        begin = end + 1;
        if (b == e)
            continue;
        const bool leavesOut = text[b] == '-';
        // `b` moves past the '-' only when there is one. Blanks after it stay in the term.
        if (leavesOut && ++b == e)
            continue; // "-" alone leaves nothing out
        // Offsets rather than views, because `folded_` may move as it grows. " -test , blue" gives
        // "TESTBLUE" with terms 0 to 4, leaving out, and 4 to 8.
        Term term{folded_.size(), 0, leavesOut};
        for (size_t i = b; i < e; ++i)
            folded_ += upper(text[i]);
        term.end = folded_.size();
        terms_.push_back(term);
        anyLetsThrough_ = anyLetsThrough_ || !leavesOut;
    }
}

bool PresetFilter::passes(std::string_view name) const
{
    const std::string_view folded(folded_);
    // Order decides: "Blue test" fails "-test,blue" but passes "blue,-test".
    for (const Term& term : terms_)
        if (holds(name, folded.substr(term.begin, term.end - term.begin)))
            return !term.leavesOut;
    return !anyLetsThrough_;
}

} // namespace rotavo
