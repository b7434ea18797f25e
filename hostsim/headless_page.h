#pragma once

namespace corvex::sim {

// The host's drawing pass without a window: draws the plugin's settings page
// into an offscreen Dear ImGui context and drives it like a user.
class HeadlessPage {
public:
    virtual ~HeadlessPage() = default;
};

} // namespace corvex::sim
