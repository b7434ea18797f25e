/*
 * Puts the platform's dynamic loader behind one interface, with one set of definitions for Windows
 * and another built on dlopen. A ModuleFile is made only from a handle that opened, so its
 * destructor releases it without a check. Pointers got from symbol() must not be used after that.
 */
#include "module_file.h"

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace corvex::sim {

#if defined(_WIN32)

std::unique_ptr<ModuleFile> ModuleFile::open(const std::filesystem::path& path, std::string& error)
{
    HMODULE h = LoadLibraryW(path.wstring().c_str());
    if (!h) {
        error = "cannot open module (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    return std::unique_ptr<ModuleFile>(new ModuleFile(h));
}

bool ModuleFile::isLoaded(const std::filesystem::path& path)
{
    // This query takes no reference on the module, so there is nothing to release, unlike in the
    // dlopen branch.
    return GetModuleHandleW(path.filename().wstring().c_str()) != nullptr;
}

ModuleFile::~ModuleFile() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* ModuleFile::symbol(const char* name) const
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::string moduleFileName(const std::string& name) { return name + ".dll"; }

std::filesystem::path executableDir()
{
    wchar_t buf[4096];
    // A null module stands for the running program itself.
    DWORD n = GetModuleFileNameW(nullptr, buf, 4096);
    return std::filesystem::path(std::wstring(buf, n)).parent_path();
}

#else

std::unique_ptr<ModuleFile> ModuleFile::open(const std::filesystem::path& path, std::string& error)
{
    // RTLD_NOW resolves symbols at once, so a missing function fails here and not at its first
    // call; RTLD_LOCAL keeps the module's symbols from serving modules loaded later.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        // dlerror may return null, which a std::string cannot be assigned from.
        const char* e = dlerror();
        error = e ? e : "cannot open module";
        return nullptr;
    }
    return std::unique_ptr<ModuleFile>(new ModuleFile(h));
}

bool ModuleFile::isLoaded(const std::filesystem::path& path)
{
    // RTLD_NOLOAD maps nothing new, but on a module already mapped it adds a reference. The
    // dlclose below gives it back; without it the module would stay mapped after its owner closed
    // it.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return false;
    dlclose(h);
    return true;
}

ModuleFile::~ModuleFile() { dlclose(handle_); }

void* ModuleFile::symbol(const char* name) const { return dlsym(handle_, name); }

std::string moduleFileName(const std::string& name) { return name + ".so"; }

std::filesystem::path executableDir()
{
    std::error_code ec;
    // The link leads to the program's real file; if it cannot be resolved, the current folder is
    // used.
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

#endif

} // namespace corvex::sim
