#include "headless_page.h"

#include <cfloat>
#include <cstring>
#include <functional>
#include <utility>

#include <fmt/format.h>

#include "page_window.h"

namespace corvex::sim {

namespace {

// Large enough that every tooltip fits to the right of or below the mouse,
// which keeps it on a capture line of its own.
const ImVec2 kDisplaySize(1280.0f, 800.0f);
const ImVec2 kNoMouse(-FLT_MAX, -FLT_MAX);

// Makes the host's context current for host-side Dear ImGui calls.
struct ContextScope {
    ImGuiContext* previous;
    explicit ContextScope(ImGuiContext* ctx) : previous(ImGui::GetCurrentContext()) { ImGui::SetCurrentContext(ctx); }
    ~ContextScope() { ImGui::SetCurrentContext(previous); }
};

const char* noClipboard(void*) { return ""; }

} // namespace

HeadlessPage::HeadlessPage(Corvex::Plugin::PluginSettingsWindow& page, ImFontAtlas* fonts)
    : page_(&page), mouse_(kNoMouse)
{
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ctx_ = ImGui::CreateContext(fonts);
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = kDisplaySize;
    // As the OpenGL 3 renderer does: draw lists past 64K vertices are split by
    // offset. The text capture draws every line of a long preset list, even those
    // scrolled out of the region, and 10,000 presets would otherwise overflow.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    if (!io.Fonts->IsBuilt())
        io.Fonts->Build();
    // Dear ImGui hands a finished text capture to the clipboard: that is how
    // the host receives it, even when a tooltip ends the capture early.
    io.SetClipboardTextFn = receiveCapture;
    io.GetClipboardTextFn = noClipboard;
    io.ClipboardUserData = this;
    for (int key = 0; key < ImGuiKey_COUNT; ++key)
        io.KeyMap[key] = key;
    ImGui::SetCurrentContext(previous);
}

HeadlessPage::~HeadlessPage()
{
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::DestroyContext(ctx_);
    ImGui::SetCurrentContext(previous == ctx_ ? nullptr : previous);
}

void HeadlessPage::receiveCapture(void* self, const char* text)
{
    auto* page = static_cast<HeadlessPage*>(self);
    page->captured_ += text;
    if (page->inPage_)
        page->capturedInPage_ = true;
}

void HeadlessPage::frame() { draw(true); }

void HeadlessPage::reopen()
{
    // A second away: long enough for the page to count as opened again, as a frame
    // drawn without it by a host that skips frames is not.
    auto* page = std::exchange(page_, nullptr);
    frameSeconds_ = 1.0f;
    draw(false);
    frameSeconds_ = 1.0f / 60.0f;
    page_ = page;
    draw(false);
}

void HeadlessPage::draw(bool capture)
{
    ContextScope scope(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = frameSeconds_;
    io.MousePos = mouse_;
    io.MouseDown[0] = mouseDown_;
    io.KeyCtrl = ctrl_;
    io.KeysDown[ImGuiKey_Enter] = enterFrames_ > 0;
    if (keyDown_ >= 0)
        io.KeysDown[keyDown_] = true;
    io.AddInputCharactersUTF8(typed_.c_str());
    typed_.clear();

    ImGui::NewFrame();
    captured_.clear();
    capturedInPage_ = false;
    title_.clear();
    if (page_)
        title_ =
            drawPluginPage(*page_, ctx_, ImVec2(0.0f, 0.0f), io.DisplaySize, [&](const std::function<void()>& render) {
                if (capture)
                    ImGui::LogToClipboard();
                inPage_ = true;
                render();
                inPage_ = false;
                if (capture)
                    ImGui::LogFinish(); // does nothing when a tooltip has ended the capture already
            });
    ImGui::Render();
    if (enterFrames_ > 0)
        --enterFrames_;
    if (keyDown_ >= 0) {
        io.KeysDown[keyDown_] = false;
        keyDown_ = -1;
    }
    if (!capture)
        return;

    last_ = PageCapture{};
    size_t start = 0;
    while (start < captured_.size()) {
        // Dear ImGui ends captured lines with IM_NEWLINE: "\r\n" on Windows.
        size_t end = captured_.find(IM_NEWLINE, start);
        if (end == std::string::npos)
            end = captured_.size();
        last_.lines.push_back(captured_.substr(start, end - start));
        start = end + std::strlen(IM_NEWLINE);
    }
    // A tooltip is placed to the right of or below the mouse, so its text is
    // the capture's last line; nothing after it was captured.
    if (capturedInPage_ && !last_.lines.empty()) {
        last_.tooltip = last_.lines.back();
        last_.lines.pop_back();
        last_.cutByTooltip = true;
    }
}

ImGuiWindow* HeadlessPage::pageWindow() const
{
    ContextScope scope(ctx_);
    return title_.empty() ? nullptr : ImGui::FindWindowByName(title_.c_str());
}

ImGuiWindow* HeadlessPage::presetMenuWindow() const
{
    ImGuiWindow* parent = pageWindow();
    if (!parent)
        return nullptr;
    ContextScope scope(ctx_);
    // BeginChild names the child's window "Parent/name_ID", ID from the parent's ID stack.
    ImGuiID id = ImGui::GetIDWithSeed("PresetMenu", nullptr, parent->ID);
    std::string name = fmt::format("{}/PresetMenu_{:08X}", parent->Name, id);
    return ImGui::FindWindowByName(name.c_str());
}

bool HeadlessPage::find(const std::string& label, Target& target, std::string& error)
{
    if (!page_) {
        error = "no plugin's page is drawn";
        return false;
    }
    // A window's first frames focus it and pick its first item for navigation,
    // which would replace the item focused here.
    while (!pageWindow() || ctx_->FrameCount < 3)
        draw(false);
    frame(); // equal labels are counted on a capture of the page as it is now
    ImGuiWindow* windows[] = {pageWindow(), presetMenuWindow()};
    for (ImGuiWindow* window : windows) {
        if (!window)
            continue;
        ImGuiID id = 0;
        {
            ContextScope scope(ctx_);
            id = ImGui::GetIDWithSeed(label.data(), label.data() + label.size(), window->ID);
        }
        if (!drawnWithFocus(window, id) && !(window == windows[1] && scrollUntilDrawn(window, id)))
            continue;
        target.window = window;
        target.id = id;
        // Kept relative to where the window's content starts, so it follows scrolling.
        const ImRect& rel = window->NavRectRel[ImGuiNavLayer_Main];
        target.rect = ImGui::WindowRectRelToAbs(window, rel);

        if (countLinesEndingWith(label) > 1)
            findFirstOfEqualLabels(target);
        if (scrollIntoView(target.window, target.rect))
            return true;
        error = fmt::format("cannot scroll \"{}\" into view", label);
        return false;
    }
    error = fmt::format("no widget labelled \"{}\" on the page", label);
    return false;
}

// Focusing the id makes the navigation system record the item's rectangle in a
// frame that draws it. Draws one frame without a capture: whether it drew the item.
bool HeadlessPage::drawnWithFocus(ImGuiWindow* window, ImGuiID id)
{
    {
        ContextScope scope(ctx_);
        ImGui::SetFocusID(id, window);
    }
    draw(false);
    const ImGuiContext& g = *ctx_;
    return g.NavId == id && g.NavIdIsAlive && g.NavWindow == window;
}

// The preset list draws only the lines in view, as a user sees them: scrolls it from
// the top a view at a time, as far as it goes, until a frame draws the item.
bool HeadlessPage::scrollUntilDrawn(ImGuiWindow* window, ImGuiID id)
{
    const float view = window->InnerClipRect.GetHeight();
    if (view < 1.0f)
        return false;
    for (float y = 0.0f;; y += view) {
        {
            ContextScope scope(ctx_);
            ImGui::SetScrollY(window, y);
        }
        if (drawnWithFocus(window, id))
            return true;
        if (y >= window->ScrollMax.y)
            return false;
    }
}

// Whether all of `rect` (in the window's content, relative to its start) is on
// screen, scrolling to it if need be; `rect` comes back on screen.
bool HeadlessPage::scrollIntoView(ImGuiWindow* window, ImRect& rect)
{
    auto visible = [&](const ImRect& r) {
        ImRect shown = r;
        shown.ClipWith(window->InnerClipRect);
        return shown.GetWidth() > 0.0f && shown.GetHeight() >= r.GetHeight();
    };
    if (visible(rect))
        return true;
    ImRect rel = ImGui::WindowRectAbsToRel(window, rect);
    {
        ContextScope scope(ctx_);
        ImGui::ScrollToRect(window, rect);
    }
    draw(false);
    rect = ImGui::WindowRectRelToAbs(window, rel);
    return visible(rect);
}

int HeadlessPage::countLinesEndingWith(const std::string& label) const
{
    int n = 0;
    for (const auto& line : last_.lines)
        if (line.size() > label.size() && line.compare(line.size() - label.size(), label.size(), label) == 0 &&
            line[line.size() - label.size() - 1] == ' ')
            ++n;
    return n;
}

// Equal labels share one id, and the navigation system reports the last of them,
// while the first one takes every release of the mouse. Walks up the window's
// lines under the mouse, asking Dear ImGui which item each one is.
void HeadlessPage::findFirstOfEqualLabels(Target& target)
{
    ImGuiWindow* window = target.window;
    const float step = target.rect.GetHeight() + ctx_->Style.ItemSpacing.y;
    const ImRect last = ImGui::WindowRectAbsToRel(window, target.rect);
    ImRect first = last;
    for (ImRect probe = last; probe.Min.y - step >= -0.5f;) {
        probe.TranslateY(-step);
        ImRect onScreen = ImGui::WindowRectRelToAbs(window, probe);
        if (!scrollIntoView(window, onScreen))
            break;
        ImRect shown = onScreen;
        shown.ClipWith(window->InnerClipRect);
        mouse_ = ImFloor(shown.GetCenter());
        draw(false);
        if (ctx_->HoveredId == target.id)
            first = probe;
    }
    parkMouse();
    target.rect = ImGui::WindowRectRelToAbs(window, first);
}

bool HeadlessPage::pointAt(const std::string& label, const Target& target, bool capture, std::string& error)
{
    ImRect shown = target.rect;
    shown.ClipWith(target.window->InnerClipRect);
    mouse_ = ImFloor(shown.GetCenter());
    draw(capture);
    if (ctx_->HoveredId != target.id) {
        parkMouse();
        error = fmt::format("\"{}\" is not under the mouse at its own place", label);
        return false;
    }
    return true;
}

void HeadlessPage::parkMouse() { mouse_ = kNoMouse; }

bool HeadlessPage::click(const std::string& label, std::string& error)
{
    Target target;
    if (!find(label, target, error) || !pointAt(label, target, false, error))
        return false;
    mouseDown_ = true;
    draw(false);
    bool pressed = ctx_->ActiveId == target.id;
    mouseDown_ = false;
    frame(); // the frame of the click is the one `print page` shows
    parkMouse();
    if (!pressed) {
        error = fmt::format("\"{}\" did not take the press", label);
        return false;
    }
    return true;
}

bool HeadlessPage::hover(const std::string& label, std::string& error)
{
    Target target;
    return find(label, target, error) && pointAt(label, target, true, error);
}

void HeadlessPage::hoverAt(ImVec2 pos)
{
    mouse_ = pos;
    frame();
}

void HeadlessPage::clickAt(ImVec2 pos)
{
    mouse_ = pos;
    draw(false);
    mouseDown_ = true;
    draw(false);
    mouseDown_ = false;
    frame();
    parkMouse();
}

bool HeadlessPage::setSlider(const std::string& label, int value, std::string& error)
{
    Target target;
    if (!find(label, target, error) || !pointAt(label, target, false, error))
        return false;
    // Ctrl+click turns a slider into a text field with its text selected.
    ctrl_ = true;
    mouseDown_ = true;
    draw(false);
    ctrl_ = false;
    mouseDown_ = false;
    draw(false);
    parkMouse();
    if (ctx_->ActiveId != target.id || ctx_->TempInputId != target.id) {
        error = fmt::format("\"{}\" has no text entry", label);
        return false;
    }
    typed_ = std::to_string(value);
    draw(false);
    return pressEnter(label, target, error);
}

bool HeadlessPage::type(const std::string& label, const std::string& text, std::string& error)
{
    Target target;
    if (!find(label, target, error) || !pointAt(label, target, false, error))
        return false;
    mouseDown_ = true;
    draw(false);
    mouseDown_ = false;
    draw(false);
    parkMouse();
    if (ctx_->ActiveId != target.id || ctx_->InputTextState.ID != target.id) {
        error = fmt::format("\"{}\" is not a text field", label);
        return false;
    }
    ctrl_ = true;
    keyDown_ = ImGuiKey_A;
    draw(false);
    ctrl_ = false;
    if (text.empty())
        keyDown_ = ImGuiKey_Backspace;
    else
        typed_ = text;
    draw(false);
    return pressEnter(label, target, error);
}

bool HeadlessPage::pressEnter(const std::string& label, const Target& target, std::string& error)
{
    enterFrames_ = 1;
    frame();
    if (ctx_->ActiveId == target.id) {
        error = fmt::format("\"{}\" kept its text entry open after Enter", label);
        return false;
    }
    return true;
}

std::optional<ImRect> HeadlessPage::locate(const std::string& label, std::string& error)
{
    Target target;
    if (!find(label, target, error))
        return std::nullopt;
    return target.rect;
}

bool HeadlessPage::markDrawnIn(const ImRect& rect) const
{
    ContextScope scope(ctx_);
    const ImU32 mark = ImGui::GetColorU32(ImGuiCol_CheckMark);
    for (ImGuiWindow* window : ctx_->Windows) {
        if (!window->Active) // begun in the last frame
            continue;
        for (const ImDrawVert& v : window->DrawList->VtxBuffer)
            if (v.col == mark && rect.Contains(v.pos))
                return true;
    }
    return false;
}

} // namespace corvex::sim
