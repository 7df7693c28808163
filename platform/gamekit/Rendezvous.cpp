#include "platform/gamekit/Rendezvous.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/gamekit/GameKitFolders.h"
#include "platform/gamekit/JsonField.h"

namespace platform {

namespace {

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool isPlainText(const std::string& s, size_t maxLength) {
    if (s.empty() || s.size() > maxLength) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

std::mutex gDirectoryMutex;

std::string directoryPath() { return GameKitFolders::storeDirectory() + "/players.json"; }

nlohmann::json readDirectory() {
    const auto text = GameKitFolders::readSmallFile(directoryPath(), 1 << 20);
    if (!text) return nlohmann::json::object();
    auto json = nlohmann::json::parse(*text, nullptr, false);
    return json.is_object() ? json : nlohmann::json::object();
}

}  // namespace

std::string Rendezvous::lobbyPath() { return GameKitFolders::rendezvousDirectory() + "/lobby.json"; }

std::string Rendezvous::invitePath(const std::string& recipientID) {
    // Hex keeps any identifier a plain file name inside the folder.
    return GameKitFolders::rendezvousDirectory() + "/invite-" + hex(recipientID) + ".json";
}

namespace {

// An entry's folder, opened and checked once, and the entry's name in it.
struct Place {
    OwnedFd folder;
    std::string name;
};

std::optional<Place> openPlace(const std::string& path, bool create) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return std::nullopt;
    auto folder = GameKitFolders::openPrivateDirectory(path.substr(0, slash), create);
    if (!folder) return std::nullopt;
    return Place{std::move(folder), path.substr(slash + 1)};
}

std::optional<Invite> readAt(const Place& place) {
    // Checked at every read: a folder or entry another account could have planted is never used.
    const auto text = GameKitFolders::readOwnFile(place.folder.get(), place.name, Rendezvous::kMaxEntryBytes);
    if (!text) return std::nullopt;
    return Rendezvous::fromJson(*text);
}

}  // namespace

bool Rendezvous::publish(const std::string& path, const Invite& entry) {
    const auto place = openPlace(path, true);
    if (!place) return false;
    const int folder = place->folder.get();
    const std::string temp = GameKitFolders::uniqueTempName(place->name);
    if (!GameKitFolders::writeNewFile(folder, temp, toJson(entry))) return false;
    // link() fails when the name exists, so of two copies publishing at once only one wins.
    const bool ok = linkat(folder, temp.c_str(), folder, place->name.c_str(), 0) == 0;
    unlinkat(folder, temp.c_str(), 0);
    return ok;
}

std::optional<Invite> Rendezvous::read(const std::string& path) {
    const auto place = openPlace(path, false);
    return place ? readAt(*place) : std::nullopt;
}

void Rendezvous::withdraw(const std::string& path, const std::string& token) {
    const auto place = openPlace(path, false);
    if (!place) return;
    const auto entry = readAt(*place);
    if (entry && entry->token == token) unlinkat(place->folder.get(), place->name.c_str(), 0);
}

std::string Rendezvous::newToken() {
    std::random_device device;
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        const uint32_t v = device();
        for (int b = 0; b < 4; ++b) bytes += static_cast<char>((v >> (8 * b)) & 0xff);
    }
    return hex(bytes);
}

std::string Rendezvous::toJson(const Invite& entry) {
    nlohmann::json json{{"magic", kMagic},
                        {"playerID", entry.sender.playerID},
                        {"alias", entry.sender.alias},
                        {"port", entry.port},
                        {"token", entry.token}};
    return json.dump();
}

std::optional<Invite> Rendezvous::fromJson(const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto str = [&](const char* key) { return JsonStringField(json, key); };
    if (str("magic") != kMagic) return std::nullopt;
    const auto port = json.find("port");
    if (port == json.end() || !port->is_number_unsigned() || port->get<uint64_t>() == 0 ||
        port->get<uint64_t>() > 65535)
        return std::nullopt;
    Invite entry{{str("playerID"), str("alias")}, static_cast<uint16_t>(port->get<uint64_t>()), str("token")};
    if (!isPlainText(entry.sender.playerID, 256) || entry.sender.alias.size() > 256 || entry.token.size() != 32)
        return std::nullopt;
    return entry;
}

void PlayerDirectory::remember(const PlayerRecord& player) {
    if (!isPlainText(player.playerID, 256)) return;
    std::lock_guard lock(gDirectoryMutex);
    auto json = readDirectory();
    json[player.playerID] = player.alias;
    if (!GameKitFolders::ensurePrivateDirectory(GameKitFolders::storeDirectory()) ||
        !GameKitFolders::writeFileAtomically(directoryPath(), json.dump()))
        Log("Known players could not be stored");
}

std::optional<PlayerRecord> PlayerDirectory::find(const std::string& playerID) {
    std::lock_guard lock(gDirectoryMutex);
    const auto json = readDirectory();
    const auto it = json.find(playerID);
    if (it == json.end() || !it->is_string()) return std::nullopt;
    return PlayerRecord{playerID, it->get<std::string>()};
}

}  // namespace platform
