#include "platform/gamekit/Rendezvous.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/gamekit/GameKitFolders.h"
#include "platform/gamekit/JsonField.h"
#include "platform/gamekit/MatchWire.h"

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

constexpr const char* kDirectoryFile = "players.json";
// Aliases by identifier: nothing lies inside a second table or list.
constexpr int kDirectoryNesting = 1;

// The players kept in the open store `folder` (none when there is no folder).
nlohmann::json readDirectory(const OwnedFd& folder) {
    const auto file = folder ? GameKitFolders::readOwnFile(folder.get(), kDirectoryFile, 1 << 20) : std::nullopt;
    if (!file || !file->text) return nlohmann::json::object();
    return PlayerDirectory::parse(*file->text);
}

}  // namespace

std::string Rendezvous::lobbyPath(size_t place) {
    const std::string name = place == 0 ? "lobby" : "lobby-" + std::to_string(place);
    return GameKitFolders::rendezvousDirectory() + "/" + name + ".json";
}

std::string Rendezvous::invitePath(const std::string& recipientID) {
    // Hex keeps any identifier a plain file name inside the folder.
    return GameKitFolders::rendezvousDirectory() + "/invite-" + hex(recipientID) + ".json";
}

namespace {

// An entry's folder, opened and checked once, the entry's name in it and its whole path (for lines).
struct Place {
    OwnedFd folder;
    std::string name;
    std::string path;
};

std::optional<Place> openPlace(const std::string& path, bool create) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return std::nullopt;
    auto folder = GameKitFolders::openPrivateDirectory(path.substr(0, slash), create);
    if (!folder) return std::nullopt;
    return Place{std::move(folder), path.substr(slash + 1), path};
}

// The entry at the place and the file it was read from (nothing when missing or not trusted).
struct Found {
    std::optional<Invite> entry;
    std::optional<GameKitFolders::OwnFile> file;
};

