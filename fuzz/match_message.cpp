// A match message as the other device may send it: the length and UTF-8 rule, the split into
// control and move parts, and the records of a received history turned into this device's frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gamecenter/MatchProtocol.h"
#include "gamecenter/RemotePlayer.h"

namespace {
void require(bool condition) {
    if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)MatchProtocol::Printable(text);
    const auto length = MatchProtocol::Utf8Length(text);
    if (!length || !MatchProtocol::IsAcceptedLength(*length)) return 0;
    const auto message = MatchProtocol::Split(text);
    if (!message) return 0;
    for (const auto& control : message->controls) {
        require(MatchProtocol::IsControlString(control));
        (void)MatchProtocol::IsKnownControl(control);
        (void)MatchProtocol::posOfControlString(control.substr(0, 6), &message->controls);
    }
    const auto records = MatchProtocol::Records(message->moves);
    require(records.size() <= MatchProtocol::kMaxTextLength / 9 + 1);
    for (const auto& record : records) {
        require(MatchProtocol::IsMoveString(record));
        // Turning a record twice gives it back; turned, it is still a move string of the same kind.
        const std::string turned = MatchProtocol::TurnedRecord(record);
        require(MatchProtocol::IsMoveString(turned));
        require(MatchProtocol::TurnedRecord(turned) == record);
        require(MatchProtocol::SameRecord(record, record));
        require(MatchProtocol::IsSpecialRecord(record) == MatchProtocol::IsSpecialRecord(turned));
        require(!(RemotePlayer::TurnedSquare(record[2], record[3]) == NoPosition));
    }
    return 0;
}
