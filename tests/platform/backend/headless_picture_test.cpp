// The picture a headless run takes, as the program writes it: where the path given leads, a leading
// "~" in it (which no shell expands after "--screenshot=") taken as the home. A pipe, a terminal or
// a device there gets it as a stream; a link of the user's own is followed, and the file it leads
// to replaced, with the mode it had. Where it cannot be written, one line names the path and why,
// at once, and the run ends with 1.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/ApplicationMain.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OwnedFd.h"
#include "platform/foundation/StopRequest.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A plain window to picture.
class WindowAtLaunch : public ApplicationDelegate {
public:
    bool didFinishLaunching() override {
        window_ = std::make_shared<Window>(Application::shared().screenBounds());
        window_->setRootViewController(std::make_shared<ViewController>());
        window_->makeKeyAndVisible();
        return true;
    }

private:
    std::shared_ptr<Window> window_;
};

constexpr size_t kSmallestPipe = 4096;  // a page

// What the reader of a pipe does, in a thread of its own, until no writer is left.
enum class Reader {
    TakesAll,
    TakesOneByteAndLeaves,  // then closes its end
    StopsTheRunOnceFull,    // reads nothing, and asks for a stop once the writer must wait
};

// A pipe's reader. The test holds a write end of its own until it asks what was taken, so the
// read ends then, whether the run wrote or not.
class PipeReader {
public:
    PipeReader(OwnedFd readEnd, OwnedFd heldWriteEnd, Reader reader)
        : held_(std::move(heldWriteEnd)), thread_([this, reader, end = std::move(readEnd)]() mutable {
              if (reader == Reader::StopsTheRunOnceFull) return stopOnceFull(end.get());
              char buffer[4096];
              const bool leaves = reader == Reader::TakesOneByteAndLeaves;
              for (ssize_t n; (n = ::read(end.get(), buffer, leaves ? 1 : sizeof buffer)) > 0;) {
                  bytes_.append(buffer, static_cast<size_t>(n));
                  if (leaves) break;
              }
              end.reset();
          }) {}
    ~PipeReader() { taken(); }
    const std::string& taken() {
        held_.reset();
        if (thread_.joinable()) thread_.join();
        return bytes_;
    }

private:
    // The read end stays open until no writer is left: the run's write is to end for the stop,
    // not for a reader gone.
    static void stopOnceFull(int end) {
        for (bool stopped = false;;) {
            pollfd readable = {end, static_cast<short>(stopped ? 0 : POLLIN), 0};
            ::poll(&readable, 1, -1);
            if (readable.revents & POLLHUP) return;
            int queued = 0;
            ::ioctl(end, FIONREAD, &queued);
            if (!stopped && queued >= static_cast<int>(kSmallestPipe)) {
                requestStop(SIGTERM);
                stopped = true;
            }
        }
    }

    OwnedFd held_;
    std::string bytes_;
    std::thread thread_;
};

// A pipe with the name "/proc/self/fd/<its write end>", as /dev/stdout leads to this run's output.
std::string descriptorPipe(std::unique_ptr<PipeReader>& reader, Reader how = Reader::TakesAll) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return "";
    // As small as a pipe gets, so a reader that leaves after one byte leaves before all is
    // written, and the writer waits once one page is in it.
    ::fcntl(ends[1], F_SETPIPE_SZ, kSmallestPipe);
    const std::string name = "/proc/self/fd/" + std::to_string(ends[1]);
    reader = std::make_unique<PipeReader>(OwnedFd(ends[0]), OwnedFd(ends[1]), how);
    return name;
}

// The same with a socket, such as a service manager gives a program as its output: the kernel
// opens no socket again by its /proc name, so only the descriptor itself reaches it.
std::string descriptorSocket(std::unique_ptr<PipeReader>& reader) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return "";
    ::shutdown(ends[0], SHUT_WR);
    const std::string name = "/proc/self/fd/" + std::to_string(ends[1]);
    reader = std::make_unique<PipeReader>(OwnedFd(ends[0]), OwnedFd(ends[1]), Reader::TakesAll);
    return name;
}

std::string contentOf(const std::string& path) {
    return Folder(fs::path(path).parent_path()).read(fs::path(path).filename());
}

std::string modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? std::to_string(st.st_mode & 07777) : "nothing";
}

