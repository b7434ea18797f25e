#pragma once

// The stored form of the selection, PresetStore's text: one digit per preset in
// garage order, 0 for not selected, 1 to 9 for selected; the plugin writes 0 and 1.
// Every reader takes its digits through StoredText and every writer encodes through
// storedText(), so all of them agree on what a text says.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rotavo {

class StoredText {
public:
    explicit StoredText(std::string_view text) : text_(text)
    {
        while (digits_ < text_.size() && text_[digits_] >= '0' && text_[digits_] <= '9')
            ++digits_;
    }

    // Whether the text has position i selected. Past its end, or from its first
    // character that is not a digit on, it says nothing.
    std::optional<bool> selectedAt(size_t i) const
    {
        if (i >= digits_)
            return std::nullopt;
        return text_[i] != '0';
    }

private:
    std::string_view text_;
    size_t digits_ = 0; // the length of the leading run of digits
};

// The text for `names` in their order, isSelected(name) giving each digit.
template <typename IsSelected> std::string storedText(const std::vector<std::string>& names, IsSelected&& isSelected)
{
    std::string text;
    text.reserve(names.size());
    for (const auto& name : names)
        text += isSelected(name) ? '1' : '0';
    return text;
}

} // namespace rotavo
