#pragma once

// The lines typed at corvex-sim's console. They are read on a thread of their
// own, so that a stop request is seen while the program waits for the user.

#include <memory>
#include <optional>
#include <string>

namespace corvex::sim {

class ConsoleInput {
public:
    ConsoleInput(); // starts reading standard input
    // The next line; none at the end of the input or once a stop is requested.
    std::optional<std::string> next();

    struct Queue;

private:
    std::shared_ptr<Queue> queue_; // shared with the reading thread, which may outlive this
};

} // namespace corvex::sim
