#pragma once

// The operating system's side of the kept values file: reading it whole, a lock
// between the processes that write it, and a durable atomic replace that keeps
// the file where it is. Every error says which file and the system's reason.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "corvex/export.h"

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
enum class Replaced { No, Durably, NotFlushed };

// The kept values file. On POSIX each read first walks the way to it from the
// root and refuses it when another user could change a folder, a link or the file
// on that way (see trustedWay); the lock and the temporary files then sit beside
// the file the links lead to. Errors name the path as given, or the file for a write.
class Place {
public:
    // How long a save waits for the other writers unless told otherwise.
    static constexpr std::chrono::milliseconds kDefaultLockWait{10'000};

    explicit Place(std::filesystem::path path, std::chrono::milliseconds lockWait = kDefaultLockWait)
        : path_(std::move(path)), target_(path_), lockWait_(lockWait)
    {
    }
    const std::filesystem::path& path() const { return path_; }
    std::chrono::milliseconds lockWait() const { return lockWait_; }

    // The file's bytes. Missing when there is no such file; Failed, with `error`
    // set, when it cannot be read, is not a regular file (a FIFO or a device is
    // refused without waiting on it), is no text (whyNotText) or another user
    // could change it.
    ReadResult read(std::string& text, std::string& error);

    // Locks TARGET.lock beside the file against the other writers until the file
    // returned is closed (flock; LockFileEx on Windows). Opened to write, never
    // through a link: only whoever may write the file can take it, as one the host
    // creates takes the file's permissions. Waits while another process holds it,
    // calling `waiting` once after a second (half the wait when that is shorter),
    // and fails once it has waited lockWait().
    File lockWriters(const std::function<void()>& waiting, std::string& error);

    // Replaces the file with `bytes`: written to a new temporary file beside it
    // that takes the old file's mode and owner, flushed to the disk, renamed over
    // it, and the folder flushed (NotFlushed, with `error`, when only that failed).
    // Called under the lock: the temporary files of killed saves are removed first.
    Replaced replace(std::string_view bytes, std::string& error);

private:
    std::filesystem::path path_;
    std::filesystem::path target_; // the file the links led to at the last read
    std::chrono::milliseconds lockWait_;
};

// Ends the process with `code` at once, though never while a save is between the
// first byte of its new file and the rename that puts it in place: it waits for
// that rename, and no save starts one after it.
[[noreturn]] CORVEX_SDK_API void endProcessAtOnce(int code);

// A wait as the messages give it, in seconds: "10 s", "1.5 s".
CORVEX_SDK_API std::string secondsText(std::chrono::milliseconds wait);

} // namespace corvex::sdk::kept_file
