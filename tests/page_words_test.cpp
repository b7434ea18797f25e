// What the page says of the switch to come, from one read of the garage, the
// selection's plan on it and the settings: the words alone, without the page.

#include <vector>

#include <gtest/gtest.h>

#include "settings_page/page_words.h"

namespace {

using rotavo::GarageFacts;
using rotavo::GarageRead;
using rotavo::PageState;
using rotavo::pageWords;
using rotavo::SelectedPresets;
using rotavo::Sentence;
using rotavo::SwitchPlan;

TEST(PageWords, OrdinalsOfPlacesInTheGarage)
{
    const struct {
        int n;
        const char* said;
    } table[] = {{1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {10, "10th"},    {11, "11th"},
                 {12, "12th"},   {13, "13th"},   {14, "14th"},   {21, "21st"},   {22, "22nd"},    {23, "23rd"},
                 {101, "101st"}, {111, "111th"}, {112, "112th"}, {113, "113th"}, {1002, "1002nd"}};
    for (const auto& row : table)
        EXPECT_EQ(rotavo::ordinal(row.n), row.said);
}

// Before any read of the garage, the lines keep their room with dimmed placeholders,
// and say no more than the settings tell.
TEST(PageWords, BeforeTheFirstReadTheLinesAreDimmedPlaceholders)
{
    PageState state;
    state.range = 3;
    state.count = 3;
    GarageFacts garage;
    garage.selectedNames = 2;
    garage.listLines = 2;
    const auto words = pageWords(state, garage);
    EXPECT_EQ(words.wearing.text, "Wearing: (your garage is not read yet)");
    EXPECT_TRUE(words.wearing.dim);
    EXPECT_EQ(words.next.text, "Next preset: (your garage is not read yet)");
    EXPECT_TRUE(words.next.dim);
    EXPECT_EQ(words.automatic.text, "The next map load switches the preset");
    EXPECT_FALSE(words.automatic.dim);
    EXPECT_EQ(words.warning, Sentence());
    EXPECT_EQ(words.countText, "3 of 3 matches");
}

// Names as the page's lines show them: on one line, an empty one as "(no name)", and
// of presets sharing a name, which of them.
TEST(PageWords, NamesStandOnOneLineAndTwinsByTheirPlace)
{
    GarageRead read;
    read.loaded = true;
    read.names = {"Twin", "Road\nRace", "", "Twin"};
    const struct {
        int equipped;
        Sentence wearing;
    } table[] = {
        {0, {"Wearing: Twin", false, "(1st in your garage)", true}},
        {3, {"Wearing: Twin", false, "(4th in your garage)", true}},
        {1, {"Wearing: Road Race", false, "", true}},
        {2, {"Wearing:", true, "", true}},
    };
    for (const auto& row : table) {
        read.equipped = row.equipped;
        GarageFacts garage;
        garage.read = &read;
        const SelectedPresets none;
        garage.inRead = &none;
        EXPECT_EQ(pageWords(PageState(), garage).wearing, row.wearing) << row.equipped;
    }
}

} // namespace
