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
    // Press over one frame, release on the next; the mouse then leaves the page.
    bool click(const std::string& label, std::string& error);
    // Leaves the mouse over the widget: its tooltip shows in the frame drawn.
    bool hover(const std::string& label, std::string& error);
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

    // The widget's rectangle on screen; it is scrolled into view first.
    std::optional<ImRect> locate(const std::string& label, std::string& error);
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
        ImGuiID id = 0;
        ImRect rect; // on screen
    };
    bool find(const std::string& label, Target& target, std::string& error);
    bool drawnWithFocus(ImGuiWindow* window, ImGuiID id);
    bool scrollUntilDrawn(ImGuiWindow* window, ImGuiID id);
    bool scrollIntoView(ImGuiWindow* window, ImRect& rect);
    int countLinesEndingWith(const std::string& label) const;
    void findFirstOfEqualLabels(Target& target);
    // `capture` for a frame whose text is kept: a hover's, which holds the tooltip.
    bool pointAt(const std::string& label, const Target& target, bool capture, std::string& error);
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
