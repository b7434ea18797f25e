#pragma once

// The operating system's side of the kept values file: reading it whole, a lock
// between the processes that write it, and a durable atomic replace that keeps
// the file where it is. Every error says which file and the system's reason.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace corvex::sdk::kept_file {

// An open file, closed when this goes.
class File {
public:
#if defined(_WIN32)
    using Handle = void*; // INVALID_HANDLE_VALUE when none
    static inline Handle const kNone = reinterpret_cast<Handle>(intptr_t(-1));
#else
    using Handle = int;
    static constexpr Handle kNone = -1;
#endif
    File() = default;
    explicit File(Handle handle) : handle_(handle) {}
    File(File&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
    File& operator=(File&& other) noexcept
    {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~File() { close(); }
    Handle get() const { return handle_; }
    bool isOpen() const { return handle_ != kNone; }
    bool close(); // false when the system reports an error closing it

private:
    Handle handle_ = kNone;
};

enum class ReadResult { Read, Missing, Failed };

// The file's bytes. Missing when there is no such file; Failed, with `error` set,
// when it cannot be read or is not a regular file (a FIFO or a device is refused
// without waiting on it).
ReadResult readWhole(const std::filesystem::path& path, std::string& text, std::string& error);

// Locks the lock file (created when missing) against the other writers until the
// file returned is closed: flock on Linux, LockFileEx on Windows. Waits while
// another process holds it, and calls `waiting` once after a second of that.
File lockWriters(const std::filesystem::path& lockPath, const std::function<void()>& waiting, std::string& error);

// Replaces `path`, or the file its links lead to, with `bytes`: written to a new
// temporary file beside it that takes the old file's mode and owner, flushed to
// the disk, renamed over it, and the folder flushed. Called under the lock: the
// temporary files of earlier saves that were killed are removed first.
bool replaceDurably(const std::filesystem::path& path, std::string_view bytes, std::string& error);

} // namespace corvex::sdk::kept_file
