#pragma once

// The text of the kept values file: lines of `name value`, in words as the
// console reads them, beside whatever else other programs and people keep there.
// The host reads a line only to take a value from it, and a save writes only the
// lines of its own values: every other byte stays as it was.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "corvex/export.h"

namespace corvex::sdk {

using KeptValues = std::map<std::string, std::string>;

// Told about each line that holds something but a value: its number (from 1) and why.
using KeptLineWarning = std::function<void(int line, std::string_view why)>;

// The values of the text; the last line of a name counts. A UTF-8 byte-order mark
// at the start is skipped; LF, CRLF and CR end a line. Blank lines and comments
// hold nothing. A line of one word, of three or more, or that the grammar cannot
// read (an open quote, a raw control byte) holds no value: it gets a warning.
CORVEX_SDK_API KeptValues parseKeptValues(std::string_view text, const KeptLineWarning& warn = {});

// Why the bytes are no text to read lines from, or empty when they are. A NUL is
// in no text; UTF-16 (a Windows editor's "Unicode") is named: a mark (FF FE or
// FE FF), or NULs all in even or all in odd places, a quarter of the bytes or more.
CORVEX_SDK_API std::string whyNotText(std::string_view text);

// A line of the writer: `name "value"` with no line end. The name is bare when it
// reads back so; the value is quoted, with its control bytes escaped.
CORVEX_SDK_API std::string formatKeptLine(const std::string& name, const std::string& value);

struct KeptValue {
    std::string name;
    std::string value;
    bool changed; // differs from what this session last read from the file or wrote there
};

// The text as a save leaves it: the line that holds each changed value (the last
// of its name) written anew with its own line end, a line appended for each value
// the text lacks, in the file's first line end (LF in a file without one), and
// every other byte as it was.
CORVEX_SDK_API std::string editKeptText(std::string_view text, const std::vector<KeptValue>& mine);

} // namespace corvex::sdk