// Takes the entry at the place out of the way when it is one of this user's own that no copy makes:
// no regular file (a link, a pipe, a folder), or a file other users may write, whose text could be
// anyone's. Left there it would keep every entry from its place for good. Only the entry looked at
// goes (GameKitFolders::moveAside checks it). A link is removed itself, never what it names; a
// folder is removed only when empty, else kept aside under one name beside the entry (the line says
// where), since what it holds is not ours to destroy. Only one is kept: a folder that comes while
// one is kept stays where it is, untold, so one that keeps coming back leaves no trail of folders
// and no line at every look. True when the entry is one of these, and so nothing to read.
bool clearOddEntry(const Place& place) {
    const int folder = place.folder.get();
    struct stat st {};
    if (fstatat(folder, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != getuid() ||
        (S_ISREG(st.st_mode) && (st.st_mode & 022) == 0))
        return false;
    const bool link = S_ISLNK(st.st_mode), directory = S_ISDIR(st.st_mode), regular = S_ISREG(st.st_mode);
    const std::string what = "Rendezvous entry " + place.path +
                             (link        ? " is a link"
                              : directory ? " is a folder"
                              : regular   ? " may be written by other users"
                                          : " is not a regular file");
    const std::string kept = place.name + ".aside";
    if (directory && faccessat(folder, kept.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
        // Whatever folder has the name now, only an empty one goes.
        if (unlinkat(folder, place.name.c_str(), AT_REMOVEDIR) == 0) Log(what + "; removed");
        return true;
    }
    const auto aside = GameKitFolders::moveAside(folder, place.name, st.st_dev, st.st_ino);
    if (!aside) return false;
    if (unlinkat(folder, aside->c_str(), directory ? AT_REMOVEDIR : 0) == 0) {
        Log(what + (link ? "; the link removed" : "; removed"));
    } else if (renameat2(folder, aside->c_str(), folder, kept.c_str(), RENAME_NOREPLACE) == 0) {
        const std::string folderPath = place.path.substr(0, place.path.size() - place.name.size());
        Log(what + "; moved aside as " + folderPath + kept);
    } else {
        // Another was kept meanwhile: this one goes back, unless a newer entry has taken its place.
        renameat2(folder, aside->c_str(), folder, place.name.c_str(), RENAME_NOREPLACE);
    }
    return true;
}

Found readAt(const Place& place) {
    Found found;
    if (clearOddEntry(place)) return found;
    const int folder = place.folder.get();
    const std::string& name = place.name;
    // Checked at every read: a folder or entry another account could have planted is never used.
    found.file = GameKitFolders::readOwnFile(folder, name, Rendezvous::kMaxEntryBytes);
    if (found.file && found.file->text) found.entry = Rendezvous::fromJson(*found.file->text);
    // Entries are written whole before they take their name, so one of this user's own that cannot
    // be read is no entry in the making: it would keep every later one from its place for good.
    if (found.file && !found.entry && GameKitFolders::removeOwnFile(folder, name, *found.file))
        Log("Unreadable rendezvous entry removed");
    return found;
}

// Publishes `entry` as `name` in the open `folder` when the name is free; the file made, or nothing.
std::optional<GameKitFolders::OwnFile> publishAt(int folder, const std::string& name, const Invite& entry) {
    const std::string temp = GameKitFolders::uniqueTempName(name);
    if (!GameKitFolders::writeNewFile(folder, temp, Rendezvous::toJson(entry))) return std::nullopt;
    struct stat st {};
    // link() fails when the name exists, so of two copies publishing at once only one wins.
    const bool ok = fstatat(folder, temp.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    linkat(folder, temp.c_str(), folder, name.c_str(), 0) == 0;
    unlinkat(folder, temp.c_str(), 0);
    if (!ok) return std::nullopt;
    return GameKitFolders::OwnFile{std::nullopt, st.st_dev, st.st_ino};
}

// The address of `name` in the open `folder`, reached through the descriptor: a short name whatever
// the folder's path, and never a folder swapped in after the check.
std::optional<sockaddr_un> socketAddress(int folder, const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int n = std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s", folder, name.c_str());
    if (n < 0 || static_cast<size_t>(n) >= sizeof address.sun_path) return std::nullopt;
    return address;
}

const sockaddr* asSockaddr(const sockaddr_un& address) { return reinterpret_cast<const sockaddr*>(&address); }

bool isHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

}  // namespace

bool Rendezvous::publish(const std::string& path, const Invite& entry) {
    const auto place = openPlace(path, true);
    return place && publishAt(place->folder.get(), place->name, entry);
}

std::optional<Invite> Rendezvous::read(const std::string& path) {
    const auto place = openPlace(path, false);
    return place ? readAt(*place).entry : std::nullopt;
}

void Rendezvous::withdraw(const std::string& path, const std::string& token) {
    const auto place = openPlace(path, false);
    if (!place) return;
    const auto found = readAt(*place);
    if (found.entry && found.entry->token == token)
        GameKitFolders::removeOwnFile(place->folder.get(), place->name, *found.file);
}

std::string Rendezvous::socketName(const Invite& entry) { return entry.token + ".sock"; }

Rendezvous::Visit Rendezvous::visit(const Invite& entry, double deadline, int cancel) {
    Visit visit;
    const OwnedFd folder = GameKitFolders::openPrivateDirectory(GameKitFolders::rendezvousDirectory(), false);
    const auto address = folder ? socketAddress(folder.get(), socketName(entry)) : std::nullopt;
    // Never blocking: a blocking connect to a host whose queue is full (a copy that is stopped or
    // frozen) waits for as long as the host does, and nothing could free it.
    OwnedFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!address || !fd) return visit;
    while (connect(fd.get(), asSockaddr(*address), sizeof *address) != 0) {
        const int error = errno;
        if (error == EAGAIN || error == EINTR) {
            // The host's queue is full: a Unix socket says so at once rather than completing later,
            // so the connection is asked for again at each step until the deadline.
            const auto wait = MatchWire::waitStep(-1, 0, deadline, cancel);
            if (wait == MatchWire::Wait::Idle) continue;
            visit.late = wait == MatchWire::Wait::Late;
            return visit;
        }
        // A socket that refuses has lost its listener for good: nothing can bind its name again
        // while the file stays, so its copy has gone.
        visit.leftOver = error == ECONNREFUSED || error == ENOENT;
        if (error == ECONNREFUSED) unlinkat(folder.get(), socketName(entry).c_str(), 0);
        return visit;
    }
    // Blocking again, as the match's connection is used.
    const int flags = fcntl(fd.get(), F_GETFL);
    if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return visit;
    if (!MatchWire::peerIsThisUser(fd.get())) {
        Log("Match host of another user refused");
        return visit;
    }
    visit.fd = std::move(fd);
    return visit;
}

// Every HostedEntry still open in this process, so that the process's end withdraws them.
struct HostedEntry::Registry {
    std::mutex mutex;
    std::vector<HostedEntry*> entries;
    bool ended = false;  // the process is ending: nothing more is published
};

HostedEntry::Registry& HostedEntry::registry() {
    // Never destroyed: a search thread may still withdraw its entry while the process ends.
    static Registry* const registry = [] {
        auto* made = new Registry;
        std::atexit(withdrawAllAtExit);
        return made;
    }();
    return *registry;
}

HostedEntry::HostedEntry(OwnedFd folder, std::string name, GameKitFolders::OwnFile published, OwnedFd listener,
                         std::string socket)
    : folder_(std::move(folder)),
      name_(std::move(name)),
      published_(published),
      listener_(std::move(listener)),
      socket_(std::move(socket)) {}

std::shared_ptr<HostedEntry> HostedEntry::open(const std::string& path, const Invite& entry, int backlog, bool& taken) {
    taken = false;
    auto& open = registry();
    std::lock_guard lock(open.mutex);
    if (open.ended) return nullptr;
    auto place = openPlace(path, true);
    if (!place) return nullptr;
    const int folder = place->folder.get();
    std::string socket = Rendezvous::socketName(entry);
    const auto address = socketAddress(folder, socket);
    OwnedFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!address || !listener || bind(listener.get(), asSockaddr(*address), sizeof *address) != 0) {
        Log("Match socket cannot be made");
        return nullptr;
    }
    // Published only once it listens: a copy that reads the entry never finds the socket refusing.
    const bool listening = listen(listener.get(), backlog) == 0;
    if (!listening) Log("Match socket cannot be made");
    const auto published = listening ? publishAt(folder, place->name, entry) : std::nullopt;
    if (!published) {
        taken = listening;
        unlinkat(folder, socket.c_str(), 0);
        return nullptr;
    }
    std::shared_ptr<HostedEntry> hosted(new HostedEntry(std::move(place->folder), std::move(place->name), *published,
                                                        std::move(listener), std::move(socket)));
    open.entries.push_back(hosted.get());
    return hosted;
}

