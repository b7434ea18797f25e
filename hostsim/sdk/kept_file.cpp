#include "kept_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#else
#  include <dirent.h>
#  include <fcntl.h>
#  include <sys/file.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace corvex::sdk::kept_file {

namespace fs = std::filesystem;

namespace {

// The file a chain of links leads to; the path itself when it is no link.
fs::path followLinks(fs::path path)
{
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(path, ec); ++hops) {
        fs::path to = fs::read_symlink(path, ec);
        if (ec)
            break;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    return path;
}

// TARGET.PID-N.tmp: no other process, and no other save of this one, makes it.
fs::path temporaryName(const fs::path& target, unsigned long pid)
{
    static std::atomic<unsigned> counter{0};
    auto tmp = target;
    tmp += fmt::format(".{}-{}.tmp", pid, counter++);
    return tmp;
}

using Text = fs::path::string_type;

// TARGET.PID-N.tmp, as temporaryName makes them: nothing else is a leftover.
bool isLeftover(const Text& name, const Text& target)
{
    const Text suffix = fs::path(".tmp").native(), digits = fs::path("0123456789").native();
    if (!name.starts_with(target + Text(1, '.')) || !name.ends_with(suffix))
        return false;
    size_t end = name.size() - suffix.size(), dash = name.find_first_not_of(digits, target.size() + 1);
    return dash > target.size() + 1 && name[dash] == '-' && dash + 1 < end &&
        name.find_first_not_of(digits, dash + 1) == end;
}

// From the creation of a new file to its rename or removal; endProcessAtOnce takes it too.
std::mutex replacing;

} // namespace

Place::Place(fs::path path) : path_(std::move(path)), target_(followLinks(path_)) {}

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

std::string failure(const char* what, const fs::path& path, DWORD code = GetLastError())
{
    return fmt::format("cannot {} {}: {}", what, path.string(), reason(code));
}

} // namespace

bool File::close() { return !isOpen() || CloseHandle(std::exchange(handle_, kNone)); }

