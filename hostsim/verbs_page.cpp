// Verbs for the plugin's settings page, drawn by the headless drawing pass.

#include <algorithm>
#include <ostream>

#include <fmt/format.h>

#include "headless_page.h"
#include "script.h"
#include "sdk/host.h"

namespace corvex::sim {

namespace {

// Strips spaces only, not tabs. For two spaces, "ab" and one space, begin is 2, end is 3 and the
// length is 3 - 2 + 1 = 2. A text of nothing but spaces returns early, before npos could enter
// that sum.
std::string trimmed(const std::string& text)
{
    size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(' ');
    return text.substr(begin, end - begin + 1);
}

// The drawing pass starts with the first page verb, and from then on draws the
// page of the plugin loaded now.
HeadlessPage* page(SimContext& sim, std::string& error)
{
    if (!sim.plugin) {
        error = "no plugin is loaded";
        return nullptr;
    }
    auto* window = sim.plugin->settingsWindow();
    if (!window) {
        error = "the plugin has no settings page";
        return nullptr;
    }
    // An existing pass is pointed at the window again on each call, because a restart may have
    // replaced the plugin and its window since the last verb. The pointer returned is borrowed:
    // sim.page owns the object, and closeUi destroys it.
    if (!sim.page)
        sim.page = std::make_unique<HeadlessPage>(*window);
    else
        sim.page->setPage(*window);
    return sim.page.get();
}

// The host destroys its Dear ImGui context, as one that rebuilds its interface
// does, while the plugin stays loaded; the next page verb draws in a new one.
bool closeUi(SimContext& sim, const Args&, std::string& error)
{
    if (!sim.page) {
        error = "no page has been drawn";
        return false;
    }
    sim.page.reset();
    return true;
}

bool frame(SimContext& sim, const Args& args, std::string& error)
{
    // The count is checked before page() is called, so a bad number does not start the drawing
    // pass.
    int count = 1;
    if (!args.empty() && !parseInt(args[0], count, error))
        return false;
    if (count < 0) {
        error = "the count cannot be negative";
        return false;
    }
    HeadlessPage* p = page(sim, error);
    if (!p)
        return false;
    for (int i = 0; i < count; ++i)
        p->frame();
    return true;
}

bool click(SimContext& sim, const Args& args, std::string& error)
{
    HeadlessPage* p = page(sim, error);
    // When page() gives null it has already set the error, and the && skips the click; slider,
    // type and hover work the same way.
    return p && p->click(args[0], error);
}

// The check box of preset N's line, numbered as `equip` numbers presets: the page
// puts each line's place in its list, in garage order, on the line's id, so this
// reaches a line whatever its name (none, or "##"), as long as the list follows the
// garage. A line a filter hides cannot be clicked.
bool clickLine(SimContext& sim, const Args& args, std::string& error)
{
    int n = 0;
    if (!parseInt(args[0], n, error))
        return false;
    const int count = corvex::sdk::Host::get().presetCount();
    if (n < 0 || n >= count) {
        error = count == 0 ? fmt::format("the garage has no preset number {}: it is empty", n)
                           : fmt::format("the garage has no preset number {}: its presets are 0 to {}", n, count - 1);
        return false;
    }
    HeadlessPage* p = page(sim, error);
    return p && p->clickLine(n, error);
}

bool slider(SimContext& sim, const Args& args, std::string& error)
{
    int value = 0;
    if (!parseInt(args[1], value, error))
        return false;
    HeadlessPage* p = page(sim, error);
    return p && p->setSlider(args[0], value, error);
}

bool type(SimContext& sim, const Args& args, std::string& error)
{
    HeadlessPage* p = page(sim, error);
    return p && p->type(args[0], args[1], error);
}

bool hover(SimContext& sim, const Args& args, std::string& error)
{
    HeadlessPage* p = page(sim, error);
    return p && p->hover(args[0], error);
}

// With no text: expects that no tooltip was shown.
bool expectTooltip(SimContext& sim, const Args& args, std::string& error)
{
    HeadlessPage* p = page(sim, error);
    if (!p)
        return false;
    // This reads the last capture and asks for no new frame, so the verbs before it decide what is
    // seen here.
    const auto& shown = p->last().tooltip;
    if (args.empty()) {
        if (shown)
            sim.expectFailed(fmt::format("the tooltip \"{}\" is shown, expected none", *shown));
        return true;
    }
    // The tooltip is compared exactly, spaces at its ends included, unlike the lines of
    // expectPage.
    std::string want = joinArgs(args);
    if (!shown)
        sim.expectFailed(fmt::format("no tooltip is shown, expected \"{}\"", want));
    else if (*shown != want)
        sim.expectFailed(fmt::format("the tooltip is \"{}\", expected \"{}\"", *shown, want));
    return true;
}

bool printPage(SimContext& sim, const Args&, std::string& error)
{
    HeadlessPage* p = page(sim, error);
    if (!p)
        return false;
    const PageCapture& last = p->last();
    for (const auto& line : last.lines)
        *sim.out << line << "\n";
    if (last.tooltip)
        *sim.out << fmt::format("(tooltip: {})\n", *last.tooltip);
    // Tells the reader that the lines above may not be the whole page, since the capture stopped
    // early.
    if (last.cutByTooltip)
        *sim.out << "(the text capture ends at the tooltip)\n";
    return true;
}

// Whether the page's last capture has the line, blanks at its ends aside.
bool hasLine(const HeadlessPage& p, const std::string& line)
{
    // Only the shown lines are trimmed here, so the caller must pass a line that is trimmed
    // already. The whole line has to match: "Save" is not found in "Save all".
    const auto& lines = p.last().lines;
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& shown) { return trimmed(shown) == line; });
}

