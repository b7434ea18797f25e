#pragma once

// The console's text: the words of a line, and a variable's text as a number.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvex/export.h"

namespace corvex::sdk {

// The one grammar of a line's words, read alike at the console, in scripts and
// in the kept values file. Blanks separate words and double quotes group them.
// Inside quotes \" \\ \n \r and \xHH are escapes and any other backslash is
// itself; outside them a backslash takes the next byte as it is. A word that
// begins with # or // starts a comment to the end of the line. A raw control
// byte other than a tab (or a line break) and an open quote make the line
// unreadable: false, with `why`.
CORVEX_SDK_API bool scanWords(std::string_view line, std::vector<std::string>& words, std::string& why);
// Quotes a word, on one line, so that scanWords gives it back unchanged.
CORVEX_SDK_API std::string quoteWord(const std::string& word);
// The word as it is when it reads back so, quoted otherwise.
CORVEX_SDK_API std::string wordText(const std::string& word);

// The console's conversions of a variable's text.
CORVEX_SDK_API std::optional<double> parseNumber(const std::string& text);
CORVEX_SDK_API int textToInt(const std::string& text);
CORVEX_SDK_API float textToFloat(const std::string& text);
CORVEX_SDK_API bool textToBool(const std::string& text);
CORVEX_SDK_API std::string numberToText(double value);

} // namespace corvex::sdk
