#include "services/Design.h"

#include <mutex>
#include <vector>

#include "services/Settings.h"

namespace {

const char* const kImageKeys[] = {
    "DesignDemoImage", "WhiteChecker", "WhiteCheckerQueen", "BlackChecker", "BlackCheckerQueen", "wKnight",
    "wKing",           "wQueen",       "wBishop",           "wRook",        "wPawn",             "bKnight",
    "bKing",           "bQueen",       "bBishop",           "bRook",        "bPawn",
};

Design::Skin makeSkin(const std::string& name, const std::string& prefix) {
    Design::Skin skin;
    skin["SkinName"] = name;
    for (const char* key : kImageKeys) skin[key] = prefix + key;
    return skin;
}

// Built once on first use and only read afterwards; call_once keeps the first use safe from
// any thread.
const std::vector<Design::Skin>& skins() {
    static std::once_flag once;
    static std::vector<Design::Skin> table;
    std::call_once(once, [] {
        table.reserve(8);
        table.push_back(makeSkin("Classic", ""));
        table.push_back(makeSkin("Christmas", "skin1_"));
        table.push_back(makeSkin("Flat", "skin2_"));
    });
    return table;
}

}  // namespace

// An index out of range is a caller's error; it gets the classic skin rather than a crash.
const Design::Skin& Design::design(int64_t index) {
    const auto& table = skins();
    auto i = static_cast<uint64_t>(index);
    return i < table.size() ? table[i] : table[0];
}

int64_t Design::designCount() { return static_cast<int64_t>(skins().size()); }

const Design::Skin& Design::design() {
    auto index = static_cast<uint64_t>(Settings::getDesignMode());
    const auto& table = skins();
    return index < table.size() ? table[index] : table[0];
}

std::optional<std::string> Design::designObject(const std::string& key) {
    const Skin& skin = design();
    auto it = skin.find(key);
    if (it == skin.end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<platform::Image> Design::designImage(const std::string& key) {
    return Settings::imageNamed(designObject(key).value_or(key));
}
