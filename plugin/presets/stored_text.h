#pragma once

// The stored form of the selection, PresetStore's text: one digit per preset in
// garage order, 0 for not selected, 1 to 9 for selected. Every reader takes its
// digits through StoredText, so all of them agree on what a text says.

#include <optional>
#include <string_view>

namespace rotavo {

class StoredText {
public:
    explicit StoredText(std::string_view text) : text_(text)
    {
        while (digits_ < text_.size() && text_[digits_] >= '0' && text_[digits_] <= '9')
            ++digits_;
    }

    // The flag the text gives position i. Past its end, or from its first
    // character that is not a digit on, it says nothing.
    std::optional<bool> flagAt(size_t i) const
    {
        if (i >= digits_)
            return std::nullopt;
        return text_[i] != '0';
    }

private:
    std::string_view text_;
    size_t digits_ = 0; // the length of the leading run of digits
};

} // namespace rotavo
