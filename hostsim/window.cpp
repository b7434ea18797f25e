// The desktop window. This thread draws, as the real host's interface thread
// does; the game runs on a thread of its own and takes the panel's requests as
// corvex-sim lines.

#include "window.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iostream>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include <GLFW/glfw3.h>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>
#include <stb_image_write.h>

#include "headless_page.h"
#include "page_window.h"
#include "sdk/host.h"
#include "stop_request.h"

namespace corvex::sim {

namespace {

using corvex::sdk::Host;

constexpr int kWidth = 1120;
constexpr int kHeight = 660;
constexpr float kPanelWidth = 400.0f;
constexpr size_t kLogLines = 300;

// What the panel shows under "Console": the host's console lines and what the
// panel's own commands printed, oldest first. Written from both threads.
class PanelLog {
public:
    void add(const std::string& text)
    {
        std::lock_guard lock(mutex_);
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines_.push_back(line);
        while (lines_.size() > kLogLines)
            lines_.pop_front();
    }
    std::deque<std::string> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
};

bool isPageVerb(const std::vector<std::string>& words)
{
    for (const Verb& verb : pageVerbs()) {
        std::string name = verb.name;
        if (name == words[0] || (words.size() > 1 && name == words[0] + " " + words[1]))
            return true;
    }
    return false;
}

// The game thread: one line or queued task at a time, as in the real host.
class GameThread {
public:
    GameThread(SimContext& sim, std::shared_mutex& pluginLifetime, PanelLog& log)
        : sim_(sim), pluginLifetime_(pluginLifetime), log_(log), thread_([this] { run(); })
    {
    }
    ~GameThread()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    // Steps taken so far.
    int steps() const { return steps_; }

    void send(std::string line)
    {
        {
            std::lock_guard lock(mutex_);
            lines_.push_back(std::move(line));
        }
        wake_.notify_one();
    }

private:
    void run()
    {
        for (;;) {
            std::deque<std::string> lines;
            {
                std::unique_lock lock(mutex_);
                wake_.wait_for(lock, std::chrono::milliseconds(50), [&] { return stop_ || !lines_.empty(); });
                // Lines sent before the window closed still run, as typed.
                if (stop_ && lines_.empty())
                    return;
                lines.swap(lines_);
            }
            for (const auto& line : lines)
                runOne(line);
            // Tasks queued from the page, such as the "Change Preset" switch.
            Host::get().runGameStep();
            ++steps_;
        }
    }

    void runOne(const std::string& line)
    {
        // A line that cannot be read goes on to runLine, which says why, as at the console.
        std::vector<std::string> words;
        std::string why;
        bool readable = corvex::sdk::scanWords(line, words, why);
        if (readable && words.empty())
            return;
        log_.add("> " + line);
        if (readable && isPageVerb(words)) {
            log_.add("error: here the page is worked with the mouse");
            return;
        }
        // The drawing thread holds the plugin while it draws its page; only a
        // load or an unload has to wait for the frame to end.
        const std::string verb = readable ? words.front() : "";
        std::unique_lock lifetime(pluginLifetime_, std::defer_lock);
        if (verb == "load" || verb == "unload" || verb == "restart")
            lifetime.lock();
        std::ostringstream out;
        std::ostream* const sessionOut = std::exchange(sim_.out, &out); // back before `out` goes
        sim_.where = "window";
        std::string error;
        if (!runLine(sim_, line, error)) {
            out << "error: " << error << "\n";
            // And on the terminal, beside the host's console lines.
            std::cout << fmt::format("{}: error: {}", sim_.where, error) << std::endl;
        }
        sim_.out = sessionOut;
        log_.add(out.str());
    }

    SimContext& sim_;
    std::shared_mutex& pluginLifetime_;
    PanelLog& log_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> lines_;
    bool stop_ = false;
    std::atomic<int> steps_{0};
    std::thread thread_; // last: starts once the rest is ready
};

void drawHostPanel(bool loaded, GameThread& game, const PanelLog& log, char* command, size_t commandSize)
{
    auto& host = Host::get();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, ImGui::GetIO().DisplaySize.y));
    ImGui::Begin("Corvex host", nullptr, kFixedWindow);

    ImGui::Text("Plugin: %s", loaded ? "Rotavo, loaded" : "not loaded");
    ImGui::SameLine();
    if (loaded ? ImGui::Button("Unload") : ImGui::Button("Load"))
        game.send(loaded ? "unload" : "load");

    ImGui::Separator();
    if (ImGui::Button("Online match"))
        game.send("match online");
    ImGui::SameLine();
    if (ImGui::Button("Offline match"))
        game.send("match offline");
    ImGui::SameLine();
    if (ImGui::Button("Map load")) {
        game.send("event preload");
        game.send("event postload");
    }
    CVarWrapper count = host.findCvar("game_count");
    CVarWrapper range = host.findCvar("game_range");
    if (count && range)
        ImGui::Text("Matches counted: %s of %s", count.getStringValue().c_str(), range.getStringValue().c_str());

