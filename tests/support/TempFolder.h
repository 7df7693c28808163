#pragma once
// Folders for tests: a Folder names files inside a path and writes and reads them whole; a
// TempFolder is a fresh one under the system's temporary folder (made with mkdtemp, so parallel
// test processes never share it), removed with everything in it at the end.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

class Folder {
public:
    explicit Folder(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

protected:
    std::string path_;
};

class TempFolder : public Folder {
public:
    TempFolder() : Folder(make()) {}
    ~TempFolder() {
        openUp(path_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

private:
    // A test may have taken its own rights away from any folder inside (to make writes fail, or a
    // folder that cannot be entered); only the superuser removes such a tree as it stands, so every
    // folder gets its owner's rights back first. Links are not followed: one may lead out of the
    // test's folder.
    static void openUp(const std::filesystem::path& folder) {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error)) openUp(it->path());
        }
    }

    static std::string make() {
        std::string pattern = (std::filesystem::temp_directory_path() / "chess-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        return pattern;
    }
};
