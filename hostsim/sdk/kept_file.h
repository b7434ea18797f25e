#pragma once

// The operating system's side of the kept values file: reading it in pieces,
// a lock between the processes that write it, and a durable atomic replace.
// Every error says which file and the system's reason.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace corvex::sdk::kept_file {

enum class ReadResult { Read, Missing, Failed };

// Hands the file's bytes to `piece` a block at a time. Missing when there is
// no such file; Failed, with `error` set, when it exists but cannot be read.
ReadResult readInPieces(const std::filesystem::path& path, const std::function<void(std::string_view)>& piece,
                        std::string& error);

// An advisory lock on a lock file (created when missing), held until destroyed:
// flock on Linux, LockFileEx on Windows. Waits while another process holds it.
class WriterLock {
public:
    static std::unique_ptr<WriterLock> acquire(const std::filesystem::path& lockPath, std::string& error);
    ~WriterLock();
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

private:
    explicit WriterLock(void* handle) : handle_(handle) {}
    void* handle_;
};

// Writes `bytes` to a temporary file beside `target` whose name no other writer
// uses, flushes it to the disk, renames it over `target` and flushes the folder.
// The temporary file is removed when any step fails.
bool replaceDurably(const std::filesystem::path& target, std::string_view bytes, std::string& error);

} // namespace corvex::sdk::kept_file