bool expectPage(SimContext& sim, const Args& args, std::string& error)
{
    HeadlessPage* p = page(sim, error);
    if (!p)
        return false;
    // Trimming the wanted text as well lets a script leave out the page's indentation.
    std::string want = trimmed(joinArgs(args));
    if (!hasLine(*p, want))
        sim.expectFailed(fmt::format("the page has no line \"{}\"{}", want,
                                     p->last().cutByTooltip ? " (its capture ended at a tooltip)" : ""));
    return true;
}

bool expectAbsent(SimContext& sim, const Args& args, std::string& error)
{
    HeadlessPage* p = page(sim, error);
    if (!p)
        return false;
    // Trimmed as hasLine requires; an untrimmed text could match no line, and the check would pass
    // for the wrong reason.
    std::string unwanted = trimmed(joinArgs(args));
    if (hasLine(*p, unwanted))
        sim.expectFailed(fmt::format("the page has the line \"{}\"", unwanted));
    return true;
}

const Verb kVerbs[] = {
    {"frame", "frame [N]", 0, 1, frame},
    {"click", "click LABEL", 1, 1, click},
    {"click-line", "click-line N", 1, 1, clickLine},
    {"slider", "slider LABEL VALUE", 2, 2, slider},
    {"type", "type LABEL TEXT", 2, 2, type},
    {"hover", "hover LABEL", 1, 1, hover},
    {"expect tooltip", "expect tooltip [TEXT...]", 0, -1, expectTooltip},
    {"print page", "print page", 0, 0, printPage},
    {"expect page", "expect page LINE...", 1, -1, expectPage},
    {"expect absent", "expect absent LINE...", 1, -1, expectAbsent},
    {"close ui", "close ui", 0, 0, closeUi},
};

} // namespace

// The window's isPageVerb walks this table too and refuses what it finds there, so a verb added
// here is also turned away in the window. It compares names with the first word or the first two,
// so a name of three words would slip past it.
std::span<const Verb> pageVerbs() { return kVerbs; }

} // namespace corvex::sim
