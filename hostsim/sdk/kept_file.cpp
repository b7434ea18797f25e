#include "kept_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "kept_values_text.h"

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#else
#  include <fcntl.h>
#  include <sys/file.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace corvex::sdk::kept_file {

namespace fs = std::filesystem;

namespace {

// TARGET.corvex-save-PID-N.tmp: no other process, and no other save of this one, makes it.
fs::path temporaryName(const fs::path& target, unsigned long pid)
{
    static std::atomic<unsigned> counter{0};
    auto tmp = target;
    tmp += fmt::format(".corvex-save-{}-{}.tmp", pid, counter++);
    return tmp;
}

using Text = fs::path::string_type;

// TARGET.corvex-save-PID-N.tmp, as temporaryName makes them: nothing else is a leftover.
bool isLeftover(const Text& name, const Text& target)
{
    const Text prefix = target + fs::path(".corvex-save-").native(), suffix = fs::path(".tmp").native(),
               digits = fs::path("0123456789").native();
    if (!name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    size_t end = name.size() - suffix.size(), dash = name.find_first_not_of(digits, prefix.size());
    return dash > prefix.size() && name[dash] == '-' && dash + 1 < end &&
        name.find_first_not_of(digits, dash + 1) == end;
}

// Under the lock no other writer is saving: a temporary file left beside the
// file is one a killed save left. A name it cannot remove is left; the save takes another.
void removeLeftovers(const fs::path& target)
{
    std::error_code ec;
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (isLeftover(it->path().filename().native(), target.filename().native()))
            fs::remove(it->path(), ec);
}

// The system's reason for the last failed call.
std::error_code lastError()
{
#if defined(_WIN32)
    return std::error_code(int(GetLastError()), std::system_category());
#else
    return std::error_code(errno, std::generic_category());
#endif
}

std::string failure(const char* what, const fs::path& path, std::error_code code = lastError())
{
    return fmt::format("cannot {} {}: {}", what, path.string(), code.message());
}

// From the creation of a new file to its rename or removal; endProcessAtOnce takes it too.
std::mutex replacing;

#if defined(_WIN32)

} // namespace

bool File::close() { return !isOpen() || CloseHandle(std::exchange(handle_, kNone)); }

#else

// Every call that a signal can cut short goes through here.
template <class Call> auto retried(Call call)
{
    decltype(call()) result;
    while ((result = call()) < 0 && errno == EINTR) {}
    return result;
}

bool inMyGroups(gid_t gid)
{
    std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(size_t(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
    return gid == ::getegid() || std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// How a user other than this one, root or a member of its groups could change
// the entry; empty when none could. Others may add entries to a sticky folder
// but not touch this user's or root's, as the kernel keeps it: that will do on
// the way, not for the file's own folder, where the lock and temporary files go.
std::string strangerMayChange(const struct stat& st, bool stickyWillDo)
{
    if (st.st_uid != ::geteuid() && st.st_uid != 0 && !inMyGroups(st.st_gid))
        return fmt::format("it belongs to user {}", st.st_uid);
    if (!(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) || (stickyWillDo && (st.st_mode & S_ISVTX)))
        return "";
    if (st.st_mode & S_IWOTH)
        return "every user may write to it";
    if ((st.st_mode & S_IWGRP) && !inMyGroups(st.st_gid))
        return fmt::format("group {} may write to it", st.st_gid);
    return "";
}

// Walks the way to `path` from the root, following its links, and sets `target`
// to where they lead. False, with `error`, when a folder, a link or the file on
// the way could be changed by another user: any of them could send a save of
// this user's (or root's) through a link to a file of theirs, or block it.
bool trustedWay(const fs::path& path, fs::path& target, std::string& error)
{
    std::vector<fs::path> names; // still to walk, the next one last
    auto walkAlso = [&](const fs::path& way) {
        names.insert(names.end(), std::make_reverse_iterator(way.end()), std::make_reverse_iterator(way.begin()));
    };
    auto refuse = [&](const fs::path& entry, const std::string& why) {
        error = fmt::format("cannot use {}: another user may change {}: {}", path.string(), entry.string(), why);
        return false;
    };
    std::error_code ec;
    walkAlso(fs::absolute(path, ec));
    fs::path at;           // the way walked, links followed
    struct stat folder {}; // what is at `at`
    for (int links = 0; !names.empty();) {
        const fs::path name = names.back();
        names.pop_back();
        if (name == "..")
            ::lstat((at = at.parent_path()).c_str(), &folder);
        if (name.empty() || name == "." || name == "..")
            continue;
        target = at / name;
        struct stat st {};
        const bool there = ::lstat(target.c_str(), &st) == 0;
        if (!there && errno != ENOENT) {
            error = failure("read", path, lastError());
            return false;
        }
        if (std::string why = there ? strangerMayChange(st, !names.empty()) : ""; !why.empty())
            return refuse(target, why);
        if (there && S_ISLNK(st.st_mode)) {
            char to[4096];
            ssize_t n = ::readlink(target.c_str(), to, sizeof to);
            if (n < 0 || ++links > 40) {
                error = failure("read", path, std::error_code(n < 0 ? errno : ELOOP, std::generic_category()));
                return false;
            }
            walkAlso(fs::path(std::string(to, size_t(n))));
        } else if (!there || names.empty()) {
            // The file, or a folder not there yet that a save makes in the folders found here.
            const bool file = names.empty();
            for (; !names.empty(); names.pop_back())
                target /= names.back();
            std::string why = file ? strangerMayChange(folder, false) : "";
            return why.empty() || refuse(at, why);
        } else {
            at = target;
            folder = st;
        }
    }
    return refuse(path, "it leads nowhere");
}

} // namespace

bool File::close() { return !isOpen() || ::close(std::exchange(handle_, kNone)) == 0; }

#endif

File Place::lockWriters(const std::function<void()>& waiting, std::string& error)
{
    auto lockPath = fs::path(target_) += ".lock";
#if defined(_WIN32)
    File f(CreateFileW(lockPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
#else
    // Never blocked on a FIFO, never through a link.
    File f(retried(
        [&] { return ::open(lockPath.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666); }));
    // A lock file of ours is for those who may write the file, whatever the umask:
    // read and write where it has a write bit, nothing elsewhere (flock takes any
    // descriptor, so a reader must not open it). A file not yet made is made as it.
    struct stat file {};
    struct stat lock {};
    if (f.isOpen() && ::fstat(f.get(), &lock) == 0 && lock.st_uid == ::geteuid()) {
        file = ::stat(target_.c_str(), &file) == 0 ? file : lock;
        (void)!::fchown(f.get(), uid_t(-1), file.st_gid);
        (void)!::fchmod(f.get(), (file.st_mode & 0222) | ((file.st_mode & 0222) << 1));
    }
#endif
    if (!f.isOpen()) {
        error = failure("open the lock file", lockPath);
        return File();
    }
    // Closing it lets the lock go.
    const auto start = std::chrono::steady_clock::now();
    for (bool told = false;; std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
#if defined(_WIN32)
        OVERLAPPED at = {};
        if (LockFileEx(f.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at))
            return f;
        if (GetLastError() != ERROR_LOCK_VIOLATION) {
#else
        if (retried([&] { return ::flock(f.get(), LOCK_EX | LOCK_NB); }) == 0)
            return f;
        if (errno != EWOULDBLOCK) {
#endif
            error = failure("lock", lockPath);
            return File();
        }
        auto waited = std::chrono::steady_clock::now() - start;
        if (!told && waited >= std::min<std::chrono::milliseconds>(std::chrono::seconds(1), lockWait_ / 2)) {
            told = true;
            waiting();
        }
        if (waited >= lockWait_) {
            error = fmt::format("cannot lock {}: another process has held it for {}", lockPath.string(),
                                secondsText(lockWait_));
            return File();
        }
    }
}

// On Windows the replaced file's mode and owner are not carried over: a new file
// takes its folder's permissions, as every program's save does there.
Replaced Place::replace(std::string_view bytes, std::string& error)
{
    removeLeftovers(target_);
    fs::path tmp;
    File f;
#if !defined(_WIN32)
    struct stat old {};
    bool existed = ::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
#endif
    // Held from the new file's creation to its rename, or its removal.
    std::unique_lock inPlace(replacing);
    for (int tries = 0; !f.isOpen(); ++tries) {
#if defined(_WIN32)
        tmp = temporaryName(target_, GetCurrentProcessId());
        f = File(CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!f.isOpen() && (GetLastError() != ERROR_FILE_EXISTS || tries == 1000)) {
#else
        tmp = temporaryName(target_, static_cast<unsigned long>(::getpid()));
        // Private until it has the old file's mode; a new file gets 0666 less the umask.
        f = File(retried(
            [&] { return ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existed ? 0600 : 0666); }));
        if (!f.isOpen() && (errno != EEXIST || tries == 1000)) {
#endif
            error = failure("create", tmp);
            return Replaced::No;
        }
    }
    // Any failed step removes the new file; the old one stays as it was.
    auto fail = [&](const char* what, const fs::path& which, std::error_code code) {
        error = failure(what, which, code);
        f.close();
        fs::remove(tmp, code);
        return Replaced::No;
    };
#if defined(_WIN32)
    for (DWORD put = 0; !bytes.empty(); bytes.remove_prefix(put))
        if (!WriteFile(f.get(), bytes.data(), DWORD(std::min<size_t>(bytes.size(), 1u << 30)), &put, nullptr) ||
            put == 0)
            return fail("write", tmp, lastError());
    if (!FlushFileBuffers(f.get()))
        return fail("flush", tmp, lastError());
    f.close();
    // The write-through flag has the rename itself reach the disk before it returns.
    if (!MoveFileExW(tmp.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail("replace", target_, lastError());
    return Replaced::Durably;
#else
    // The owner where this process may give it (root may), or at least the group.
    if (existed && ::fchown(f.get(), old.st_uid, old.st_gid) != 0)
        (void)!::fchown(f.get(), uid_t(-1), old.st_gid);
    if (existed && ::fchmod(f.get(), old.st_mode & 07777) != 0)
        return fail("set the mode of", tmp, lastError());
    for (ssize_t put = 0; !bytes.empty(); bytes.remove_prefix(size_t(put)))
        if ((put = retried([&] { return ::write(f.get(), bytes.data(), bytes.size()); })) <= 0)
            return fail("write", tmp, std::error_code(put < 0 ? errno : ENOSPC, std::generic_category()));
    if (retried([&] { return ::fsync(f.get()); }) != 0)
        return fail("flush", tmp, lastError());
    if (!f.close())
        return fail("write", tmp, lastError());
    if (::rename(tmp.c_str(), target_.c_str()) != 0)
        return fail("replace", target_, lastError());
    inPlace.unlock();
    // The rename is durable only once the folder that holds the name is flushed.
    auto folder = target_.parent_path();
    File dir(retried([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (!dir.isOpen() || retried([&] { return ::fsync(dir.get()); }) != 0) {
        error = failure("flush the folder", folder);
        return Replaced::NotFlushed;
    }
    return Replaced::Durably;
#endif
}

ReadResult Place::read(std::string& text, std::string& error)
{
    text.clear();
    error.clear();
    std::error_code ec;
#if defined(_WIN32)
    // Who may change the way is the system's permissions' business here; the links are followed.
    target_ = fs::weakly_canonical(path_, ec);
    if (ec)
        target_ = path_;
#else
    if (!trustedWay(path_, target_, error))
        return ReadResult::Failed;
#endif
    // Never opened unless a regular file: a FIFO would wait for a writer that never comes.
    auto type = fs::status(target_, ec).type();
    if (type == fs::file_type::not_found)
        return ReadResult::Missing;
    if (type != fs::file_type::regular) {
        error = type == fs::file_type::directory
            ? failure("read", path_, std::make_error_code(std::errc::is_a_directory))
            : ec ? failure("read", path_, ec)
                 : fmt::format("cannot read {}: not a regular file", path_.string());
        return ReadResult::Failed;
    }
    errno = 0;
    std::ifstream in(target_, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
    if (!in.is_open() || in.bad())
        error = failure("read", path_, std::error_code(errno, std::generic_category()));
    else if (std::string why = whyNotText(text); !why.empty())
        error = fmt::format("cannot read {}: {}", path_.string(), why); // a save would mangle it
    return error.empty() ? ReadResult::Read : ReadResult::Failed;
}

std::string secondsText(std::chrono::milliseconds wait) { return fmt::format("{:g} s", double(wait.count()) / 1000); }

void endProcessAtOnce(int code)
{
    replacing.lock();
#if defined(_WIN32)
    TerminateProcess(GetCurrentProcess(), UINT(code));
#endif
    std::_Exit(code);
}

} // namespace corvex::sdk::kept_file
