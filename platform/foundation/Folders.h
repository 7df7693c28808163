#pragma once
// Where the application keeps its files: settings under $XDG_CONFIG_HOME/<app>/, documents (the
// stored game, the instance lock) under $XDG_DATA_HOME/<app>/ or the --data-dir folder.
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/OwnedFd.h"

namespace platform {

class Folders {
public:
    static constexpr const char* kAppFolder = "chess";

    // $XDG_CONFIG_HOME/chess (default ~/.config/chess); empty when there is no home folder to
    // put it in (see homeDirectory).
    static std::string configDirectory();
    // The --data-dir folder when set, else $XDG_DATA_HOME/chess (default ~/.local/share/chess);
    // empty when there is no home folder to put it in.
    static std::string dataDirectory();

    // The user's home folder: $HOME when it is an absolute path, else the password database's
    // entry for this user, taken only when it is a folder no other user can write (owned by this
    // user or root, no group or other write). nullopt when there is none: the game then has no
    // place of its own for its files, and never falls back to a shared one such as /tmp.
    static std::optional<std::string> homeDirectory();
    // The same choice made from the two sources given (`home` as $HOME reads, `recorded` as the
    // password database's entry or nullopt).
    static std::optional<std::string> chooseHome(const char* home, const std::optional<std::string>& recorded);
    // A folder that exists and that no user but this one (or root) can write into.
    static bool isPrivateFolder(const std::string& path);

    // A folder the game writes into (the data folder, the settings folder, the GameKit rendezvous
    // and store folders) is trusted only along its whole path: it is this user's own, it and every
    // folder above it belong to root or this user, and no other user can write any of them, by
    // their mode bits, a POSIX access list, or a group that other users share (its listed members
    // or those whose primary group it is). A sticky folder on the way (/tmp) is fine where the
    // entry in it is this user's or root's, since no one else may rename or remove that entry.
    // Otherwise another user could rename a folder on the way and put one of their own, or a link
    // to one of ours, in its place while the game writes there. Unseen by the check: an NFSv4
    // access list (a different attribute), and members of a group whom a directory service knows
    // but does not list.
    //
    // The folder at `path`, opened (O_PATH) one level at a time from the root, and checked on the
    // way: every entry the walk passes through is looked at before it is passed, a link is read
    // and its target walked the same way (the kernel follows none), and what is opened at each
    // level is the entry that was looked at. A missing level (when `create`) is made for this user
    // alone (0700), and only where every entry before it has passed; whatever then holds its name,
    // the folder made or an entry another user put there first, is looked at as any entry found.
    // So where a path fails the check, nothing is made at the entry that fails or below it. Empty,
    // with the reason in words in `why` ("the folder /x above it belongs to alice"), when it cannot
    // be had or is not to be trusted. What the game then opens, writes or moves aside in the folder
    // it reaches through this descriptor, never by the path again: the path may lead elsewhere by
    // then. Given `untrusted`, a path that fails the check sets it, to the folder opened for what
    // only reads from it, or to an empty descriptor where there is no folder; for a folder that
    // cannot be had, errno says why (EAGAIN: a level kept changing while it was looked at).
    static OwnedFd openTrustedFolder(const std::string& path, bool create, std::string& why,
                                     std::optional<OwnedFd>* untrusted = nullptr);
    // Why the folder open at `folder` is not to be trusted (see openTrustedFolder); nullopt when it is.
    static std::optional<std::string> whyNotTrusted(int folder);
    // Why this user cannot enter the folder open at `folder`, which hides everything in it, in
    // words ("Permission denied"); nullopt when they can.
    static std::optional<std::string> whyNotEntered(int folder);
    // A name that reaches `entry` in the folder open at `folder` through that descriptor, for the
    // libraries that open files by name only (SQLite): "/proc/self/fd/<folder>/<entry>". Valid as
    // long as the descriptor stays open.
    static std::string throughDescriptor(int folder, const std::string& entry);
    // Whether `name` is one that throughDescriptor makes.
    static bool reachesThroughDescriptor(const std::string& name);
    // As many links as the kernel follows in one path.
    static constexpr int kMostLinks = 40;
    // `path` with "." and empty parts dropped and each ".." taken with the part before it, as the
    // user means it ("d/a//b/../c/./" is "d/a/c"); a leading ".." of a relative path stays.
    static std::string normalPath(const std::string& path);

    // The account name of `uid`, or words with its number when there is none.
    static std::string userName(unsigned uid);
    // Set once at start from --data-dir; empty restores the default.
    static void setDataDirectoryOverride(const std::string& path);

