#pragma once
// Reading fields of JSON that came from outside (a rendezvous entry, a peer's hello).
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

// The string field `key` of `object`; a missing field or one of another kind reads as empty
// rather than throwing.
inline std::string JsonStringField(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace platform
