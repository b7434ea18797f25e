// What bad input gets: each case here backs a row of docs/bad-input.md.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gmock/gmock.h>

#include "game_events.h"
#include "support/page_fixture.h"

namespace {

using rotavo_test::PageTest;
using Names = std::vector<std::string>;

class BadInput : public PageTest {
protected:
    void writeKeptFile(const std::string& content)
    {
        std::ofstream out(host().keptValuesPath(), std::ios::binary);
        out << content;
    }

    // The selection as the plugin stores it: a rebuild with nothing changed writes it out.
    std::string selection()
    {
        raise("listeners");
        return cvar("PresetStore");
    }

    int warnings()
    {
        int n = 0;
        for (const auto& line : log())
            n += line.rfind("warning: ", 0) == 0;
        return n;
    }
};

// --- a corrupt kept-values file ---

struct CorruptFile {
    const char* name;
    std::string content;
    const char* store;   // PresetStore after the start
    const char* enabled; // rv_enabled after the start
    bool switches;       // the ChangePreset command still switches
};

TEST_F(BadInput, CorruptKeptValuesFileGivesDefaultsForWhatItCannotRead)
{
    const CorruptFile table[] = {
        // A NUL makes the file no text, refused whole (KeptFile.NoTextIsRefusedAndLeftAsItWas).
        {"binary bytes", "\x02\x01\xff\xfe\n\x7f\"\"\"\n\x03", "111", "1", true},
        {"open quote", "PresetStore \"01", "111", "1", true},
        {"one line of 1 MB", std::string(1 << 20, 'x'), "111", "1", true},
        {"good line among bad ones", "\xff\xff\nPresetStore \"010\"\nLockPreset\n", "010", "1", true},
        // A switch that is not a number reads as 0: the plugin starts switched off.
        {"switch not a number", "rv_enabled \"yes\"\n", "111", "0", false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        host().setGarage({"Alpha", "Bravo", "Charlie"});
        writeKeptFile(row.content);
        int before = warnings();
        load();
        EXPECT_EQ(cvar("PresetStore"), row.store);
        EXPECT_EQ(cvar("rv_enabled"), row.enabled);
        // By count: one counted match against a range of 1, then a map load.
        console("game_range 1");
        uint64_t equips = host().equipCount();
        playCountedMatch();
        EXPECT_EQ(cvarInt("game_count"), 1);
        raise("preload");
        raise("postload");
        host().setMenu();
        EXPECT_EQ(host().equipCount() > equips, row.switches);
        // By command.
        equips = host().equipCount();
        console("ChangePreset");
        EXPECT_EQ(host().equipCount() > equips, row.switches);

        // The unload leaves every line it did not write as it was, and the next
        // start reads the same values, with the same warnings.
        unload();
        std::ifstream in(host().keptValuesPath(), std::ios::binary);
        std::string after(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(after.substr(0, row.content.size()), row.content);
        int atLoad = warnings();
        load();
        EXPECT_EQ(warnings() - atLoad, atLoad - before);
        EXPECT_EQ(cvar("PresetStore"), row.store);
        EXPECT_EQ(cvar("rv_enabled"), row.enabled);
        unload();
        std::filesystem::remove(host().keptValuesPath());
    }
}

// --- kept-values files as editors and other systems write them ---

struct EditedFile {
    const char* name;
    std::string content;
    const char* mode;    // ChangeMode after the start
    const char* range;   // game_range after the start
    const char* warning; // the one warning, or none
};

TEST_F(BadInput, EditedKeptValuesFilesReadAsMeant)
{
    using namespace std::string_literals;
    const EditedFile table[] = {
        {"byte-order mark and CRLF",
         "\xEF\xBB\xBF"
         "ChangeMode \"1\"\r\ngame_range \"7\"\r\n",
         "1", "7", nullptr},
        {"CR line ends", "ChangeMode \"1\"\rgame_range \"7\"\r", "1", "7", nullptr},
        {"control byte in a value", "ChangeMode \"1\"\ngame_range \"7\x01\"\n"s, "1", "3",
         ":2: skipped malformed line (control byte 0x01)"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        writeKeptFile(row.content);
        host().setGarage({"Alpha", "Bravo"});
        int before = warnings();
        load();
        EXPECT_EQ(cvar("ChangeMode"), row.mode);
        EXPECT_EQ(cvar("game_range"), row.range);
        EXPECT_EQ(warnings() - before, row.warning ? 1 : 0);
        if (row.warning) {
            EXPECT_EQ(logCount("warning: " + host().keptValuesPath().string() + row.warning), 1);
        }

        // Its lines stay as they were written: mark, line ends and all.
        unload();
        std::string after;
        {
            std::ifstream in(host().keptValuesPath(), std::ios::binary);
            after.assign(std::istreambuf_iterator<char>(in), {});
        } // closed first: Windows removes no file that is open
        EXPECT_EQ(after.substr(0, row.content.size()), row.content);
        std::filesystem::remove(host().keptValuesPath());
    }
}

// --- store texts of 1 MB, and texts with line breaks ---

TEST_F(BadInput, StoreTextOfOneMegabyteAppliesItsFirstDigitsOnly)
{
    const std::string zeros(1 << 20, '0');
    const std::string letters(1 << 20, 'x');
    host().setGarage({"Alpha", "Bravo", "Charlie"});
    load();

    // Assigned, typed at the console, or kept across a restart: the same effect.
    host().findCvar("PresetStore").setValue(zeros);
    EXPECT_EQ(cvar("PresetStore").size(), size_t(1) << 20); // never rewritten by the decoder
    EXPECT_EQ(selection(), "000");

    console("PresetStore 1" + letters);
    EXPECT_EQ(selection(), "100");
    console("PresetStore " + letters);
    EXPECT_EQ(selection(), "100");

    unload();
    writeKeptFile("PresetStore \"01" + zeros + "\"\n");
    load();
    EXPECT_EQ(selection(), "010");
}

// Found by the store fuzzer: a text kept while the garage was empty lost its value
// at the restart when it held a line break.
TEST_F(BadInput, StoreTextWithLineBreaksIsKeptByteForByte)
{
    const std::string text = "0\n1\r\n\"\\";
    host().setGarage({});
    load();
    host().findCvar("PresetStore").setValue(text);
    restart();
    EXPECT_EQ(cvar("PresetStore"), text);
    host().setGarage({"Alpha", "Bravo"});
    EXPECT_EQ(selection(), "01"); // the digit, then ticked past the line break
}

// --- preset names that are empty, 4 KB long, invalid UTF-8, or hold ## or % ---

const Names kOddNames = {
    "", std::string(4096, 'L'), "\xff\xfe\xc3\x28", "Alpha##2", "##", "100%", "%s%n%d", "Alpha",
};

TEST_F(BadInput, OddPresetNamesAreKeptByteForByte)
{
    host().setGarage(kOddNames);
    load();
    EXPECT_EQ(listedNames(rotavo()), kOddNames);
    EXPECT_EQ(selectionEntries(rotavo()).size(), kOddNames.size());
    EXPECT_EQ(cvar("PresetStore"), "11111111");

    console("PresetStore 01010101");
    EXPECT_EQ(selection(), "01010101");
    restart();
    EXPECT_EQ(selection(), "01010101");

    // The switch reaches them by name: a cycle from the first preset visits each ticked one.
    console("PresetStore 10101010");
    console("ChangeMode 1");
    for (int expected : {2, 4, 6, 0, 2}) {
        console("ChangePreset");
        EXPECT_EQ(host().equippedIndex(), expected);
    }
    // One ticked: the empty name is the one equipped.
    console("PresetStore 10000000");
    console("ChangePreset");
    EXPECT_EQ(host().equippedIndex(), 0);
}

TEST_F(BadInput, OddPresetNamesDrawWholeAndEachBoxAnswers)
{
    host().setGarage(kOddNames);
    load();
    page().frame();
    // Each line shows its whole name, a "##" in it too; "%" is text, never a format.
    // The empty name shows only its box.
    auto shown = lines();
    auto first = std::find(shown.begin(), shown.end(), "[x]");
    ASSERT_NE(first, shown.end());
    std::vector<std::string> want;
    for (const auto& name : kOddNames)
        want.push_back(name.empty() ? "[x]" : "[x] " + name);
    EXPECT_EQ(std::vector<std::string>(first, std::min(first + long(want.size()), shown.end())), want);

    click("100%");
    EXPECT_FALSE(selectionEntries(rotavo()).at("100%"));
    click("Alpha##2");
    EXPECT_FALSE(selectionEntries(rotavo()).at("Alpha##2"));
    EXPECT_TRUE(selectionEntries(rotavo()).at("Alpha"));
    click("##");
    EXPECT_FALSE(selectionEntries(rotavo()).at("##"));
    EXPECT_TRUE(selectionEntries(rotavo()).at(""));
    click(kOddNames[2]); // not UTF-8: drawn as the font draws such bytes, and found so
    EXPECT_EQ(selection(), "11000011");
}

// --- a garage of 10,000 presets ---

TEST_F(BadInput, TenThousandPresets)
{
    Names garage;
    for (int i = 1; i <= 10000; ++i)
        garage.push_back("Preset " + std::to_string(i));
    host().setGarage(garage);
    load();
    EXPECT_EQ(listedNames(rotavo()).size(), 10000u);
    EXPECT_EQ(cvar("PresetStore"), std::string(10000, '1'));

    std::string ticks;
    for (int i = 0; i < 5000; ++i)
        ticks += "01";
    console("PresetStore " + ticks);
    console("ChangeMode 1");
    console("ChangePreset");
    EXPECT_EQ(host().equippedIndex(), 1);
    console("ChangeMode 0");
    for (int i = 0; i < 20; ++i) {
        console("ChangePreset");
        EXPECT_EQ(host().equippedIndex() % 2, 1);
    }
    restart();
    EXPECT_EQ(selection(), ticks);

    click("Preset 10000");
    EXPECT_FALSE(selectionEntries(rotavo()).at("Preset 10000"));
}

// --- an empty garage ---

TEST_F(BadInput, EmptyGarageSwitchesNothingAndKeepsTheStoredText)
{
    writeKeptFile("PresetStore \"0110\"\ngame_range \"1\"\n");
    host().setGarage({});
    load();
    EXPECT_TRUE(listedNames(rotavo()).empty());
    EXPECT_EQ(selection(), "0110");

    // A counted match reaches the switch, which has nothing to equip.
    playCountedMatch();
    EXPECT_EQ(cvarInt("game_count"), 1);
    raise("preload");
    EXPECT_EQ(logCount("Preset switch activated!"), 1);
    console("ChangePreset");
    EXPECT_EQ(host().equipCount(), 0u);
    EXPECT_EQ(host().equippedIndex(), -1);

    page().frame();
    EXPECT_THAT(lines(), testing::Contains("Your garage has no presets: nothing will be switched"));
    EXPECT_THAT(lines(), testing::Contains("0 of 0 presets ticked"));

    unload();
    EXPECT_EQ(host().readKeptValues().at("PresetStore"), "0110");
}

} // namespace
