// Word splitting and the console's number conversions.

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "host.h"

namespace corvex::sdk {

std::optional<std::vector<std::string>> splitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            // Plain characters up to the next quote or backslash go in at once: kept
            // values can be long.
            size_t plain = i;
            while (plain < line.size() && line[plain] != '"' && line[plain] != '\\')
                ++plain;
            if (plain > i) {
                word.append(line, i, plain - i);
                i = plain - 1;
                continue;
            }
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
                word += line[++i];
            else if (c == '\\' && i + 1 < line.size() && (line[i + 1] == 'n' || line[i + 1] == 'r'))
                word += line[++i] == 'n' ? '\n' : '\r';
            else
                word += c;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::string quoteWord(const std::string& word)
{
    std::string out = "\"";
    out.reserve(word.size() + 2);
    // Line breaks are written as \n and \r, so the word stays on one line of a
    // console or of the kept values file.
    for (char c : word) {
        if (c == '\n' || c == '\r') {
            out += c == '\n' ? "\\n" : "\\r";
            continue;
        }
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::optional<double> parseNumber(const std::string& text)
{
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::nullopt;
    size_t e = text.find_last_not_of(" \t") + 1;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    if (*first == '+')
        ++first;
    double value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int textToInt(const std::string& text)
{
    auto n = parseNumber(text);
    if (!n)
        return 0;
    double v = std::trunc(*n);
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

float textToFloat(const std::string& text)
{
    auto n = parseNumber(text);
    return n ? static_cast<float>(*n) : 0.0f;
}

bool textToBool(const std::string& text) { return textToInt(text) != 0; }

std::string numberToText(double value)
{
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, ec == std::errc() ? ptr : buf);
}

} // namespace corvex::sdk
