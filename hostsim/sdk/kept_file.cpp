#include "kept_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include <fmt/format.h>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#else
#  include <fcntl.h>
#  include <sys/file.h>
#  include <unistd.h>
#endif

namespace corvex::sdk::kept_file {

namespace {

constexpr size_t kPieceSize = 64 * 1024;

// A name for the temporary file that no other process, and no other save of
// this one, uses at the same time.
std::filesystem::path temporaryName(const std::filesystem::path& target, unsigned long pid)
{
    static std::atomic<unsigned> counter{0};
    auto tmp = target;
    tmp += fmt::format(".{}-{}.tmp", pid, counter++);
    return tmp;
}

} // namespace

#if defined(_WIN32)

namespace {

std::string reason(DWORD code)
{
    char text[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.' || text[n - 1] == ' '))
        --n;
    return n > 0 ? std::string(text, n) : fmt::format("system error {}", code);
}

std::string failure(const char* what, const std::filesystem::path& path, DWORD code = GetLastError())
{
    return fmt::format("cannot {} {}: {}", what, path.string(), reason(code));
}

} // namespace

ReadResult readInPieces(const std::filesystem::path& path, const std::function<void(std::string_view)>& piece,
                        std::string& error)
{
    // Shared for deleting too: another writer may rename over the file while it is read.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return ReadResult::Missing;
        error = failure("read", path, code);
        return ReadResult::Failed;
    }
    std::string buffer(kPieceSize, '\0');
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, buffer.data(), DWORD(buffer.size()), &got, nullptr)) {
            error = failure("read", path);
            CloseHandle(h);
            return ReadResult::Failed;
        }
        if (got == 0)
            break;
        piece(std::string_view(buffer.data(), got));
    }
    CloseHandle(h);
    return ReadResult::Read;
}

std::unique_ptr<WriterLock> WriterLock::acquire(const std::filesystem::path& lockPath, std::string& error)
{
    HANDLE h = CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = failure("open the lock file", lockPath);
        return nullptr;
    }
    OVERLAPPED at = {};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &at)) {
        error = failure("lock", lockPath);
        CloseHandle(h);
        return nullptr;
    }
    return std::unique_ptr<WriterLock>(new WriterLock(h));
}

WriterLock::~WriterLock()
{
    OVERLAPPED at = {};
    UnlockFileEx(static_cast<HANDLE>(handle_), 0, MAXDWORD, MAXDWORD, &at);
    CloseHandle(static_cast<HANDLE>(handle_));
}

bool replaceDurably(const std::filesystem::path& target, std::string_view bytes, std::string& error)
{
    auto tmp = temporaryName(target, GetCurrentProcessId());
    HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = failure("create", tmp);
        return false;
    }
    bool ok = true;
    while (ok && !bytes.empty()) {
        DWORD put = 0;
        DWORD n = DWORD(std::min<size_t>(bytes.size(), 1u << 30));
        ok = WriteFile(h, bytes.data(), n, &put, nullptr) && put > 0;
        if (!ok)
            error = failure("write", tmp);
        bytes.remove_prefix(put);
    }
    if (ok && !FlushFileBuffers(h)) {
        ok = false;
        error = failure("flush", tmp);
    }
    CloseHandle(h);
    // The write-through flag has the rename itself reach the disk before it returns.
    if (ok && !MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        error = failure("replace", target);
    }
    if (!ok)
        DeleteFileW(tmp.c_str());
    return ok;
}

#else

namespace {

std::string failure(const char* what, const std::filesystem::path& path, int code = errno)
{
    return fmt::format("cannot {} {}: {}", what, path.string(), std::generic_category().message(code));
}

} // namespace

ReadResult readInPieces(const std::filesystem::path& path, const std::function<void(std::string_view)>& piece,
                        std::string& error)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return ReadResult::Missing;
        error = failure("read", path);
        return ReadResult::Failed;
    }
    std::string buffer(kPieceSize, '\0');
    for (;;) {
        ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = failure("read", path);
            ::close(fd);
            return ReadResult::Failed;
        }
        if (got == 0)
            break;
        piece(std::string_view(buffer.data(), size_t(got)));
    }
    ::close(fd);
    return ReadResult::Read;
}

std::unique_ptr<WriterLock> WriterLock::acquire(const std::filesystem::path& lockPath, std::string& error)
{
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = failure("open the lock file", lockPath);
        return nullptr;
    }
    int rc;
    while ((rc = ::flock(fd, LOCK_EX)) < 0 && errno == EINTR) {}
    if (rc < 0) {
        error = failure("lock", lockPath);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<WriterLock>(new WriterLock(reinterpret_cast<void*>(intptr_t(fd))));
}

WriterLock::~WriterLock()
{
    // Closing the descriptor lets the lock go.
    ::close(int(reinterpret_cast<intptr_t>(handle_)));
}

bool replaceDurably(const std::filesystem::path& target, std::string_view bytes, std::string& error)
{
    auto tmp = temporaryName(target, static_cast<unsigned long>(::getpid()));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = failure("create", tmp);
        return false;
    }
    bool ok = true;
    while (ok && !bytes.empty()) {
        ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        ok = put > 0;
        if (!ok)
            error = failure("write", tmp, put < 0 ? errno : ENOSPC);
        else
            bytes.remove_prefix(size_t(put));
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = failure("flush", tmp);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = failure("write", tmp);
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = failure("replace", target);
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename is durable only once the folder that holds the name is flushed.
    auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) {
        error = failure("flush the folder", folder);
        if (dir >= 0)
            ::close(dir);
        return false;
    }
    ::close(dir);
    return true;
}

#endif

} // namespace corvex::sdk::kept_file
