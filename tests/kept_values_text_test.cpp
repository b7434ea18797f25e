// The kept values file's text: what the reader takes from editors and other
// systems, and what the writer gives back.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdk/kept_values_text.h"

namespace {

using corvex::sdk::formatKeptValues;
using corvex::sdk::KeptValues;
using corvex::sdk::KeptValuesParser;
using corvex::sdk::parseKeptValues;

struct Read {
    KeptValues values;
    std::vector<std::string> warnings; // "LINE: why"
};

Read readAll(std::string_view bytes)
{
    Read r;
    r.values = parseKeptValues(bytes, [&](int line, std::string_view why) {
        r.warnings.push_back(std::to_string(line) + ": " + std::string(why));
    });
    return r;
}

// The same bytes fed one at a time: a line end, a mark or an escape split
// between two pieces reads as it does whole.
Read readByteByByte(std::string_view bytes)
{
    Read r;
    KeptValuesParser parser(r.values, [&](int line, std::string_view why) {
        r.warnings.push_back(std::to_string(line) + ": " + std::string(why));
    });
    for (char c : bytes)
        parser.feed(std::string_view(&c, 1));
    parser.finish();
    return r;
}

struct TextCase {
    const char* name;
    std::string bytes;
    KeptValues values;
    std::vector<std::string> warnings;
};

TEST(KeptValuesText, ReaderTakesWhatEditorsWrite)
{
    using namespace std::string_literals;
    const TextCase table[] = {
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "ChangeMode \"1\"\ngame_range \"7\"\n",
         {{"ChangeMode", "1"}, {"game_range", "7"}},
         {}},
        {"a mark cut short is text",
         "\xEF\xBB"
         "ChangeMode \"1\"\n",
         {},
         {"1: not a variable name"}},
        {"CRLF", "ChangeMode \"1\"\r\ngame_range \"7\"\r\n", {{"ChangeMode", "1"}, {"game_range", "7"}}, {}},
        {"CR only",
         "ChangeMode \"1\"\rgame_range \"7\"\rbad\r",
         {{"ChangeMode", "1"}, {"game_range", "7"}},
         {"3: a name without a value"}},
        {"mixed ends count lines once",
         "a \"1\"\r\n\rb \"2\"\n\n\r\nc\n",
         {{"a", "1"}, {"b", "2"}},
         {"6: a name without a value"}},
        {"no line end at the end", "a \"1\"\nb \"2\"", {{"a", "1"}, {"b", "2"}}, {}},
        {"NUL in a value", "game_range \"7\0\"\nLockPreset \"1\"\n"s, {{"LockPreset", "1"}}, {"1: control byte 0x00"}},
        {"control bytes anywhere",
         "a \"\x01\"\nb x\x1B\nc\x7F \"1\"\nd \\\x02\n",
         {},
         {"1: control byte 0x01", "2: control byte 0x1B", "3: control byte 0x7F", "4: control byte 0x02"}},
        {"a tab is a blank", "a\t\"x\ty\"\t\n", {{"a", "x\ty"}}, {}},
        {"escapes", R"(a "q\"b\\n\nr\rx\x41\x7e" )", {{"a", "q\"b\\n\nr\rxA~"}}, {}},
        {"an unfinished \\x is text", R"(a "\xZ1\x4" )", {{"a", "\\xZ1\\x4"}}, {}},
        {"blank lines and comments", "// note\n  \t\n\nx \"1\"\n", {{"x", "1"}}, {}},
        {"not a line",
         "a\n/x \"1\"\n/\na b c\n\"\" \"1\"\nname \"open\nb@d \"1\"\n",
         {},
         {"1: a name without a value", "2: not a variable name", "3: not a variable name",
          "4: more than a name and a value", "5: an empty variable name", "6: an open quote",
          "7: not a variable name"}},
        {"words as the console splits them",
         "\"game_range\" 7\nx ab\"c d\"e\ny \"\"\nz end\\\n",
         {{"game_range", "7"}, {"x", "abc de"}, {"y", ""}, {"z", "end\\"}},
         {}},
        {"the last of two lines wins", "a \"1\"\na \"2\"\n", {{"a", "2"}}, {}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        auto whole = readAll(row.bytes);
        EXPECT_EQ(whole.values, row.values);
        EXPECT_EQ(whole.warnings, row.warnings);
        auto pieces = readByteByByte(row.bytes);
        EXPECT_EQ(pieces.values, row.values);
        EXPECT_EQ(pieces.warnings, row.warnings);
    }
}

TEST(KeptValuesText, WriterKeepsTheEarlierFormAndEveryByteReadsBack)
{
    // What every earlier version wrote, byte for byte: sorted, quoted, LF, no mark.
    const KeptValues plain = {
        {"game_range", "7"}, {"PresetStore", "0110"}, {"ChangeMode", "1"}, {"odd", "a\"b\\c\nd\re"}};
    const std::string earlier =
        "ChangeMode \"1\"\nPresetStore \"0110\"\ngame_range \"7\"\nodd \"a\\\"b\\\\c\\nd\\re\"\n";
    EXPECT_EQ(formatKeptValues(plain), earlier);
    EXPECT_EQ(readAll(earlier).values, plain);

    std::string everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += static_cast<char>(b);
    const KeptValues hostile = {{"all", everyByte}, {"empty", ""}, {"nul", std::string("7\0", 2)}, {"x", "\\x41"}};
    auto text = formatKeptValues(hostile);
    auto back = readAll(text);
    EXPECT_EQ(back.values, hostile);
    EXPECT_TRUE(back.warnings.empty());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << "one line per value";
    EXPECT_NE(text.find("nul \"7\\x00\"\n"), std::string::npos) << text;
    EXPECT_EQ(formatKeptValues(back.values), text);
}

} // namespace
