// The kept values file's text: its lines, the values they hold, and a save's edit.

#include <algorithm>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "kept_values_text.h"
#include "text.h"

namespace corvex::sdk {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Calls `take` with each line's number, where its text begins and ends, and
// where the next line begins. The byte-order mark is no line's text.
template <class Take> void forEachLine(std::string_view text, Take take)
{
    size_t at = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    for (int number = 1; at < text.size(); ++number) {
        size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        size_t next = text.substr(end, 2) == "\r\n" ? end + 2 : std::min(end + 1, text.size());
        take(number, at, end, next);
        at = next;
    }
}

// The name and value of a line. False when it holds none; `why` then says what
// is wrong with it, or is empty for a blank line or a comment.
bool readLine(std::string_view line, std::vector<std::string>& words, std::string& why)
{
    why.clear();
    if (!scanWords(line, words, why))
        return false;
    if (words.size() == 1)
        why = "a name without a value";
    else if (words.size() > 2)
        why = "more than a name and a value";
    return words.size() == 2;
}

} // namespace

KeptValues parseKeptValues(std::string_view text, const KeptLineWarning& warn)
{
    KeptValues values;
    std::vector<std::string> words;
    std::string why;
    forEachLine(text, [&](int number, size_t at, size_t end, size_t) {
        if (readLine(text.substr(at, end - at), words, why))
            values[std::move(words[0])] = std::move(words[1]);
        else if (!why.empty() && warn)
            warn(number, why);
    });
    return values;
}

std::string whyNotText(std::string_view text)
{
    size_t nuls[2] = {0, 0};
    for (size_t at = text.find('\0'); at != text.npos; at = text.find('\0', at + 1))
        ++nuls[at % 2];
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
        ((nuls[0] == 0) != (nuls[1] == 0) && (nuls[0] + nuls[1]) * 4 >= text.size()))
        return "it is in UTF-16; save it as UTF-8";
    return nuls[0] + nuls[1] == 0 ? "" : fmt::format("a NUL byte at offset {}: it is not text", text.find('\0'));
}

std::string formatKeptLine(const std::string& name, const std::string& value)
{
    // Quoted, a name that begins with a mark does not read as one at the file's start.
    bool marked = name.starts_with(kByteOrderMark) || !whyNotText(name).empty();
    return (marked ? quoteWord(name) : wordText(name)) + " " + quoteWord(value);
}

std::string editKeptText(std::string_view text, const std::vector<KeptValue>& mine)
{
    std::map<std::string, size_t, std::less<>> index; // name: place in mine
    for (size_t i = 0; i < mine.size(); ++i)
        index[mine[i].name] = i;
    constexpr size_t kNone = std::string_view::npos;
    std::vector<std::pair<size_t, size_t>> lineOf(mine.size(), {kNone, kNone});
    std::string_view lineEnd;
    std::vector<std::string> words;
    std::string why;
    forEachLine(text, [&](int, size_t at, size_t end, size_t next) {
        if (lineEnd.empty())
            lineEnd = text.substr(end, next - end);
        if (readLine(text.substr(at, end - at), words, why))
            if (auto it = index.find(words[0]); it != index.end())
                lineOf[it->second] = {at, end};
    });
    if (lineEnd.empty())
        lineEnd = "\n";

    std::map<size_t, size_t> rewritten; // where a line begins: place in mine
    for (size_t i = 0; i < mine.size(); ++i)
        if (mine[i].changed && lineOf[i].first != kNone)
            rewritten[lineOf[i].first] = i;
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    for (auto [at, i] : rewritten) {
        out.append(text.substr(copied, at - copied));
        out += formatKeptLine(mine[i].name, mine[i].value);
        copied = lineOf[i].second;
    }
    out.append(text.substr(copied));

    bool ended = text.empty() || text == kByteOrderMark || text.back() == '\n' || text.back() == '\r';
    for (size_t i = 0; i < mine.size(); ++i) {
        if (lineOf[i].first != kNone)
            continue;
        if (!std::exchange(ended, true))
            out += lineEnd;
        out += formatKeptLine(mine[i].name, mine[i].value);
        out += lineEnd;
    }
    return out;
}

} // namespace corvex::sdk
