#pragma once

// The host's drawing pass without a window: draws the plugin's settings page
// into a Dear ImGui context the host owns (fonts built, no renderer) and drives
// it like a user, finding each widget through Dear ImGui's own state.

#include <optional>
#include <string>
#include <vector>

#ifndef IMGUI_DEFINE_MATH_OPERATORS
#  define IMGUI_DEFINE_MATH_OPERATORS
#endif
#include <imgui.h>
#include <imgui_internal.h>

#include "corvex/plugin.h"

namespace corvex::sim {

// What one frame of the page showed, as Dear ImGui's text capture wrote it:
// check boxes as [x] or [ ], radio buttons as (x) or ( ), buttons as [ Label ],
// sliders as { value } Label, the items of one line separated by a space. A new
// line starts where an item is drawn lower than the one before it, so an item
// scrolled up out of a region joins the line above.
struct PageCapture {
    std::vector<std::string> lines;
    // The text of the tooltip shown in that frame.
    std::optional<std::string> tooltip;
    // Dear ImGui ends a capture when any top-level window ends, so a tooltip
    // cuts it short: the lines then stop at the widget the tooltip belongs to.
    bool cutByTooltip = false;
};

class HeadlessPage {
public:
    // `fonts`, when given, is an atlas already built that the page's context
    // shares instead of building its own (building one is most of a page's cost).
    explicit HeadlessPage(Corvex::Plugin::PluginSettingsWindow& page, ImFontAtlas* fonts = nullptr);
    ~HeadlessPage();
    HeadlessPage(const HeadlessPage&) = delete;
    HeadlessPage& operator=(const HeadlessPage&) = delete;

    // Draws `page` from the next frame on, in the same context, as the host does
    // for a plugin loaded again: its window keeps its place, scroll and focus.
    void setPage(Corvex::Plugin::PluginSettingsWindow& page) { page_ = &page; }
    // Draws no plugin's page until setPage: for a plugin being unloaded, whose
    // page goes with it while the host's context stays.
    void clearPage() { page_ = nullptr; }
    // The player leaves the page and comes back: one frame of a second without it,
    // then one with it, without a capture.
    void reopen();

    // Draws one frame with the mouse and keys as they are, and captures its text.
    // The capture makes Dear ImGui draw every item, in view or not.
    void frame();
    // One frame, with or without the capture. Without it Dear ImGui submits only
    // what the host's own frame would, and last() keeps the last capture.
    void draw(bool capture);

    // Each returns false with `error` set when the widget cannot be found or reached.
    // They work the page in frames without a capture, as the host draws it, except
    // the one that counts equal labels, the last one, and for hover the frame that
    // puts the mouse over the widget (its capture holds the tooltip). A line of the
    // preset list out of view is found by scrolling the list to it.
    //
    // A widget is found by its label as Dear ImGui takes its id from it, or else by
    // the text the player sees: a text drawn whole on the page or in the preset list
    // (a line break in it included), and the widget under it, or the check box whose
    // label's place it is (text drawn beside a box with a hidden label). `nth` counts
    // equal texts from the top, the first being 1.
    // Press over one frame, release on the next; the mouse then leaves the page.
    bool click(const std::string& label, std::string& error, int nth = 1);
    // Clicks the check box of the preset list's line at `position`: its place in the
    // plugin's list (garage order), which the page puts on Dear ImGui's id stack for
    // the line, whatever its name and whatever lines a filter hides above it. The list
    // is scrolled to the line first. False with `error` set when the list draws no
    // such line (a filter hides it, or the list is shorter).
    bool clickLine(int position, std::string& error);
    // Leaves the mouse over the widget, or over a text no widget takes: its tooltip
    // shows in the frame drawn.
    bool hover(const std::string& label, std::string& error, int nth = 1);
    // Leaves the mouse at `pos` on screen and draws a frame: for items with no label.
    void hoverAt(ImVec2 pos);
    // A click at `pos` on screen, as click() makes it: for a point of a widget other
    // than its middle, such as a slider's end.
    void clickAt(ImVec2 pos);
    // Ctrl+click on the slider, type the value, press Enter.
    bool setSlider(const std::string& label, int value, std::string& error);
    // Replaces the text of a text field as a player does: a click into it, Ctrl+A,
    // the characters typed (Backspace for none), then Enter.
    bool type(const std::string& label, const std::string& text, std::string& error);

