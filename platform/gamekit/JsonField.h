#pragma once
// Reading JSON that came from outside (a stored file, a rendezvous entry, a peer's hello).
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

// The string field `key` of `object`; a missing field or one of another kind reads as empty
// rather than throwing.
inline std::string JsonStringField(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Takes out of the first `levels` levels of `value` what a parse left there as discarded.
inline void DropDiscardedJson(nlohmann::json& value, int levels) {
    if (levels == 0 || !value.is_structured()) return;
    for (auto it = value.begin(); it != value.end();) {
        if (it->is_discarded()) {
            it = value.erase(it);
        } else {
            DropDiscardedJson(*it, levels - 1);
            ++it;
        }
    }
}

// The JSON `text` holds (discarded when it holds none), with every list or table that lies inside
// `maxNesting` others left out. The files read so are shallow by their format, and a copy or a
// write of a value costs a call per level of it, so a value nested a hundred thousand deep would
// overflow the stack at the next save; the parse itself does not recurse.
inline nlohmann::json JsonWithinNesting(std::string_view text, int maxNesting) {
    using Event = nlohmann::json::parse_event_t;
    auto json = nlohmann::json::parse(
        text,
        [maxNesting](int depth, Event event, nlohmann::json&) {
            // `depth` counts the lists and tables around the one that starts here.
            return !((event == Event::object_start || event == Event::array_start) && depth >= maxNesting);
        },
        false);
    // A table's member whose list was left out stays behind as a discarded value, which would be
    // written back as no JSON at all.
    DropDiscardedJson(json, maxNesting);
    return json;
}

}  // namespace platform
