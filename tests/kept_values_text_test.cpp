// The kept values file's text: what the reader takes from editors and other
// systems, what a save writes over it, and the one grammar of words that the
// file, the console and the scripts share.

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "script.h"
#include "sdk/kept_values_text.h"
#include "support/plugin_fixture.h"

namespace {

using corvex::sdk::editKeptText;
using corvex::sdk::formatKeptLine;
using corvex::sdk::KeptValue;
using corvex::sdk::KeptValues;
using corvex::sdk::parseKeptValues;
using corvex::sdk::whyNotText;

// Values and warnings travel together, so a row can require both what was kept and what was
// refused, line by line.
struct Read {
    KeptValues values;
    std::vector<std::string> warnings; // "LINE: why"
};

Read readAll(std::string_view bytes)
{
    Read r;
    r.values = parseKeptValues(bytes, [&](int line, std::string_view why) {
        // The reason arrives as a view, so it is copied into an owned string that can outlast the
        // callback.
        r.warnings.push_back(std::to_string(line) + ": " + std::string(why));
    });
    return r;
}

struct TextCase {
    const char* name;
    // A std::string, not a C string, because input may hold a NUL. Such a row needs the s suffix
    // on its literal, or the text would end at the first NUL.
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
        {"a mark cut short is part of a name",
         "\xEF\xBB"
         "ChangeMode \"1\"\n",
         {{"\xEF\xBB"
           "ChangeMode",
           "1"}},
         {}},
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
        {"blank lines and comments", "// note\n  \t\n\n# note\nx \"1\" // note\n", {{"x", "1"}}, {}},
        {"not a line",
         "a\na b c\nname \"open\n",
         {},
         {"1: a name without a value", "2: more than a name and a value", "3: an open quote"}},
        {"any name",
         "/x \"1\"\nb@d \"2\"\n\"\" \"3\"\nother-plugin.opt 4\n\"with space\" 5\n",
         {{"/x", "1"}, {"b@d", "2"}, {"", "3"}, {"other-plugin.opt", "4"}, {"with space", "5"}},
         {}},
        {"words as the console splits them",
         "\"game_range\" 7\nx ab\"c d\"e\ny \"\"\nz end\\\nw C:\\dir\\f\n",
         {{"game_range", "7"}, {"x", "abc de"}, {"y", ""}, {"z", "end\\"}, {"w", "C:dirf"}},
         {}},
        {"the last of two lines wins", "a \"1\"\na \"2\"\n", {{"a", "2"}}, {}},
    };
    for (const auto& row : table) {
        // Expectations do not stop the loop, so the row's name is what tells one failure from
        // another.
        SCOPED_TRACE(row.name);
        auto whole = readAll(row.bytes);
        EXPECT_EQ(whole.values, row.values);
        EXPECT_EQ(whole.warnings, row.warnings);
    }
}

TEST(KeptValuesText, WrittenLinesReadBackByteForByte)
{
    EXPECT_EQ(formatKeptLine("game_range", "7"), "game_range \"7\"");
    // Quote, backslash, LF and CR each become a two-character escape, which keeps the value on a
    // single line of the file.
    EXPECT_EQ(formatKeptLine("odd", "a\"b\\c\nd\re"), "odd \"a\\\"b\\\\c\\nd\\re\"");
    EXPECT_EQ(formatKeptLine("with space", "x"), "\"with space\" \"x\"");

    std::string everyByte;
    // The counter is an int because a byte-wide one could never reach 256 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b)
        everyByte += static_cast<char>(b);
    // The NUL value is built with an explicit length of 2, since the literal alone would stop
    // after the 7. The value of x is the four characters \x41, which must not come back as A, so
    // its backslash has to be escaped on writing.
    const KeptValues hostile = {{"all", everyByte},
                                {"empty", ""},
                                {"nul", std::string("7\0", 2)},
                                {"x", "\\x41"},
                                {everyByte, "named by every byte"}};
    std::string text;
    for (const auto& [name, value] : hostile)
        text += formatKeptLine(name, value) + "\n";
    auto back = readAll(text);
    EXPECT_EQ(back.values, hostile);
    EXPECT_TRUE(back.warnings.empty());
    // One name and one value contain a raw LF, so a count of exactly 5 shows that both were
    // escaped.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << "one line per value";
    EXPECT_NE(text.find("nul \"7\\x00\"\n"), std::string::npos) << text;

    // A name that begins with a byte-order mark is quoted: at the file's start it
    // would read as the mark (UTF-8) or make the file UTF-16, which is refused.
    for (const std::string name : {"\xEF\xBB\xBFmarked", "\xFF\xFEmarked", "\xFE\xFFmarked"}) {
        // The line stands alone so that the name's bytes would open the text; the quote written
        // first keeps them from being its first bytes.
        std::string line = formatKeptLine(name, "1") + "\n";
        EXPECT_EQ(whyNotText(line), "") << line;
        EXPECT_EQ(readAll(line).values, KeptValues({{name, "1"}})) << line;
    }
}