    // One frame with `key` pressed, Ctrl held with it when `ctrl`, and one with it
    // released: for the keyboard alone, such as a paste into the field that has it.
    void pressKey(int key, bool ctrl);

    // The widget's rectangle on screen; it is scrolled into view first.
    std::optional<ImRect> locate(const std::string& label, std::string& error, int nth = 1);
    // The rectangle of a text the player sees, drawn whole, as for click(), scrolled
    // into view: for a click or a hover on the text itself rather than its widget.
    std::optional<ImRect> locateText(const std::string& text, std::string& error, int nth = 1);
    // Whether the last frame drew a check mark or a radio dot inside `rect`.
    bool markDrawnIn(const ImRect& rect) const;

    const PageCapture& last() const { return last_; }
    ImGuiContext* context() const { return ctx_; }
    ImGuiWindow* pageWindow() const;
    // The "PresetMenu" child region's window, once it has been drawn.
    ImGuiWindow* presetMenuWindow() const;

private:
    struct Target {
        ImGuiWindow* window = nullptr;
        ImGuiID id = 0; // 0: a text no widget takes
        ImRect rect;    // on screen
        ImRect text;    // found by its text: the text's rectangle on screen
    };
    // `textOnly`: by the text the player sees alone, never by an id.
    bool find(const std::string& label, Target& target, std::string& error, int nth = 1, bool textOnly = false);
    // Draws the page until its windows are settled, as find() needs them; false with
    // `error` set when no plugin's page is drawn.
    bool settle(std::string& error);
    bool drawnWithFocus(ImGuiWindow* window, ImGuiID id);
    // Equal texts found so far, each once, by where it sits in its window's content.
    struct TextsFound {
        std::vector<std::pair<ImGuiWindow*, ImVec2>> at;
        // Adds those the last frame drew in `window`; true with `nthAt` set once `nth` are found.
        bool add(ImGuiWindow* window, const std::string& text, int nth, ImVec2& nthAt);
    };
    // Looks for the widget of id `id` (0: none) and for `label`'s text (empty: none) in a frame, then
    // in the frames that scroll the list from its top a view at a time, as far as it goes.
    bool scrollUntilFound(ImGuiWindow* window, ImGuiID id, const std::string& label, int nth, TextsFound& texts,
                          bool& byId, ImVec2& textAt);
    bool targetOfText(ImGuiWindow* window, const std::string& label, ImVec2 at, Target& target);
    ImGuiID hoveredAt(ImVec2 pos);
    bool scrollIntoView(ImGuiWindow* window, ImRect& rect);
    int countLinesEndingWith(const std::string& label) const;
    void findFirstOfEqualLabels(Target& target);
    // `capture` for a frame whose text is kept: a hover's, which holds the tooltip.
    bool pointAt(const std::string& label, const Target& target, bool capture, std::string& error);
    // Press over one frame, release on the next, as click() does once it has found `target`.
    bool press(const std::string& label, const Target& target, std::string& error);
    // Enter ends the text entry of `target`, as a player confirms what they typed.
    bool pressEnter(const std::string& label, const Target& target, std::string& error);
    void parkMouse();
    static void receiveCapture(void* self, const char* text);

    Corvex::Plugin::PluginSettingsWindow* page_; // null: none is drawn
    ImGuiContext* ctx_ = nullptr;
    std::string title_;
    ImVec2 mouse_;
    bool mouseDown_ = false;
    bool ctrl_ = false;
    int enterFrames_ = 0; // Enter is held for this many more frames
    int keyDown_ = -1;    // a key held over the next frame only
    std::string typed_;   // characters to type in the next frame

    float frameSeconds_ = 1.0f / 60.0f; // the time one frame takes
    bool inPage_ = false;
    std::string captured_;
    bool capturedInPage_ = false;
    PageCapture last_;
};

} // namespace corvex::sim
