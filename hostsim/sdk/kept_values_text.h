#pragma once

// The text of the kept values file: one `name "value"` line per settings
// variable, sorted by name. Reading it takes what editors and other systems
// write; writing it gives the one form every earlier version wrote too.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "corvex/export.h"

namespace corvex::sdk {

using KeptValues = std::map<std::string, std::string>;

// Told about each line that is skipped: its number (from 1) and why.
using KeptLineWarning = std::function<void(int line, std::string_view why)>;

// Reads the file's bytes fed in pieces of any size. It keeps only the name and
// value of the line at hand, so junk costs no memory however much of it there is.
// A UTF-8 byte-order mark at the start is skipped; LF, CRLF and CR end a line.
// A line is `name value` (words as the console splits them); blank lines and
// lines starting with // are skipped. A raw control byte (other than a tab), a
// name that is not a variable name, an open quote or a word too many make the
// line malformed: it is skipped with a warning.
class CORVEX_SDK_API KeptValuesParser {
public:
    KeptValuesParser(KeptValues& out, KeptLineWarning warn);
    void feed(std::string_view bytes);
    // Ends the last line, when the text does not end with a line end.
    void finish();

private:
    enum class State { LineStart, Slash, Comment, Blanks, Word, Quoted, Escape, QuotedEscape, HexEscape, Bad };
    void endByteOrderMark();
    void take(char c);
    void endLine();
    void startWord();
    void endWord();
    bool append(char c); // false when the line became malformed
    void appendRaw(char c);
    void fail(std::string_view why);

    KeptValues& out_;
    KeptLineWarning warn_;
    State state_ = State::LineStart;
    int line_ = 1;
    size_t bomSeen_ = 0; // bytes of the byte-order mark matched so far; 3 once past the start
    bool afterCr_ = false;
    int words_ = 0; // words begun on this line
    std::string name_, value_;
    std::string hex_; // the digits of a \xHH escape read so far
    std::string why_; // why this line is malformed
};

// The kept values in the bytes of a whole file.
CORVEX_SDK_API KeptValues parseKeptValues(std::string_view bytes, const KeptLineWarning& warn = {});

// The file's text for these values: LF line ends, no byte-order mark. Values are
// quoted; a quote or backslash gets a backslash, a line break is written as \n or
// \r and any other control byte but a tab as \xHH, so every value reads back
// byte for byte.
CORVEX_SDK_API std::string formatKeptValues(const KeptValues& values);

} // namespace corvex::sdk