    ImGui::Separator();
    auto presets = host.presetNames();
    int equipped = host.equippedIndex();
    ImGui::Text("Equipped preset: %s", equipped < 0 ? "(none)" : presets[equipped].c_str());
    for (size_t i = 0; i < presets.size(); ++i)
        ImGui::Text("%s %2zu  %s", int(i) == equipped ? ">" : " ", i, presets[i].c_str());

    ImGui::Separator();
    ImGui::TextUnformatted("Console");
    float below = ImGui::GetFrameHeightWithSpacing();
    ImGui::BeginChild("ConsoleLog", ImVec2(0.0f, -below), true, ImGuiWindowFlags_HorizontalScrollbar);
    for (const auto& line : log.lines())
        ImGui::TextUnformatted(line.c_str());
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY())
        ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::InputTextWithHint("##command", "a corvex-sim line, e.g. garage Alpha Bravo", command, commandSize,
                                 ImGuiInputTextFlags_EnterReturnsTrue)) {
        game.send(command);
        command[0] = '\0';
        ImGui::SetKeyboardFocusHere(-1);
    }
    ImGui::End();
}

// The host's drawing pass: a window titled with the page's menu title.
void drawPage(Corvex::Plugin::PluginSettingsWindow& page, ImGuiContext* ctx)
{
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    drawPluginPage(page, ctx, ImVec2(kPanelWidth, 0.0f), ImVec2(display.x - kPanelWidth, display.y));
}

bool writeScreenshot(GLFWwindow* window, const std::string& path)
{
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    std::vector<unsigned char> pixels(size_t(width) * height * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows run bottom up, PNG's top down.
    std::vector<unsigned char> flipped(pixels.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&pixels[size_t(height - 1 - y) * row], row, &flipped[size_t(y) * row]);
    return stbi_write_png(path.c_str(), width, height, 4, flipped.data(), int(row)) != 0;
}

void glfwError(int code, const char* text) { std::cerr << fmt::format("corvex-sim: GLFW error {}: {}\n", code, text); }

} // namespace

int runWindow(SimContext& sim, const WindowOptions& options)
{
    if (!sim.plugin) {
        std::string error;
        if (!sim.loadPlugin(error)) {
            std::cerr << "corvex-sim: " << error << "\n";
            return 2;
        }
    }
    // The headless drawing pass has a Dear ImGui context of its own; only one
    // thread at a time may use the library.
    sim.page.reset();

    glfwSetErrorCallback(glfwError);
    if (!glfwInit()) {
        std::cerr << "corvex-sim: no display to open a window on (try xvfb-run)\n";
        return 2;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    GLFWwindow* window = glfwCreateWindow(kWidth, kHeight, "corvex-sim: Rotavo", nullptr, nullptr);
    if (!window) {
        glfwTerminate();
        return 2;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);

    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx);
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL3_Init("#version 130");

    PanelLog log;
    for (const auto& line : Host::get().consoleLines())
        log.add(line);
    Host::get().setConsoleSink([&log](const std::string& line) {
        std::cout << line << std::endl; // seen at once, as the window runs on
        log.add(line);
    });
    // Held shared while a frame draws the page, alone while the game thread
    // loads or unloads the plugin.
    std::shared_mutex pluginLifetime;
    int result = 0;
    if (options.screenshotPath.empty())
        std::cout << "corvex-sim: the window is open; closing it ends the session" << std::endl;
    {
        GameThread game(sim, pluginLifetime, log);
        char command[256] = "";
        const int firstStep = game.steps();
        // The close button, the window manager's close and a stop signal end the
        // loop alike; the session then unloads the plugin, which saves.
        for (int frame = 0; !glfwWindowShouldClose(window) && !stopRequested(); ++frame) {
            glfwPollEvents();
            ImGui_ImplOpenGL3_NewFrame();
            ImGui_ImplGlfw_NewFrame();
            ImGui::NewFrame();
            {
                std::shared_lock lock(pluginLifetime);
                auto* page = sim.plugin ? sim.plugin->settingsWindow() : nullptr;
                drawHostPanel(sim.plugin != nullptr, game, log, command, sizeof command);
                if (page)
                    drawPage(*page, ctx);
            }
            ImGui::Render();
            int width = 0, height = 0;
            glfwGetFramebufferSize(window, &width, &height);
            glViewport(0, 0, width, height);
            glClearColor(0.10f, 0.10f, 0.12f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
            // A few frames first: a window sizes itself over its first frames. And two
            // steps of the game thread, the first running the page's read of the
            // garage, so that the picture shows what the page says once it knows.
            const bool settled = frame >= 4 && (game.steps() >= firstStep + 2 || frame >= 2000);
            if (!options.screenshotPath.empty() && settled) {
                if (!writeScreenshot(window, options.screenshotPath)) {
                    std::cerr << "corvex-sim: cannot write " << options.screenshotPath << "\n";
                    result = 2;
                }
                break;
            }
            glfwSwapBuffers(window);
        }
    } // the game thread stops here, before the window goes
    Host::get().setConsoleSink([](const std::string& line) { std::cout << line << "\n"; });
    // The plugin goes before the context it draws into, as in a host that owns it.
    sim.unloadAtEnd();

    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext(ctx);
    ImGui::SetCurrentContext(previous);
    glfwDestroyWindow(window);
    glfwTerminate();
    return result;
}

} // namespace corvex::sim