HostedEntry::~HostedEntry() {
    auto& open = registry();
    std::lock_guard lock(open.mutex);
    withdrawLocked();
    std::erase(open.entries, this);
}

void HostedEntry::withdraw() {
    std::lock_guard lock(registry().mutex);
    withdrawLocked();
}

void HostedEntry::withdrawLocked() {
    if (std::exchange(withdrawn_, true)) return;
    // The entry before the socket: whoever then finds the socket gone takes the entry for left
    // over, and it is already gone. Neither reads nor logs, so it is safe while the process ends.
    GameKitFolders::removeOwnFile(folder_.get(), name_, published_);
    unlinkat(folder_.get(), socket_.c_str(), 0);
}

void HostedEntry::withdrawAllAtExit() {
    auto& open = registry();
    std::lock_guard lock(open.mutex);
    open.ended = true;
    for (auto* entry : open.entries) entry->withdrawLocked();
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
    nlohmann::json json{
        {"magic", kMagic}, {"playerID", entry.sender.playerID}, {"alias", entry.sender.alias}, {"token", entry.token}};
    return json.dump();
}

std::optional<Invite> Rendezvous::fromJson(const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto str = [&](const char* key) { return JsonStringField(json, key); };
    if (str("magic") != kMagic) return std::nullopt;
    Invite entry{{str("playerID"), str("alias")}, str("token")};
    // The token names a file: 32 hex digits and nothing else.
    if (!isPlainText(entry.sender.playerID, 256) || entry.sender.alias.size() > 256 || entry.token.size() != 32 ||
        !isHex(entry.token))
        return std::nullopt;
    return entry;
}

void PlayerDirectory::remember(const PlayerRecord& player) {
    if (!isPlainText(player.playerID, 256)) return;
    std::lock_guard lock(gDirectoryMutex);
    const OwnedFd folder = GameKitFolders::openStoreDirectory(true);
    auto json = readDirectory(folder);
    json[player.playerID] = player.alias;
    if (!folder || !GameKitFolders::writeFileAtomically(folder.get(), kDirectoryFile, json.dump()))
        Log("Known players could not be stored");
}

nlohmann::json PlayerDirectory::parse(std::string_view text) {
    auto json = JsonWithinNesting(text, kDirectoryNesting);
    if (!json.is_object()) return nlohmann::json::object();
    return json;
}

std::optional<PlayerRecord> PlayerDirectory::find(const std::string& playerID) {
    std::lock_guard lock(gDirectoryMutex);
    const auto json = readDirectory(GameKitFolders::openStoreDirectory(false));
    const auto it = json.find(playerID);
    if (it == json.end() || !it->is_string()) return std::nullopt;
    return PlayerRecord{playerID, it->get<std::string>()};
}

}  // namespace platform