struct EditCase {
    const char* name;
    std::string before;
    // The last field of each entry marks a changed value. Unmarked, an entry leaves an existing
    // line alone, even if the texts differ, but is still appended when the file has no line for
    // it.
    std::vector<KeptValue> mine;
    std::string after;
};

TEST(KeptValuesText, SaveWritesOnlyItsOwnLines)
{
    // With duplicates only the last line is rewritten, because that is the one the reader keeps. A
    // file without a final line end gets one before anything is appended, or the new line would
    // run into y "2".
    const EditCase table[] = {
        {"a changed value in its place, with its line end",
         "x \"1\"\r\nmine \"old\"\r\n// note\r\n",
         {{"mine", "new", true}},
         "x \"1\"\r\nmine \"new\"\r\n// note\r\n"},
        {"an unchanged value stays as written", "mine  old  # note\n", {{"mine", "new", false}}, "mine  old  # note\n"},
        {"a value the file lacks is appended in the file's line end",
         "x \"1\"\r\ny \"2\"",
         {{"mine", "new", false}, {"more", "2", true}},
         "x \"1\"\r\ny \"2\"\r\nmine \"new\"\r\nmore \"2\"\r\n"},
        {"LF into an empty file", "", {{"mine", "1", true}}, "mine \"1\"\n"},
        {"the line that counts is the last of its name",
         "mine \"1\"\nmine \"2\"\n",
         {{"mine", "3", true}},
         "mine \"1\"\nmine \"3\"\n"},
        {"a line that does not read is not its variable's",
         "mine \"open\nmine a b\n",
         {{"mine", "3", true}},
         "mine \"open\nmine a b\nmine \"3\"\n"},
        {"the byte-order mark stays", "\xEF\xBB\xBFmine \"1\"\n", {{"mine", "2", true}}, "\xEF\xBB\xBFmine \"2\"\n"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // Whole texts are compared, so a change to a foreign line, a comment or a line end fails
        // too.
        EXPECT_EQ(editKeptText(row.before, row.mine), row.after);
    }
}

// One line of words read the three ways a line is read: typed at the console,
// in a script's console verb, and in the kept values file. Each gives the
// variable the same value.
struct GrammarCase {
    const char* words; // after the variable's name
    std::string value;
};

class Grammar : public rotavo_test::PluginTest {};

TEST_F(Grammar, OneLineReadsAlikeThroughEveryPath)
{
    // A # inside a word or inside quotes is plain text; it opens a comment where a new word would
    // start. Outside quotes a backslash is dropped, giving C:dirf, but one at the very end stays.
    // Inside quotes \d and \f are no escapes, so the path keeps its backslashes.
    const GrammarCase table[] = {
        {R"("10\\" # a comment)", "10\\"},
        {R"("a b" // a comment)", "a b"},
        {"plain#not-a-comment", "plain#not-a-comment"},
        {R"("#" )", "#"},
        {R"("q\"x")", "q\"x"},
        {R"(C:\dir\f)", "C:dirf"},
        {R"("C:\dir\f")", "C:\\dir\\f"},
        {R"(ab"c d"e)", "abc de"},
        {R"("\x41\n\r")", "A\n\r"},
        {"\t\"tab\"\t", "tab"},
        {R"("")", ""},
        {R"(end\)", "end\\"},
    };
    auto session = host().openSession("Grammar");
    host().registerCvar(session->id, "PresetStore", "", "", true, false, 0, false, 0, true);
    corvex::sim::SimContext sim;
    std::ostringstream out;
    sim.out = &out;
    for (const auto& row : table) {
        SCOPED_TRACE(row.words);
        // All three paths get this same string, so a difference in the result comes from the path.
        const std::string line = std::string("PresetStore ") + row.words;
        // No row expects this value, so a command that sets nothing cannot pass on what the
        // previous row left.
        host().findCvar("PresetStore").setValue("before");
        host().executeCommand(line, false);
        EXPECT_EQ(cvar("PresetStore"), row.value) << "at the console";

        // Reset again, since the console has just stored the very value the script must produce.
        host().findCvar("PresetStore").setValue("before");
        std::string error;
        EXPECT_TRUE(corvex::sim::runLine(sim, "console " + line, error)) << error;
        EXPECT_EQ(cvar("PresetStore"), row.value) << "in a script";

        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read. Opening it truncates, so only this row's line is in the
        // file.
        std::ofstream(host().keptValuesPath(), std::ios::binary) << line << "\n";
        EXPECT_EQ(host().readKeptValues()["PresetStore"], row.value) << "in the kept values file";
    }
    // Values can match while a path still complains, so the log is checked as well, after the last
    // row.
    EXPECT_THAT(log(), testing::Not(testing::Contains(testing::HasSubstr("warning"))));
}

} // namespace
