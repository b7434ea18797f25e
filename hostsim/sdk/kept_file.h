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

// The kept values file as one session reaches it: its links are followed once,
// here, and from then on the file they led to is read, locked and replaced
// through its folder's descriptor (on Windows, its path), so a link changed
// meanwhile never redirects a save. Errors name the path as given, or the file
// for a write.
class Place {
public:
    explicit Place(std::filesystem::path path);
    const std::filesystem::path& path() const { return path_; }

    // The file's bytes. Missing when there is no such file; Failed, with `error`
    // set, when it cannot be read or is not a regular file (a FIFO or a device is
    // refused without waiting on it, a link put in its place is not followed).
    ReadResult read(std::string& text, std::string& error);

    // Locks TARGET.lock beside the file against the other writers until the file
    // returned is closed (flock; LockFileEx on Windows), waiting while another
    // process holds it and calling `waiting` once after a second of that. Opened
    // to read and never through a link; one it creates takes the file's
    // permissions, so whoever may write the file can take the lock.
    File lockWriters(const std::function<void()>& waiting, std::string& error);

    // Replaces the file with `bytes`: written to a new temporary file beside it
    // that takes the old file's mode and owner, flushed to the disk, renamed over
    // it, and the folder flushed (NotFlushed, with `error`, when only that failed).
    // Called under the lock: the temporary files of killed saves are removed first.
    Replaced replace(std::string_view bytes, std::string& error);

private:
    // openat in the file's folder, never through a link (POSIX); -1, with errno,
    // when the folder cannot be opened. The folder is opened once.
    int openBeside(const std::filesystem::path& name, int flags, int mode = 0);

    std::filesystem::path path_;
    std::filesystem::path target_; // the file the links led to
    File folder_;
};

// Ends the process with `code` at once, though never while a save is between the
// first byte of its new file and the rename that puts it in place: it waits for
// that rename, and no save starts one after it.
[[noreturn]] CORVEX_SDK_API void endProcessAtOnce(int code);

} // namespace corvex::sdk::kept_file
