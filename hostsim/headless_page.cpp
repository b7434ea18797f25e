#include "headless_page.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string_view>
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

// --- Text as the player sees it, read from what Dear ImGui drew ---
//
// Dear ImGui's font draws each visible glyph as one quad of four vertices, in text
// order, with the glyph's own corners in the font's texture. A text is where the
// quads of its glyphs follow each other at the places the font lays them out.

// A glyph with something to draw, and where its text's layout puts its pen.
struct PlacedGlyph {
    const ImFontGlyph* glyph;
    ImVec2 pen; // from the text's start
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    ImVec2 end; // the pen after the last character
};

// `text` laid out as ImFont::RenderText lays it out, unwrapped: a character with
// nothing to draw (a space) moves the pen only, a line break starts the next line.
TextLayout layOut(const ImFont& font, float scale, std::string_view text)
{
    TextLayout out;
    ImVec2 pen(0.0f, 0.0f);
    const char* s = text.data();
    const char* end = s + text.size();
    while (s < end) {
        unsigned int c = static_cast<unsigned char>(*s);
        if (c < 0x80) {
            ++s;
        } else {
            s += ImTextCharFromUtf8(&c, s, end);
            if (c == 0) // malformed: the font stops drawing there
                break;
        }
        if (c == '\n') {
            pen = ImVec2(0.0f, pen.y + font.FontSize * scale);
            continue;
        }
        if (c == '\r')
            continue;
        const ImFontGlyph* glyph = font.FindGlyph(ImWchar(c));
        if (!glyph)
            continue;
        if (glyph->Visible)
            out.glyphs.push_back({glyph, pen});
        pen.x += glyph->AdvanceX * scale;
    }
    out.end = pen;
    return out;
}

bool samePoint(ImVec2 a, ImVec2 b) { return std::fabs(a.x - b.x) < 0.5f && std::fabs(a.y - b.y) < 0.5f; }

// The quads of the glyphs drawn in one window's draw list.
class DrawnGlyphs {
public:
    DrawnGlyphs(const ImFont& font, float scale, const ImVector<ImDrawVert>& vertices)
        : scale_(scale), vtx_(vertices), space_(font.FindGlyph(' ') ? font.FindGlyph(' ')->AdvanceX * scale : 0.0f)
    {
        for (const ImFontGlyph& glyph : font.Glyphs)
            if (glyph.Visible)
                byCorner_.emplace(std::make_pair(glyph.U0, glyph.V0), &glyph);
    }

    // The glyph whose quad starts at vertex `at`, or null.
    const ImFontGlyph* glyphAt(int at) const
    {
        if (at < 0 || at + 3 >= vtx_.Size)
            return nullptr;
        auto it = byCorner_.find(std::make_pair(vtx_[at].uv.x, vtx_[at].uv.y));
        if (it == byCorner_.end())
            return nullptr;
        const ImFontGlyph* glyph = it->second;
        const ImDrawVert& corner = vtx_[at + 2];
        return corner.uv.x == glyph->U1 && corner.uv.y == glyph->V1 ? glyph : nullptr;
    }
    // Where the pen was for the glyph drawn at vertex `at`.
    ImVec2 penAt(int at, const ImFontGlyph& glyph) const
    {
        return ImVec2(vtx_[at].pos.x - glyph.X0 * scale_, vtx_[at].pos.y - glyph.Y0 * scale_);
    }
    // Whether a glyph drawn at `at` goes on the text line whose pen stands at `pen`:
    // on its line, that far on or some spaces further.
    bool continuesAt(int at, ImVec2 pen) const
    {
        const ImFontGlyph* glyph = glyphAt(at);
        if (!glyph)
            return false;
        const ImVec2 p = penAt(at, *glyph);
        return std::fabs(p.y - pen.y) < 0.5f && spacesApart(pen.x, p.x);
    }
    // Whether the glyph drawn just before vertex `at` ends a text line that reaches `pen`.
    bool endsBefore(int at, ImVec2 pen) const
    {
        const ImFontGlyph* glyph = glyphAt(at - 4);
        if (!glyph)
            return false;
        const ImVec2 p = penAt(at - 4, *glyph);
        return std::fabs(p.y - pen.y) < 0.5f && spacesApart(p.x + glyph->AdvanceX * scale_, pen.x);
    }

private:
    bool spacesApart(float from, float to) const
    {
        const float gap = to - from;
        if (gap < -0.5f)
            return false;
        if (space_ <= 0.0f)
            return gap < 0.5f;
        const float rest = std::fmod(gap + 0.5f, space_);
        return rest < 1.0f;
    }