    // Whether the program may write its files. A headless screenshot run writes none, so picturing
    // the game never changes it; a run that could not take the data folder's lock writes no stored
    // game, since nothing then keeps another copy from writing it too. Both are set once at start.
    static void setDataWritable(bool writable);
    static bool dataWritable();
    static void setSettingsWritable(bool writable);
    static bool settingsWritable();

    // Creates the folder and its parents (the path taken as normalPath gives it); true when it
    // exists afterwards. Nothing on the way is checked: this is for folders whose whole path is the
    // caller's own (a test's temporary folder), never for one the game writes into, which
    // openTrustedFolder makes.
    static bool ensureDirectory(const std::string& path);
    // The same, except that every folder it makes is for this user alone (0700); one that exists
    // keeps its mode.
    static bool ensurePrivateDirectory(const std::string& path);
    // What a file of `mode` (st_mode) is, in words: "a folder", "a pipe", "a device", ...
    static std::string kindOfFile(unsigned mode);
    static bool fileExists(const std::string& path);
    // A time-stamped name beside `path` that no file has yet:
    // "<path>.<tag>-YYYYmmdd-HHMMSS[-n]<extension>".
    static std::string asideName(const std::string& path, const std::string& tag, const std::string& extension = "");
    // The same for `entry` in the folder open at `folder`: the name of the entry beside it. Given
    // `suffixes`, no entry has that name with any of them after it either (a file that moves with
    // the files named after it).
    static std::string asideName(int folder, const std::string& entry, const std::string& tag,
                                 const std::string& extension = "",
                                 std::span<const char* const> suffixes = {});
    // Writes `text` into a new file `name` in the folder open at `folder` (never over a file there
    // nor through a link), with `mode`, and to the disk: 0, or the error of the step that failed,
    // the file then gone again.
    static int writeNewFile(int folder, const std::string& name, std::string_view text, mode_t mode);
    // The same under the name `nextName` gives, asked again while another writer has the name: 0
    // with the name written in `name`, or the error.
    static int writeUnderNewName(int folder, const std::function<std::string()>& nextName, std::string_view text,
                                 mode_t mode, std::string& name);
    // Writes `text` as the whole file `name` in the folder open at `folder`, replacing what is
    // there: a new file beside it, "<name>.tmp-<pid>-<n>" (writeNewFile), renamed into place, and
    // the rename synced with the folder. So the name holds the old file or the new one, whole,
    // whenever the program ends, and a link at the name is itself replaced, never written through.
    // 0, or the error of the step that failed, the new file then gone again.
    static int replaceFile(int folder, const std::string& name, std::string_view text, mode_t mode);
    // What replaceFile puts between a file's name and the writer's process id in its new file's.
    static constexpr const char* kNewFileTag = ".tmp-";
    // Writes `text` where `path` leads, as the one who gave it means it. Its folder is opened
    // as the path leads (the path's own links up to there followed); then what is at the name
    // decides, looked at before anything there is opened:
    // - a pipe, a terminal or another character device gets the text as a stream. It is opened
    //   without waiting, so a pipe that no one reads is refused at once; then the write waits for
    //   the reader as long as it reads, or until a stop is asked for (StopRequest.h). A reader
    //   that goes away ends the write with an error (EPIPE), never the program (SIGPIPE).
    // - a link is followed, one at a time (at most kMostLinks), each where it is this user's or
    //   root's or lies in a folder that is not sticky. A link in a table of open descriptors
    //   names a descriptor, not a path: this process's own (/proc/self/fd/N, where /dev/stdout
    //   leads) is written as a stream where it is, whatever it is (a shell's "> shot.png" has
    //   emptied the file; ">> all.png" adds to it); another process's is opened as the
    //   descriptor it names and written as a stream, at the end where it is a regular file.
    // - a regular file, or no file yet, is replaced as replaceFile does, in the folder where it
    //   lies, the new file with the permissions of the one it replaces (`mode` for a new one).
    // In a sticky folder (/tmp) an entry of another user's (a file, a pipe, a link) is refused:
    // only its owner may replace it, and it is its owner who chose where a link leads or who
    // reads a pipe. A folder, a socket or a block device is refused too. False, with why in words
    // ("it is a pipe that no one reads", "it leads to /x/y, which is a folder, not a file"), when
    // nothing was written.
    static bool writeWhereItLeads(const std::string& path, std::string_view text, mode_t mode, std::string& why);
};

}  // namespace platform
