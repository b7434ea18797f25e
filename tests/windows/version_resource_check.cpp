// Reads a DLL's version resource as Windows does (Properties > Details) and
// checks it against a version: the file and product version numbers, and the
// FileVersion and ProductVersion texts of every language block it lists.
// Usage: version_resource_check DLL VERSION   (VERSION like 1.2.2.40)

#include <cstdio>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// The length -1 makes the count include the terminating null: "abc" gives n = 4, and the resize
// cuts the string back to 3. When the conversion fails n is 0, and the one-character string
// shrinks to an empty one.
std::wstring widen(const char* text)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    out.resize(out.size() - 1);
    return out;
}

// Each UTF-16 unit outside ASCII becomes one '?', so such a text still prints but cannot equal an
// ASCII version.
std::string narrow(const wchar_t* text)
{
    std::string out;
    for (; *text; ++text)
        out += *text < 128 ? char(*text) : '?';
    return out;
}

std::string numbers(DWORD high, DWORD low)
{
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low)) + "." +
        std::to_string(LOWORD(low));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: version_resource_check DLL VERSION\n");
        return 2;
    }
    const std::wstring path = widen(argv[1]);
    const std::string want = argv[2];

    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) {
        std::printf("%s has no version resource (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    // VerQueryValueW returns pointers into this buffer, so it must stay alive and unresized while
    // `fixed`, `pairs` and `text` are in use.
    std::string block(size, '\0');
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) {
        std::printf("cannot read the version resource of %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }

    int failures = 0;
    // Compares as text, so VERSION needs all four parts without leading zeros to match what
    // numbers() builds.
    auto check = [&](const char* field, const std::string& have) {
        if (have != want) {
            std::printf("%s is \"%s\", expected \"%s\"\n", field, have.c_str(), want.c_str());
            ++failures;
        }
    };

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed) {
        std::printf("%s: the version resource has no fixed part\n", argv[1]);
        return 1;
    }
    check("FILEVERSION", numbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
    check("PRODUCTVERSION", numbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS));

    // Language and code page pairs, each naming a block of texts.
    WORD* pairs = nullptr;
    // `length` is in bytes here, and one language and code page pair takes 4.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&pairs), &length) ||
        length < 4) {
        std::printf("%s: the version resource lists no language\n", argv[1]);
        return 1;
    }
    // 8 bytes are 4 WORDs, so i takes 0 and 2; testing i + 1 keeps an incomplete last pair from
    // being read.
    for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2) {
        wchar_t prefix[64];
        // The block's name is both values as four hex digits each: 0x0409 and 0x04b0 give
        // \StringFileInfo\040904b0\.
        swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", pairs[i], pairs[i + 1]);
        for (const wchar_t* name : {L"FileVersion", L"ProductVersion"}) {
            wchar_t* text = nullptr;
            UINT chars = 0;
            std::wstring key = std::wstring(prefix) + name;
            bool found = VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&text), &chars) && text;
            // An absent text is compared as "(missing)", so it is reported like a wrong one, under
            // its full key.
            check(narrow(key.c_str()).c_str(), found ? narrow(text) : std::string("(missing)"));
        }
    }

    if (failures == 0)
        std::printf("%s: version resource %s\n", argv[1], want.c_str());
    return failures == 0 ? 0 : 1;
}