    float scale_;
    const ImVector<ImDrawVert>& vtx_;
    float space_;
    std::map<std::pair<float, float>, const ImFontGlyph*> byCorner_;
};

// Where the last frame drew `text` whole in `window`, on screen: the start of its
// first line, top first. Whole: the glyphs just before and after it do not carry its
// line on. The part of a line past the window's clipping edge is not drawn, nor
// are the lines below it.
std::vector<ImVec2> textsDrawn(const ImGuiContext& g, ImGuiWindow* window, std::string_view text)
{
    std::vector<ImVec2> found;
    const ImFont* font = g.IO.FontDefault ? g.IO.FontDefault
        : g.IO.Fonts->Fonts.empty()       ? nullptr
                                          : g.IO.Fonts->Fonts[0];
    if (!font || !window->DrawList)
        return found;
    const float scale = window->CalcFontSize() / font->FontSize;
    const TextLayout layout = layOut(*font, scale, text);
    if (layout.glyphs.empty())
        return found;
    const ImVector<ImDrawVert>& vtx = window->DrawList->VtxBuffer;
    const DrawnGlyphs drawn(*font, scale, vtx);
    const ImRect clip = window->InnerClipRect;
    const PlacedGlyph& first = layout.glyphs.front();
    for (int v = 0; v + 3 < vtx.Size; ++v) {
        if (drawn.glyphAt(v) != first.glyph)
            continue;
        const ImVec2 origin(drawn.penAt(v, *first.glyph).x - first.pen.x, drawn.penAt(v, *first.glyph).y - first.pen.y);
        int at = v;
        bool whole = true, cut = false;
        for (const PlacedGlyph& placed : layout.glyphs) {
            const ImVec2 pen(origin.x + placed.pen.x, origin.y + placed.pen.y);
            if (drawn.glyphAt(at) == placed.glyph && samePoint(drawn.penAt(at, *placed.glyph), pen)) {
                at += 4;
                continue;
            }
            if (pen.x + placed.glyph->X0 * scale > clip.Max.x - 1.0f) {
                cut = true; // past the right edge, as the rest of its line
                continue;
            }
            if (pen.y > clip.Max.y) {
                cut = true;
                break;
            }
            whole = false;
            break;
        }
        if (!whole || drawn.endsBefore(v, origin))
            continue;
        if (!cut && drawn.continuesAt(at, ImVec2(origin.x + layout.end.x, origin.y + layout.end.y)))
            continue;
        found.push_back(origin);
        v = at - 1;
    }
    return found;
}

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

bool HeadlessPage::settle(std::string& error)
{
    if (!page_) {
        error = "no plugin's page is drawn";
        return false;
    }
    // A window's first frames focus it and pick its first item for navigation,
    // which would replace the item focused here.
    while (!pageWindow() || ctx_->FrameCount < 3)
        draw(false);
    return true;
}

