#include "console_input.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

#include "stop_request.h"

namespace corvex::sim {

struct ConsoleInput::Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> lines;
    bool ended = false;
};

ConsoleInput::ConsoleInput() : queue_(std::make_shared<Queue>())
{
    // A read would flush std::cout first, from this thread while the main one writes.
    std::cin.tie(nullptr);
    // Left running at a stop: it may be blocked in a read that nothing can end.
    std::thread([queue = queue_] {
        std::string line;
        while (std::getline(std::cin, line)) {
            std::lock_guard lock(queue->mutex);
            queue->lines.push_back(std::move(line));
            queue->changed.notify_one();
        }
        std::lock_guard lock(queue->mutex);
        queue->ended = true;
        queue->changed.notify_one();
    }).detach();
}

std::optional<std::string> ConsoleInput::next()
{
    std::unique_lock lock(queue_->mutex);
    for (;;) {
        if (stopRequested())
            return std::nullopt;
        if (!queue_->lines.empty()) {
            std::string line = std::move(queue_->lines.front());
            queue_->lines.pop_front();
            return line;
        }
        if (queue_->ended)
            return std::nullopt;
        // The stop comes from another thread that does not wake this one: look again soon.
        queue_->changed.wait_for(lock, std::chrono::milliseconds(50));
    }
}

} // namespace corvex::sim
