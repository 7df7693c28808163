// A match message as the other device may send it: the length and UTF-8 rule, the split into
// control and move parts, and the records of a received history turned into this device's frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/MoveRecord.h"
#include "fuzz/Require.h"
#include "gamecenter/MatchProtocol.h"

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)MatchProtocol::Printable(text);
    // However long the text, a log line shows a short piece of it and its length.
    require(MatchProtocol::Excerpt(text).size() <= MatchProtocol::kExcerptBytes + 32);
    const auto length = MatchProtocol::Utf8Length(text);
    if (!length || !MatchProtocol::IsAcceptedLength(*length)) return 0;
    const auto message = MatchProtocol::Split(text);
    if (!message) return 0;
    for (const auto& control : message->controls) {
        require(MatchProtocol::IsControlString(control));
        (void)MatchProtocol::IsKnownControl(control);
        (void)MatchProtocol::posOfControlString(control.substr(0, 6), &message->controls);
    }
    const auto records = SplitHistory(message->moves);
    require(records.size() <= MatchProtocol::TokenCount(MatchProtocol::kMaxTextLength));
    for (const auto part : records) {
        const auto record = MoveRecord::parse(part);
        require(record.has_value());
        // Turning a record twice gives it back; turned, it is still a move string of the same kind.
        const std::string turned = record->turned().toString();
        const auto back = MoveRecord::parse(turned);
        require(back.has_value());
        require(back->turned().toString() == part);
        require(record->samePlay(*record));
        require(record->isSpecial() == back->isSpecial());
        require(ParseSquare(part[2], part[3]).has_value());
    }
    return 0;
}