bool HeadlessPage::find(const std::string& label, Target& target, std::string& error, int nth, bool textOnly)
{
    if (nth < 1) {
        error = "equal texts are counted from 1";
        return false;
    }
    if (!settle(error))
        return false;
    frame(); // equal labels are counted on a capture of the page as it is now
    ImGuiWindow* windows[] = {pageWindow(), presetMenuWindow()};
    TextsFound texts;
    for (ImGuiWindow* window : windows) {
        if (!window)
            continue;
        ImGuiID id = 0;
        if (!textOnly && nth == 1) { // equal labels share one id: only the first is found by it
            ContextScope scope(ctx_);
            id = ImGui::GetIDWithSeed(label.data(), label.data() + label.size(), window->ID);
        }
        bool byId = false;
        ImVec2 textAt;
        if (!scrollUntilFound(window, id, label, nth, texts, byId, textAt))
            continue;
        target.window = window;
        if (!byId) {
            if (targetOfText(window, label, textAt, target))
                return true;
            error = fmt::format("cannot scroll \"{}\" into view", label);
            return false;
        }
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
    error = nth == 1 ? fmt::format("no widget labelled \"{}\" on the page", label)
                     : fmt::format("no {} texts \"{}\" on the page", nth, label);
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

bool HeadlessPage::TextsFound::add(ImGuiWindow* window, const std::string& text, int nth, ImVec2& nthAt)
{
    for (ImVec2 onScreen : textsDrawn(*GImGui, window, text)) {
        const ImVec2 inContent(onScreen.x - window->Pos.x + window->Scroll.x,
                               onScreen.y - window->Pos.y + window->Scroll.y);
        const bool seen = std::any_of(at.begin(), at.end(), [&](const auto& found) {
            return found.first == window && samePoint(found.second, inContent);
        });
        if (seen)
            continue;
        at.emplace_back(window, inContent);
        if (int(at.size()) == nth) {
            nthAt = inContent;
            return true;
        }
    }
    return false;
}

// The page's window is drawn as it is; the preset list draws only the lines in view,
// as a user sees them, and is scrolled from its top.
bool HeadlessPage::scrollUntilFound(ImGuiWindow* window, ImGuiID id, const std::string& label, int nth,
                                    TextsFound& texts, bool& byId, ImVec2& textAt)
{
    auto foundNow = [&] {
        if (id != 0 && drawnWithFocus(window, id))
            return byId = true;
        if (id == 0)
            draw(false);
        ContextScope scope(ctx_);
        return texts.add(window, label, nth, textAt);
    };
    if (window != presetMenuWindow())
        return foundNow();
    const float view = window->InnerClipRect.GetHeight();
    if (view < 1.0f)
        return false;
    for (float y = 0.0f;; y += view) {
        {
            ContextScope scope(ctx_);
            ImGui::SetScrollY(window, y);
        }
        if (foundNow())
            return true;
        if (y >= window->ScrollMax.y)
            return false;
    }
}

ImGuiID HeadlessPage::hoveredAt(ImVec2 pos)
{
    mouse_ = pos;
    draw(false);
    parkMouse();
    return ctx_->HoveredId;
}

// The widget of a text found at `at` in `window`'s content: the one under the text,
// or the check box whose label's place it is; none for a text no widget takes.
bool HeadlessPage::targetOfText(ImGuiWindow* window, const std::string& label, ImVec2 at, Target& target)
{
    ImVec2 size;
    float line = 0.0f, box = 0.0f, inner = 0.0f, padding = 0.0f;
    {
        ContextScope scope(ctx_);
        size = ImGui::CalcTextSize(label.data(), label.data() + label.size());
        line = ImGui::GetTextLineHeight();
        box = ImGui::GetFrameHeight();
        inner = ImGui::GetStyle().ItemInnerSpacing.x;
        padding = ImGui::GetStyle().FramePadding.y;
    }
    // Scrolled into view with the frame padding of a line of framed widgets around it:
    // Dear ImGui scrolls to the region's inner edge, a little past where it clips.
    ImRect lineRect(at.x, at.y - padding, at.x + size.x, at.y + size.y + padding);
    lineRect.Translate(ImVec2(window->Pos.x - window->Scroll.x, window->Pos.y - window->Scroll.y));
    if (!scrollIntoView(window, lineRect))
        return false;
    const ImRect text(lineRect.Min.x, lineRect.Min.y + padding, lineRect.Max.x, lineRect.Max.y - padding);
    ImRect firstLine(text.Min, ImVec2(text.Max.x, text.Min.y + line));
    firstLine.ClipWith(window->InnerClipRect);
    ImGuiID id = hoveredAt(ImFloor(firstLine.GetCenter()));
    if (id == 0) // a check box puts its label the box's width and its inner spacing after it
        id = hoveredAt(ImFloor(ImVec2(text.Min.x - inner - box * 0.5f, text.Min.y + line * 0.5f)));
    target.id = id;
    target.text = text;
    target.rect = text;
    if (id != 0 && drawnWithFocus(window, id))
        target.rect = ImGui::WindowRectRelToAbs(window, window->NavRectRel[ImGuiNavLayer_Main]);
    return true;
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
        // By the edges where the window clips, which lie a little inside those
        // Dear ImGui's ScrollToRect keeps a rectangle within.
        ContextScope scope(ctx_);
        const ImRect& clip = window->InnerClipRect;
        const float by = rect.Min.y < clip.Min.y ? rect.Min.y - clip.Min.y
            : rect.Max.y > clip.Max.y            ? std::min(rect.Max.y - clip.Max.y, rect.Min.y - clip.Min.y)
                                                 : 0.0f;
        ImGui::SetScrollY(window, window->Scroll.y + by);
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
    if (target.id != 0 && ctx_->HoveredId != target.id) {
        parkMouse();
        error = fmt::format("\"{}\" is not under the mouse at its own place", label);
        return false;
    }
    return true;
}

void HeadlessPage::parkMouse() { mouse_ = kNoMouse; }

bool HeadlessPage::click(const std::string& label, std::string& error, int nth)
{
    Target target;
    if (!find(label, target, error, nth))
        return false;
    if (target.id == 0) {
        error = fmt::format("\"{}\" is a text that no widget takes clicks for", label);
        return false;
    }
    return press(label, target, error);
}

bool HeadlessPage::clickLine(int position, std::string& error)
{
    if (!settle(error))
        return false;
    const std::string label = fmt::format("line {}", position);
    ImGuiWindow* list = presetMenuWindow();
    if (!list) {
        error = "the page has no preset list";
        return false;
    }
    // The line's box: its position pushed as an int on the list's id stack, then the
    // box's hidden label.
    const ImGuiID id = ImHashStr("##selected", 0, ImHashData(&position, sizeof(position), list->ID));
    // First where the line is when no filter hides lines above it and none of them is
    // taller than a box; else the list is walked from its top a view at a time.
    {
        ContextScope scope(ctx_);
        ImGui::SetScrollY(list, float(position) * ImGui::GetFrameHeightWithSpacing());
    }
    bool drawn = drawnWithFocus(list, id);
    if (!drawn) {
        TextsFound none;
        ImVec2 noText;
        drawn = scrollUntilFound(list, id, std::string(), 1, none, drawn, noText);
    }
    if (!drawn) {
        error = fmt::format("the preset list shows no line {} (a filter may hide it)", position);
        return false;
    }
    Target target;
    target.window = list;
    target.id = id;
    target.rect = ImGui::WindowRectRelToAbs(list, list->NavRectRel[ImGuiNavLayer_Main]);
    if (!scrollIntoView(list, target.rect)) {
        error = fmt::format("cannot scroll {} into view", label);
        return false;
    }
    return press(label, target, error);
}

bool HeadlessPage::press(const std::string& label, const Target& target, std::string& error)
{
    if (!pointAt(label, target, false, error))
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

bool HeadlessPage::hover(const std::string& label, std::string& error, int nth)
{
    Target target;
    return find(label, target, error, nth) && pointAt(label, target, true, error);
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

void HeadlessPage::pressKey(int key, bool ctrl)
{
    ctrl_ = ctrl;
    keyDown_ = key;
    draw(false);
    ctrl_ = false;
    draw(false);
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

std::optional<ImRect> HeadlessPage::locate(const std::string& label, std::string& error, int nth)
{
    Target target;
    if (!find(label, target, error, nth))
        return std::nullopt;
    return target.rect;
}

std::optional<ImRect> HeadlessPage::locateText(const std::string& text, std::string& error, int nth)
{
    Target target;
    if (!find(text, target, error, nth, true))
        return std::nullopt;
    return target.text;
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