ReadResult Place::read(std::string& text, std::string& error)
{
    text.clear();
    // Shared for deleting too: another writer may rename over the file while it is read.
    File f(CreateFileW(target_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!f.isOpen()) {
        DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return ReadResult::Missing;
        error = failure("read", path_, code);
        return ReadResult::Failed;
    }
    if (GetFileType(f.get()) != FILE_TYPE_DISK) {
        error = fmt::format("cannot read {}: not a regular file", path_.string());
        return ReadResult::Failed;
    }
    char buffer[64 * 1024];
    for (DWORD got = 0;; text.append(buffer, got)) {
        if (!ReadFile(f.get(), buffer, sizeof buffer, &got, nullptr)) {
            error = failure("read", path_);
            return ReadResult::Failed;
        }
        if (got == 0)
            return ReadResult::Read;
    }
}

File Place::lockWriters(const std::function<void()>& waiting, std::string& error)
{
    auto lockPath = fs::path(target_) += ".lock";
    // To read is enough for LockFileEx.
    File f(CreateFileW(lockPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f.isOpen()) {
        error = failure("open the lock file", lockPath);
        return File();
    }
    // Closing the handle lets the lock go.
    for (int waited = 0;; waited += 10) {
        OVERLAPPED at = {};
        if (LockFileEx(f.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at))
            return f;
        if (GetLastError() != ERROR_LOCK_VIOLATION) {
            error = failure("lock", lockPath);
            return File();
        }
        if (waited == 1000)
            waiting();
        Sleep(10);
    }
}

// The replaced file's mode and owner are not carried over here: a new file takes
// its folder's permissions, as every program's save does on Windows.
Replaced Place::replace(std::string_view bytes, std::string& error)
{
    std::error_code ec;
    auto folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (isLeftover(it->path().filename().native(), target_.filename().native())) {
            std::error_code ignored; // a name it cannot remove is left; the save takes another
            fs::remove(it->path(), ignored);
        }
    fs::path tmp;
    File f;
    // Held from the new file's first byte to its rename, or its removal.
    std::lock_guard inPlace(replacing);
    for (int tries = 0; !f.isOpen(); ++tries) {
        tmp = temporaryName(target_, GetCurrentProcessId());
        f = File(CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!f.isOpen() && (GetLastError() != ERROR_FILE_EXISTS || tries == 1000)) {
            error = failure("create", tmp);
            return Replaced::No;
        }
    }
    bool ok = true;
    {
        while (ok && !bytes.empty()) {
            DWORD put = 0;
            ok = WriteFile(f.get(), bytes.data(), DWORD(std::min<size_t>(bytes.size(), 1u << 30)), &put, nullptr) &&
                put > 0;
            if (!ok)
                error = failure("write", tmp);
            bytes.remove_prefix(put);
        }
        if (ok && !FlushFileBuffers(f.get())) {
            ok = false;
            error = failure("flush", tmp);
        }
        f.close();
        // The write-through flag has the rename itself reach the disk before it returns.
        if (ok && !MoveFileExW(tmp.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            ok = false;
            error = failure("replace", target_);
        }
    }
    if (!ok)
        DeleteFileW(tmp.c_str());
    return ok ? Replaced::Durably : Replaced::No;
}

#else

namespace {

std::string failure(const char* what, const fs::path& path, int code = errno)
{
    return fmt::format("cannot {} {}: {}", what, path.string(), std::generic_category().message(code));
}

// Every call that a signal can cut short goes through here.
template <class Call> auto retried(Call call)
{
    decltype(call()) result;
    while ((result = call()) < 0 && errno == EINTR) {}
    return result;
}

} // namespace

bool File::close() { return !isOpen() || ::close(std::exchange(handle_, kNone)) == 0; }

int Place::openBeside(const fs::path& name, int flags, int mode)
{
    if (!folder_.isOpen()) {
        auto folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
        folder_ = File(retried([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
        if (!folder_.isOpen())
            return -1;
    }
    return retried([&] { return ::openat(folder_.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode); });
}

ReadResult Place::read(std::string& text, std::string& error)
{
    text.clear();
    // Without blocking: a FIFO would wait for a writer that never comes.
    File f(openBeside(target_.filename(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!f.isOpen() && errno == ENOENT)
        return ReadResult::Missing;
    if (!f.isOpen() || ::fstat(f.get(), &st) != 0) {
        error = failure("read", path_);
        return ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? failure("read", path_, EISDIR)
                                    : fmt::format("cannot read {}: not a regular file", path_.string());
        return ReadResult::Failed;
    }
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = retried([&] { return ::read(f.get(), buffer, sizeof buffer); });
        if (got < 0) {
            error = failure("read", path_);
            return ReadResult::Failed;
        }
        if (got == 0)
            return ReadResult::Read;
        text.append(buffer, size_t(got));
    }
}

File Place::lockWriters(const std::function<void()>& waiting, std::string& error)
{
    auto lockPath = fs::path(target_) += ".lock";
    // To read is enough for flock. Never blocked on a FIFO.
    File f(openBeside(lockPath.filename(), O_RDONLY | O_CREAT | O_NONBLOCK, 0666));
    if (!f.isOpen()) {
        error = failure("open the lock file", lockPath);
        return File();
    }
    // A lock file of ours takes the file's permissions, which the umask must not
    // narrow, and a read bit beside each write bit: whoever may write the file can lock.
    struct stat file {};
    struct stat lock {};
    if (::fstatat(folder_.get(), target_.filename().c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0 &&
        ::fstat(f.get(), &lock) == 0 && lock.st_uid == ::geteuid()) {
        (void)!::fchown(f.get(), uid_t(-1), file.st_gid);
        (void)!::fchmod(f.get(), (file.st_mode & 0666) | ((file.st_mode & 0222) << 1));
    }
    // Closing the descriptor lets the lock go.
    for (int waited = 0; retried([&] { return ::flock(f.get(), LOCK_EX | LOCK_NB); }) != 0; waited += 10) {
        if (errno != EWOULDBLOCK) {
            error = failure("lock", lockPath);
            return File();
        }
        if (waited == 1000)
            waiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return f;
}

Replaced Place::replace(std::string_view bytes, std::string& error)
{
    const int dir = folder_.get();
    const auto name = target_.filename();
    // Under the lock no other writer is saving: a temporary file left beside the
    // file is one a killed save left.
    if (DIR* list = ::fdopendir(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))) {
        for (dirent* entry; (entry = ::readdir(list));)
            if (isLeftover(entry->d_name, name.native()))
                ::unlinkat(dir, entry->d_name, 0); // a name it cannot remove is left; the save takes another
        ::closedir(list);
    }
    struct stat old {};
    bool existed = ::fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    fs::path tmp;
    File f;
    // Held from the new file's first byte to its rename, or its removal.
    std::unique_lock inPlace(replacing);
    for (int tries = 0; !f.isOpen(); ++tries) {
        tmp = temporaryName(target_, static_cast<unsigned long>(::getpid()));
        // Private until it has the old file's mode; a new file gets 0666 less the umask.
        f = File(openBeside(tmp.filename(), O_WRONLY | O_CREAT | O_EXCL, existed ? 0600 : 0666));
        if (!f.isOpen() && (errno != EEXIST || tries == 1000)) {
            error = failure("create", tmp);
            return Replaced::No;
        }
    }
    bool ok = true;
    if (existed) {
        // The owner where this process may give it (root may), or at least the group.
        if (::fchown(f.get(), old.st_uid, old.st_gid) != 0)
            (void)!::fchown(f.get(), uid_t(-1), old.st_gid);
        if (::fchmod(f.get(), old.st_mode & 07777) != 0) {
            ok = false;
            error = failure("set the mode of", tmp);
        }
    }
    {
        while (ok && !bytes.empty()) {
            ssize_t put = retried([&] { return ::write(f.get(), bytes.data(), bytes.size()); });
            ok = put > 0;
            if (!ok)
                error = failure("write", tmp, put < 0 ? errno : ENOSPC);
            else
                bytes.remove_prefix(size_t(put));
        }
        if (ok && retried([&] { return ::fsync(f.get()); }) != 0) {
            ok = false;
            error = failure("flush", tmp);
        }
        if (!f.close() && ok) {
            ok = false;
            error = failure("write", tmp);
        }
        if (ok && ::renameat(dir, tmp.filename().c_str(), dir, name.c_str()) != 0) {
            ok = false;
            error = failure("replace", target_);
        }
    }
    if (!ok) {
        ::unlinkat(dir, tmp.filename().c_str(), 0);
        return Replaced::No;
    }
    inPlace.unlock();
    // The rename is durable only once the folder that holds the name is flushed.
    if (retried([&] { return ::fsync(dir); }) != 0) {
        error = failure("flush the folder", target_.parent_path().empty() ? fs::path(".") : target_.parent_path());
        return Replaced::NotFlushed;
    }
    return Replaced::Durably;
}

#endif

void endProcessAtOnce(int code)
{
    replacing.lock();
#if defined(_WIN32)
    TerminateProcess(GetCurrentProcess(), UINT(code));
#endif
    std::_Exit(code);
}

} // namespace corvex::sdk::kept_file
