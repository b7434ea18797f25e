// The kept values file's text: a reader fed in pieces, and the writer's form.

#include <utility>

#include <fmt/format.h>

#include "kept_values_text.h"

namespace corvex::sdk {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// A tab is a blank: editors put them in, and earlier versions wrote them as they are.
bool isControl(char c)
{
    auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7F;
}

// A byte that stands for itself in a value: inside quotes anything but a quote, a
// backslash or a control byte; outside them not a blank either.
bool isPlain(char c, bool quoted)
{
    return c != '"' && c != '\\' && !isControl(c) && (quoted || (c != ' ' && c != '\t'));
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

KeptValuesParser::KeptValuesParser(KeptValues& out, KeptLineWarning warn) : out_(out), warn_(std::move(warn)) {}

void KeptValuesParser::feed(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (bomSeen_ < 3) {
            if (c == kByteOrderMark[bomSeen_]) {
                ++bomSeen_;
                continue;
            }
            endByteOrderMark();
        }
        // The rest of a skipped line goes at once: junk can be long.
        if (state_ == State::Bad || state_ == State::Comment) {
            size_t end = bytes.find_first_of("\r\n", i);
            if (end == std::string_view::npos)
                return;
            i = end;
            c = bytes[i];
        }
        // So do the plain bytes of a value: a value can be a megabyte long.
        if (words_ == 2 && (state_ == State::Quoted || state_ == State::Word)) {
            size_t end = i;
            while (end < bytes.size() && isPlain(bytes[end], state_ == State::Quoted))
                ++end;
            if (end > i) {
                value_.append(bytes.data() + i, end - i);
                afterCr_ = false;
                i = end - 1;
                continue;
            }
        }
        take(c);
    }
}

// Not a byte-order mark after all: the bytes of it matched so far are text.
void KeptValuesParser::endByteOrderMark()
{
    size_t matched = std::exchange(bomSeen_, 3);
    for (size_t k = 0; k < matched; ++k)
        take(kByteOrderMark[k]);
}

void KeptValuesParser::finish()
{
    if (bomSeen_ < 3)
        endByteOrderMark();
    if (state_ != State::LineStart)
        endLine();
    state_ = State::LineStart;
}

void KeptValuesParser::take(char c)
{
    if (c == '\n' && afterCr_) { // the second half of CRLF
        afterCr_ = false;
        return;
    }
    afterCr_ = c == '\r';
    if (c == '\n' || c == '\r') {
        endLine();
        ++line_;
        state_ = State::LineStart;
        words_ = 0;
        name_.clear();
        value_.clear();
        why_.clear();
        return;
    }
    switch (state_) {
    case State::LineStart:
        if (c == '/') {
            state_ = State::Slash;
            return;
        }
        state_ = State::Blanks;
        take(c);
        return;
    case State::Slash:
        if (c == '/')
            state_ = State::Comment;
        else
            fail("not a variable name");
        return;
    case State::Comment:
    case State::Bad: return;
    case State::Blanks:
        if (c == ' ' || c == '\t')
            return;
        startWord();
        if (state_ == State::Word)
            take(c);
        return;
    case State::Word:
        if (c == ' ' || c == '\t')
            endWord();
        else if (c == '"')
            state_ = State::Quoted;
        else if (c == '\\')
            state_ = State::Escape;
        else
            appendRaw(c);
        return;
    case State::Escape: // outside quotes a backslash takes the next byte as it is
        state_ = State::Word;
        appendRaw(c);
        return;
    case State::Quoted:
        if (c == '"')
            state_ = State::Word;
        else if (c == '\\')
            state_ = State::QuotedEscape;
        else
            appendRaw(c);
        return;
    case State::QuotedEscape:
        state_ = State::Quoted;
        if (c == '"' || c == '\\') {
            append(c);
        } else if (c == 'n' || c == 'r') {
            append(c == 'n' ? '\n' : '\r');
        } else if (c == 'x') {
            hex_.clear();
            state_ = State::HexEscape;
        } else if (append('\\')) { // any other backslash is itself
            take(c);
        }
        return;
    case State::HexEscape:
        if (hexDigit(c) >= 0) {
            hex_ += c;
            if (hex_.size() == 2) {
                state_ = State::Quoted;
                append(static_cast<char>(hexDigit(hex_[0]) * 16 + hexDigit(hex_[1])));
            }
            return;
        }
        // Not an escape after all: the text is itself.
        state_ = State::Quoted;
        if (append('\\') && append('x') && (hex_.empty() || append(hex_[0])))
            take(c);
        return;
    }
}

void KeptValuesParser::startWord()
{
    if (++words_ > 2)
        fail("more than a name and a value");
    else
        state_ = State::Word;
}

void KeptValuesParser::endWord()
{
    if (words_ == 1 && name_.empty())
        fail("an empty variable name");
    else
        state_ = State::Blanks;
}

bool KeptValuesParser::append(char c)
{
    if (words_ == 1) {
        if (!isNameChar(c)) {
            fail("not a variable name");
            return false;
        }
        name_ += c;
    } else {
        value_ += c;
    }
    return true;
}

// A byte as it stands in the file, where a control byte has no place.
void KeptValuesParser::appendRaw(char c)
{
    if (isControl(c))
        fail(fmt::format("control byte 0x{:02X}", static_cast<unsigned char>(c)));
    else
        append(c);
}

void KeptValuesParser::fail(std::string_view why)
{
    state_ = State::Bad;
    why_ = why;
    name_.clear();
    value_.clear();
}

void KeptValuesParser::endLine()
{
    switch (state_) {
    case State::LineStart:
    case State::Comment: return;
    case State::Slash: fail("not a variable name"); break;
    case State::Escape: // a backslash at the end of a line is itself
        state_ = State::Word;
        if (append('\\'))
            endWord();
        break;
    case State::Word: endWord(); break;
    case State::Quoted:
    case State::QuotedEscape:
    case State::HexEscape: fail("an open quote"); break;
    case State::Blanks:
    case State::Bad: break;
    }
    if (state_ != State::Bad && words_ == 1)
        fail("a name without a value");
    if (state_ == State::Bad) {
        if (warn_)
            warn_(line_, why_);
        return;
    }
    if (words_ == 2)
        out_[std::move(name_)] = std::move(value_);
}

KeptValues parseKeptValues(std::string_view bytes, const KeptLineWarning& warn)
{
    KeptValues values;
    KeptValuesParser parser(values, warn);
    parser.feed(bytes);
    parser.finish();
    return values;
}

std::string formatKeptValues(const KeptValues& values)
{
    std::string text;
    for (const auto& [name, value] : values) {
        text.reserve(text.size() + name.size() + value.size() + 4);
        text += name;
        text += " \"";
        for (size_t i = 0; i < value.size(); ++i) {
            size_t plain = i;
            while (plain < value.size() && isPlain(value[plain], true))
                ++plain;
            text.append(value, i, plain - i);
            if (plain == value.size())
                break;
            i = plain;
            char c = value[i];
            if (c == '"' || c == '\\') {
                text += '\\';
                text += c;
            } else if (c == '\n' || c == '\r') {
                text += c == '\n' ? "\\n" : "\\r";
            } else if (isControl(c)) {
                // By hand: a value of control bytes can be a megabyte long.
                auto u = static_cast<unsigned char>(c);
                text += "\\x";
                text += "0123456789ABCDEF"[u >> 4];
                text += "0123456789ABCDEF"[u & 0xF];
            }
        }
        text += "\"\n";
    }
    return text;
}

} // namespace corvex::sdk
