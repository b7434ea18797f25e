// The settings page's filter over preset names. It replaced Dear ImGui's
// ImGuiTextFilter, whose parsed terms lived on Dear ImGui's heap; it must let
// through exactly the names that one did.

#include <string>

#include <gtest/gtest.h>
#include <imgui.h>

#include "preset_filter.h"

namespace {

using rotavo::PresetFilter;

TEST(PresetFilter, PassesWhatDearImGuisTextFilterPasses)
{
    const char* texts[] = {
        "al",    "AL",   "-al",   "al,char", " al , -ph ", "-",          ",",    "-,x",  "a,",    ",,a,,",
        "-a,-b", "-b,a", "a,-b",  "x y",     "-  y",       "- y",        "\tal", "al\t", "-AL,-", "ph,-al",
        "xy",    "-xy",  "1,-10", "zzz",     "",           "preset 1,0", "a-b",  "--a",  " ",     "A,b,C,d",
    };
    const std::string names[] = {
        "Alpha",   "Bravo",     "alpine",   "Charlie",    "",
        "x y z",   "AB",        "BA",       "Xy l",       "a-b",
        "-a",      "Preset 10", "Preset 1", "Two\nlines", std::string("nul\0al", 6),
        "Dolphin",
    };
    for (const char* text : texts) {
        PresetFilter filter;
        filter.setText(text);
        ImGuiTextFilter reference(text);
        EXPECT_EQ(filter.active(), reference.IsActive()) << '"' << text << '"';
        for (const auto& name : names)
            EXPECT_EQ(filter.passes(name), reference.PassFilter(name.data(), name.data() + name.size()))
                << '"' << text << "\" over \"" << name << '"';
    }
}

// A term that starts with a byte outside ASCII finds it. Dear ImGui's filter hands
// such bytes to the C library's toupper as negative numbers: glibc's answer makes
// it find nothing, and a debug Visual Studio runtime stops at them, so it is no
// reference here (nor fed such bytes above). Only ASCII letters match in either case.
TEST(PresetFilter, TermsStartingOutsideAsciiFindTheirBytes)
{
    const struct {
        const char* text;
        const char* name;
        bool passes;
    } table[] = {
        {"ä", "Säge", true},  {"Ä", "Säge", false},   {"-é", "Café", false},
        {"-é", "Cafe", true}, {"ÉT", "Étoile", true}, {"xä", "Xä l", true},
    };
    for (const auto& row : table) {
        PresetFilter filter;
        filter.setText(row.text);
        EXPECT_EQ(filter.passes(row.name), row.passes) << '"' << row.text << "\" over \"" << row.name << '"';
    }
}

// The examples of the box's hint and help marker do what the help says they do.
TEST(PresetFilter, TheHelpsExamplesDoWhatItSays)
{
    const struct {
        const char* text;
        const char* name;
        bool passes;
    } table[] = {
        {"blue,red", "Blue Striker", true}, {"blue,red", "Red Dawn", true},
        {"blue,red", "Green", false},       {"-test", "Test Car", false},
        {"-test", "Race Car", true},        {"-test,blue", "Blue", true},
        {"-test,blue", "Blue test", false}, {"-test,blue", "Red test", false},
        {"-test,blue", "Red", false},       {"BLUE", "blue", true},
        {"blue,-test", "Blue test", true}, // the first term it holds decides
    };
    for (const auto& row : table) {
        PresetFilter filter;
        filter.setText(row.text);
        EXPECT_EQ(filter.passes(row.name), row.passes) << '"' << row.text << "\" over \"" << row.name << '"';
    }
}

// As long a text as the box takes; what goes past it is cut, as the box cuts it.
TEST(PresetFilter, KeepsAsMuchTextAsItsBox)
{
    PresetFilter filter;
    std::string text(300, 'a');
    text.replace(250, 10, ",bbbbbbbbb");
    filter.setText(text);
    EXPECT_EQ(std::string(filter.text()), text.substr(0, 255));
    EXPECT_TRUE(filter.passes("xbbbbx")); // its last term: the first four of nine
    EXPECT_FALSE(filter.passes("xbbbx"));

    filter.setText("");
    EXPECT_FALSE(filter.active());
    EXPECT_TRUE(filter.passes("anything"));
}

} // namespace
