// The words of a line, and the console's number conversions.

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "text.h"

namespace corvex::sdk {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A line holds these only escaped; a tab is a blank, and so are line breaks at
// the console, the one place a line can hold them.
bool isControl(char c)
{
    auto u = static_cast<unsigned char>(c);
    return (u < 0x20 || u == 0x7F) && !isBlank(c);
}

// A byte that stands for itself: inside quotes all but a quote, a backslash or a
// control byte; outside them not a blank either.
bool isPlain(char c, bool quoted) { return c != '"' && c != '\\' && !isControl(c) && (quoted || !isBlank(c)); }

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool startsComment(std::string_view rest) { return rest.starts_with('#') || rest.starts_with("//"); }

} // namespace

bool scanWords(std::string_view line, std::vector<std::string>& words, std::string& why)
{
    words.clear();
    bool inWord = false, quoted = false;
    auto word = [&]() -> std::string& {
        if (!inWord)
            words.emplace_back();
        inWord = true;
        return words.back();
    };
    size_t i = 0;
    while (i < line.size()) {
        // Plain bytes go in at once: a kept value can be a megabyte long.
        size_t plain = i;
        while (plain < line.size() && isPlain(line[plain], quoted))
            ++plain;
        if (plain > i) {
            if (!inWord && startsComment(line.substr(i)))
                break;
            word().append(line.substr(i, plain - i));
            i = plain;
            continue;
        }
        char c = line[i];
        bool hasNext = i + 1 < line.size();
        if (isControl(c) || (c == '\\' && !quoted && hasNext && isControl(line[i + 1]))) {
            why = fmt::format("control byte 0x{:02X}", static_cast<unsigned char>(isControl(c) ? c : line[i + 1]));
            return false;
        }
        if (!quoted && isBlank(c)) {
            inWord = false;
            ++i;
        } else if (c == '"') {
            word();
            quoted = !quoted;
            ++i;
        } else if (!quoted) { // a backslash takes the next byte as it is; at the end it is itself
            word() += hasNext ? line[i + 1] : '\\';
            i += hasNext ? 2 : 1;
        } else if (hasNext && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            word() += line[i + 1];
            i += 2;
        } else if (hasNext && (line[i + 1] == 'n' || line[i + 1] == 'r')) {
            word() += line[i + 1] == 'n' ? '\n' : '\r';
            i += 2;
        } else if (i + 3 < line.size() && line[i + 1] == 'x' && hexDigit(line[i + 2]) >= 0 &&
                   hexDigit(line[i + 3]) >= 0) {
            word() += static_cast<char>(hexDigit(line[i + 2]) * 16 + hexDigit(line[i + 3]));
            i += 4;
        } else { // any other backslash in quotes is itself
            word() += '\\';
            ++i;
        }
    }
    if (quoted) {
        why = "an open quote";
        return false;
    }
    return true;
}

std::string quoteWord(const std::string& word)
{
    std::string out = "\"";
    out.reserve(word.size() + 2);
    for (size_t i = 0; i < word.size(); ++i) {
        size_t plain = i;
        while (plain < word.size() && isPlain(word[plain], true) && word[plain] != '\n' && word[plain] != '\r')
            ++plain;
        out.append(word, i, plain - i);
        if (plain == word.size())
            break;
        i = plain;
        // Line breaks and other control bytes are escaped, so the word stays on one
        // line of a console or of the kept values file.
        auto u = static_cast<unsigned char>(word[i]);
        if (word[i] == '"' || word[i] == '\\')
            out += {'\\', word[i]};
        else if (word[i] == '\n' || word[i] == '\r')
            out += word[i] == '\n' ? "\\n" : "\\r";
        else if (isControl(word[i]))
            out += {'\\', 'x', "0123456789ABCDEF"[u >> 4], "0123456789ABCDEF"[u & 0xF]};
        else
            out += word[i]; // a tab
    }
    return out + "\"";
}

std::string wordText(const std::string& word)
{
    bool bare = !word.empty() && !startsComment(word);
    for (size_t i = 0; bare && i < word.size(); ++i)
        bare = isPlain(word[i], false);
    return bare ? word : quoteWord(word);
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
