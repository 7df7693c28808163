/*
 * Checks and takes apart a match message's text before anything acts on it. Utf8Length counts
 * characters and refuses bytes that are not well-formed UTF-8. IsAcceptedLength requires whole
 * tokens with one separator between each. Split keeps the leading "X" tokens as controls and
 * passes the rest to IsHistoryString, which reads each part with MoveRecord. Printable and Excerpt
 * shape received text for log lines.
 */
#include "gamecenter/MatchProtocol.h"

#include <cstdint>

#include "core/MoveRecord.h"

namespace {

bool isPrintable(char c) { return c >= 0x20 && c < 0x7f; }

}  // namespace

std::optional<size_t> MatchProtocol::Utf8Length(const std::string& bytes) {
    size_t count = 0;
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t extra;
        uint32_t code;
        if (c < 0x80) extra = 0, code = c;
        else if ((c & 0xe0) == 0xc0) extra = 1, code = c & 0x1f;
        else if ((c & 0xf0) == 0xe0) extra = 2, code = c & 0x0f;
        else if ((c & 0xf8) == 0xf0) extra = 3, code = c & 0x07;
        else return std::nullopt;
        // The lead byte needs extra bytes after it: with 2 bytes and a two-byte lead at i = 1, 1 +
        // 1 >= 2 refuses the cut-off sequence.
        if (i + extra >= bytes.size()) return std::nullopt;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xc0) != 0x80) return std::nullopt;
            code = (code << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // For example 0xc0 0x80 decodes to 0, below kMin[1] = 0x80, so this overlong form is
        // refused.
        if (code < kMin[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return std::nullopt;
        i += extra + 1;
        ++count;
    }
    return count;
}

bool MatchProtocol::IsAcceptedLength(size_t characters) {
    // With 8-character tokens, two tokens and a space make 17 characters and 18 % 9 == 0, while 16
    // characters fail.
    return characters == 0 || (characters + 1) % (kTokenLength + 1) == 0;
}

bool MatchProtocol::IsControlString(const std::string& t) {
    if (t.size() != kTokenLength || t[0] != 'X' || t[1] != '[' || t[7] != ']') return false;
    for (char c : t)
        if (!isPrintable(c) || c == ' ') return false;
    return true;
}

bool MatchProtocol::IsKnownControl(const std::string& token) {
    for (const char* control : MatchControl::kAll)
        if (token == control) return true;
    return false;
}

bool MatchProtocol::IsHistoryString(const std::string& text) {
    for (const auto part : SplitHistory(text))
        if (!MoveRecord::parse(part)) return false;
    return true;
}

std::optional<MatchMessage> MatchProtocol::Split(const std::string& text) {
    if (!IsAcceptedLength(text.size()) || text.size() > kMaxTextLength) return std::nullopt;
    MatchMessage message;
    size_t at = 0;
    for (; at < text.size(); at += kTokenLength + 1) {
        // Each later token must follow exactly one space; the length check alone does not place
        // the spaces.
        if (at > 0 && text[at - 1] != ' ') return std::nullopt;
        const std::string token = text.substr(at, kTokenLength);
        // The first token not starting with 'X' ends the controls; it and every token after it
        // form the move part.
        if (token[0] != 'X') break;
        if (!IsControlString(token)) return std::nullopt;
        message.controls.push_back(token);
    }
    if (at < text.size()) {
        message.moves = text.substr(at);
        if (!IsHistoryString(message.moves)) return std::nullopt;
    }
    return message;
}

int MatchProtocol::posOfControlString(const std::string& prefix, const std::vector<std::string>* strings) {
    if (!strings) return -1;
    for (size_t i = 0; i < strings->size(); ++i)
        if ((*strings)[i].compare(0, prefix.size(), prefix) == 0 && (*strings)[i].size() >= prefix.size())
            return static_cast<int>(i);
    return -1;
}

std::string MatchProtocol::Printable(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (!isPrintable(c)) c = '?';
    return out;
}

std::string MatchProtocol::Excerpt(const std::string& text) {
    // With kExcerptBytes at 44, a 100-byte text shows 44 bytes, "...", then "(100 bytes)"; the
    // empty text gives only "(0 bytes)".
    std::string out = Printable(text.substr(0, kExcerptBytes));
    if (text.size() > kExcerptBytes) out += "...";
    if (!out.empty()) out += ' ';
    return out + "(" + std::to_string(text.size()) + " bytes)";
}
