#pragma once

// The settings page's filter over preset names: terms separated by commas, any of
// which lets a name through; a term starting with '-' leaves out the names that
// hold the rest of it; letters match in any case (ASCII's). Blanks around a term
// are not part of it. With only '-' terms, every name not left out passes.
//
// Its text and terms live on the standard library's heap, never Dear ImGui's:
// memory from Dear ImGui's allocator goes back through the context it came from,
// and the host may destroy its context before it destroys the plugin.

#include <string>
#include <string_view>
#include <vector>

namespace rotavo {

class PresetFilter {
public:
    // The text box with its label and a help marker after it, the three `width` wide.
    // While empty, the box shows a hint of what to type. Returns true when the text changed.
    bool draw(const char* label, float width);
    // Replaces the text, as typing it into the box does.
    void setText(std::string_view text);
    const char* text() const { return text_; }

    // Whether any text is typed in: the page then shows only the names that pass.
    bool active() const { return text_[0] != '\0'; }
    bool passes(std::string_view name) const;

private:
    void parse();

    char text_[256] = ""; // edited in place by the text box
    struct Term {
        size_t begin, end; // in `folded_`
        bool leavesOut;
    };
    std::vector<Term> terms_; // in the order typed: the first that matches decides
    std::string folded_;      // the terms' text, upper case
    bool anyLetsThrough_ = false;
};

} // namespace rotavo
