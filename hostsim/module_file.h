#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace corvex::sim {

// A dynamic library opened by path: dlopen here, LoadLibrary on Windows.
class ModuleFile {
public:
    static std::unique_ptr<ModuleFile> open(const std::filesystem::path& path, std::string& error);
    // True while the module at this path is mapped into the process.
    static bool isLoaded(const std::filesystem::path& path);
    ~ModuleFile();

    void* symbol(const char* name) const;

    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;

private:
    explicit ModuleFile(void* handle) : handle_(handle) {}
    void* handle_;
};

// The file name of a plugin module built for this platform.
std::string moduleFileName(const std::string& name);

} // namespace corvex::sim

namespace corvex::sim {

// The folder of the running program.
std::filesystem::path executableDir();

} // namespace corvex::sim