TEST(HeadlessPicture, ThePictureGoesWhereThePathLeadsOrOneLineSaysWhyNot) {
    TempFolder temp;
    const ScopedEnv home("HOME", temp.file("home"));
    const ScopedEnv config("XDG_CONFIG_HOME", temp.file("cfg"));
    fs::create_directories(temp.file("home/pictures"));
    fs::create_directories(temp.file("a folder"));
    const Folder pictures(temp.file("home/pictures"));
    std::unique_ptr<PipeReader> reader;
    OwnedFd output;  // a file the run's output goes to, as a shell opens it
    const auto outputTo = [&](int flags) {
        output.reset(::open(temp.file("out.png").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644));
        return "--screenshot=/proc/self/fd/" + std::to_string(output.get());
    };
    const std::string older = "what the file held before";
    const auto linkTo = [&](const std::string& target) {
        fs::remove(temp.file("home/shot.png"));
        fs::create_symlink(target, temp.file("home/shot.png"));
        return "--screenshot=~/shot.png";
    };
    const auto fileOfMode = [&](mode_t mode) {
        pictures.write("mode.png", "an older picture");
        ::chmod(pictures.file("mode.png").c_str(), mode);
        return "--screenshot=" + pictures.file("mode.png");
    };
    const auto linkStays = [&] { EXPECT_TRUE(fs::is_symlink(temp.file("home/shot.png"))); };
    const auto written = [](const std::string& path) { return [path] { return contentOf(path); }; };
    const auto fromPipe = [&] { return reader ? reader->taken() : std::string(); };
    const struct {
        const char* name;
        std::function<std::string()> plant;         // makes what is at the name; --screenshot's option
        std::function<std::string()> picture = {};  // the bytes where the picture lands
        std::string line = "";                      // what the run says instead; then it ends with 1
        std::function<void()> after = [] {};        // what is still true of the name afterwards
        bool stopped = false;                       // the run ends as a stop asks, saying nothing
    } rows[] = {
        {"at home", [] { return "--screenshot=~/shot.png"; }, written(temp.file("home/shot.png"))},
        {"a new file", [&] { return "--screenshot=" + temp.file("shot.png"); }, written(temp.file("shot.png"))},
        {"a folder", [&] { return "--screenshot=" + temp.file("a folder"); }, {},
         "chess: the picture cannot be written to " + temp.file("a folder") + ": it is a folder, not a file"},
        {"the user's own link to a file in another folder",
         [&] {
             pictures.write("latest.png", "older");
             return linkTo("pictures/latest.png");
         },
         written(pictures.file("latest.png")), "", linkStays},
        {"the user's own link to no file yet", [&] { return linkTo(pictures.file("new.png")); },
         written(pictures.file("new.png")), "", linkStays},
        {"a file only its owner may read", [&] { return fileOfMode(0600); }, written(pictures.file("mode.png")),
         "",
         [&] { EXPECT_EQ(modeOf(pictures.file("mode.png")), std::to_string(0600)); }},
        {"a file anyone may write, more than the umask lets a new file be",
         [&] { return fileOfMode(0666); }, written(pictures.file("mode.png")), "",
         [&] { EXPECT_EQ(modeOf(pictures.file("mode.png")), std::to_string(0666)); }},
        {"a pipe with a reader",
         [&] {
             ::mkfifo(temp.file("fifo").c_str(), 0600);
             OwnedFd readEnd(::open(temp.file("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
             OwnedFd writeEnd(::open(temp.file("fifo").c_str(), O_WRONLY | O_CLOEXEC));
             ::fcntl(readEnd.get(), F_SETFL, 0);
             reader = std::make_unique<PipeReader>(std::move(readEnd), std::move(writeEnd), Reader::TakesAll);
             return "--screenshot=" + temp.file("fifo");
         },
         fromPipe},
        {"a pipe that no one reads",
         [&] { ::mkfifo(temp.file("unread").c_str(), 0600); return "--screenshot=" + temp.file("unread"); }, {},
         "chess: the picture cannot be written to " + temp.file("unread") + ": it is a pipe that no one reads"},
        {"a pipe named by its descriptor", [&] { return "--screenshot=" + descriptorPipe(reader); }, fromPipe},
        {"a socket named by its descriptor", [&] { return "--screenshot=" + descriptorSocket(reader); }, fromPipe},
        {"a pipe whose reader leaves",
         [&] { return "--screenshot=" + descriptorPipe(reader, Reader::TakesOneByteAndLeaves); }, {},
         "chess: the picture cannot be written to /proc/self/fd/N: it lost its reader before all was written"},
        {"a stop asked for while the run waits for a pipe's reader",
         [&] { return "--screenshot=" + descriptorPipe(reader, Reader::StopsTheRunOnceFull); }, {}, "", [] {},
         true},
        {"a file the shell emptied for the output (> out.png), named by its descriptor",
         [&] {
             Folder(temp.path()).write("out.png", older);
             return outputTo(O_TRUNC);
         },
         written(temp.file("out.png"))},
        {"a file the shell adds the output to (>> out.png), named by its descriptor",
         [&] {
             Folder(temp.path()).write("out.png", older);
             return outputTo(O_APPEND);
         },
         [&] {
             const std::string bytes = contentOf(temp.file("out.png"));
             EXPECT_EQ(bytes.substr(0, older.size()), older);
             return bytes.substr(older.size());
         }},
    };
    std::string picture;  // as the first row wrote it: every row pictures the same window
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The tablet's picture, larger than the smallest pipe holds.
        std::vector<std::string> args = {"chess",      "--headless", "--device",  "tablet",
                                         "--data-dir", temp.file("data"), row.plant()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        LogCapture log;
        const int status = ApplicationMain(static_cast<int>(argv.size()), argv.data(),
                                           [] { return std::make_shared<WindowAtLaunch>(); });
        Folders::setDataWritable(true);
        Folders::setSettingsWritable(true);
        Folders::setDataDirectoryOverride("");
        EXPECT_EQ(status, row.stopped ? 128 + SIGTERM : row.line.empty() ? 0 : 1);
        clearStopRequest();
        auto lines = log.lines();
        for (auto& line : lines) {  // a descriptor's number is the run's own
            if (const auto at = line.find("/proc/self/fd/"); at != std::string::npos) {
                line.replace(at + 14, line.find(':', at) - at - 14, "N");
            }
        }
        EXPECT_EQ(lines, row.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.line});
        if (row.picture) {
            const std::string bytes = row.picture();
            if (picture.empty()) picture = bytes;
            EXPECT_NE(Image::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), nullptr);
            EXPECT_EQ(bytes.size(), picture.size());
            EXPECT_TRUE(bytes == picture) << "not the whole picture";
        }
        row.after();
        reader.reset();
        output.reset();
    }
    EXPECT_GT(picture.size(), 2 * kSmallestPipe) << "a reader that leaves after a byte may have had it all";
    EXPECT_FALSE(fs::exists("~")) << "a folder named ~ where the test runs";
}

}  // namespace
