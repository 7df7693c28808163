// A text read as a history of records, the way a received history and the stored history are
// read: a record that passes every check is written back exactly and turns back into itself, the
// lenient reading of the stored history takes every such record the same way, and a history's
// parts joined by single spaces give the text back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/MoveRecord.h"
#include "fuzz/Require.h"

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string joined;
    bool first = true;
    for (const auto part : SplitHistory(text)) {
        if (!first) joined += ' ';
        first = false;
        joined += part;
        const auto lenient = MoveRecord::parse(part, MoveRecord::Check::Squares);
        const auto record = MoveRecord::parse(part);
        if (!record) continue;
        require(lenient == record);
        require(record->toString() == part);
        const auto turned = MoveRecord::parse(record->turned().toString());
        require(turned && *turned == record->turned() && turned->turned() == *record);
        require(turned->isSpecial() == record->isSpecial() && record->samePlay(*record));
    }
    require(joined == text);
    return 0;
}
