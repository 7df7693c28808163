#include "platform/graphics/Image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/OwnedFd.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/SkippedRows.h"
#include "tests/support/TempFolder.h"

using platform::Image;

namespace {

// A small picture whose pixel at (x, y) is (x, y, x + y, 255 - x).
std::shared_ptr<Image> pattern(int w, int h, double scale = 1.0) {
    auto image = Image::create(w, h, scale);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image->data() + y * image->pitch() + x * 4;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x + y);
            p[3] = static_cast<uint8_t>(255 - x);
        }
    }
    return image;
}

}  // namespace

TEST(Image, CreateGivesATransparentPictureWithPointSizeFromScale) {
    auto image = Image::create(6, 4, 2.0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 6);
    EXPECT_EQ(image->pixelHeight(), 4);
    EXPECT_DOUBLE_EQ(image->width(), 3.0);
    EXPECT_DOUBLE_EQ(image->height(), 2.0);
    for (int i = 0; i < 6 * 4 * 4; ++i) ASSERT_EQ(image->data()[i], 0);
    EXPECT_EQ(Image::create(0, 4), nullptr);
    EXPECT_EQ(Image::create(4, -1), nullptr);
}

TEST(Image, SavedPngLoadsBackWithTheSameRgbaBytes) {
    TempFolder temp;
    auto image = pattern(7, 5);
    ASSERT_TRUE(image->savePNG(temp.file("p.png")));
    auto loaded = Image::load(temp.file("p.png"));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->pixelWidth(), 7);
    ASSERT_EQ(loaded->pixelHeight(), 5);
    EXPECT_EQ(0, std::memcmp(loaded->data(), image->data(), 7 * 5 * 4));

    auto bytes = image->encodePNG();
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P');
    auto decoded = Image::decode(bytes.data(), bytes.size(), 2.0);
    ASSERT_NE(decoded, nullptr);
    EXPECT_DOUBLE_EQ(decoded->width(), 3.5);
    EXPECT_EQ(0, std::memcmp(decoded->data(), image->data(), 7 * 5 * 4));
}

TEST(Image, UnreadableInputGivesNothing) {
    TempFolder temp;
    temp.write("bad.png", "not a picture");
    EXPECT_EQ(Image::load(temp.file("bad.png")), nullptr);
    EXPECT_EQ(Image::load(temp.file("missing.png")), nullptr);
    EXPECT_FALSE(pattern(2, 2)->savePNG(temp.file("no/such/folder/x.png")));
    const uint8_t junk[] = {1, 2, 3};
    EXPECT_EQ(Image::decode(junk, sizeof junk), nullptr);
}

TEST(Image, NamedLooksInTheBundleAndPrefersTheRetinaFile) {
    TempFolder temp;
    pattern(4, 4)->savePNG(temp.file("Plain.png"));
    pattern(4, 4)->savePNG(temp.file("Both.png"));
    pattern(8, 8)->savePNG(temp.file("Both@2x.png"));
    pattern(8, 8)->savePNG(temp.file("OnlyRetina@2x.png"));
    pattern(3, 3)->savePNG(temp.file("NoExtension"));
    platform::Bundle::setResourcePath(temp.path());

    struct Case {
        const char* name;
        int pixels;  // 0: not found
        double scale;
    };
    const Case cases[] = {
        {"Plain", 4, 1},       {"Plain.png", 4, 1},       {"Both", 8, 2},         {"Both.png", 8, 2},
        {"OnlyRetina", 8, 2},  {"Both@2x.png", 8, 2},     {"NoExtension", 3, 1},  {"Missing", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Image::named(c.name);
        if (c.pixels == 0) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelWidth(), c.pixels);
        EXPECT_DOUBLE_EQ(image->scale(), c.scale);
        EXPECT_DOUBLE_EQ(image->width(), c.pixels / c.scale);
    }
    platform::Bundle::setResourcePath("");
}

// A picture file is written as every file the program writes: a new file beside the name, renamed
// into place. A folder at the name is refused in one line; and in a sticky folder such as /tmp,
// another user's entry stays as it is, however open its mode: a file, which only its owner may
// replace, a link, whose owner chose where it leads, and a pipe, whose owner chose who reads it.
// (Where the picture goes through a link or into a stream: headless_picture_test.)
TEST(Image, APictureReplacesWhatIsAtItsNameAndRefusesWhatIsNoFile) {
    namespace fs = std::filesystem;
    // Only keeps a write that blocks from holding the test: a write ends in well under a second.
    constexpr unsigned kOuterLimitSeconds = 60;
    // The owner of the file in the sticky folder: not the account that writes there (otherUid()).
    const uid_t kOther = testsupport::otherUid(1);
    const std::string theirs = "it belongs to " + testsupport::otherUserName(1) +
                               " and lies in a sticky folder, where only its owner may replace it";
    constexpr const char* kShot = "shot.png";
    const auto picture = pattern(5, 3);
    TempFolder temp;
    ASSERT_EQ(::chmod(temp.path().c_str(), 0755), 0);  // for a writer that is another account
    const std::string text = "the user's own text";
    const struct {
        const char* name;
        std::function<void(const Folder& at, const std::string& elsewhere)> plant;  // what is at the name
        const char* refused;   // the reason said; nullptr where the picture is written
        bool another = false;  // in a sticky folder, another account's file at the name
    } rows[] = {
        {"nothing", [](const Folder&, const std::string&) {}, nullptr},
        {"a file of the user's own", [&](const Folder& at, const std::string&) { at.write(kShot, text); }, nullptr},
        {"a folder", [](const Folder& at, const std::string&) { fs::create_directory(at.file(kShot)); },
         "it is a folder, not a file"},
        {"another user's link to a file elsewhere, in a sticky folder",
         [&](const Folder& at, const std::string& elsewhere) {
             ASSERT_EQ(::chmod(at.path().c_str(), 01777), 0);
             Folder(elsewhere).write("target", text);
             fs::create_symlink(elsewhere + "/target", at.file(kShot));
             ASSERT_EQ(::lchown(at.file(kShot).c_str(), kOther, kOther), 0);
         },
         theirs.c_str(), true},
        {"another user's pipe anyone may write, in a sticky folder",
         [&](const Folder& at, const std::string&) {
             ASSERT_EQ(::chmod(at.path().c_str(), 01777), 0);
             ASSERT_EQ(::mkfifo(at.file(kShot).c_str(), 0666), 0);
             ASSERT_EQ(::chown(at.file(kShot).c_str(), kOther, kOther), 0);
             ASSERT_EQ(::chmod(at.file(kShot).c_str(), 0666), 0);
         },
         theirs.c_str(), true},
        {"another user's file anyone may write, in a sticky folder",
         [&](const Folder& at, const std::string&) {
             ASSERT_EQ(::chmod(at.path().c_str(), 01777), 0);
             at.write(kShot, text);
             ASSERT_EQ(::chown(at.file(kShot).c_str(), kOther, kOther), 0);
             ASSERT_EQ(::chmod(at.file(kShot).c_str(), 0666), 0);
         },
         theirs.c_str(), true},
    };
    // What is at a path, to compare before and after.
    const auto lookAt = [](const std::string& path) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return std::string("nothing");
        std::string seen = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " " + std::to_string(st.st_ino);
        if (S_ISREG(st.st_mode)) seen += " " + Folder(fs::path(path).parent_path()).read(fs::path(path).filename());
        if (S_ISLNK(st.st_mode)) seen += " " + fs::read_symlink(path).string();
        return seen;
    };
    testsupport::SkippedRows skipped;
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.another && skipped.lacksAnotherAccount(row.name)) continue;
        const Folder at(temp.file(std::to_string(++n)));
        const std::string elsewhere = temp.file("elsewhere" + std::to_string(n)), name = at.file(kShot);
        fs::create_directories(at.path());
        fs::create_directories(elsewhere);
        row.plant(at, elsewhere);
        const std::string before = lookAt(name), target = lookAt(elsewhere + "/target");

        // In a child of its own, which the limit ends should the write block, and as another account
        // where the row needs one.
        const auto said = testsupport::outputOfChild([&](int out) {
            ::alarm(kOuterLimitSeconds);
            if (row.another && !testsupport::becomeUser(testsupport::otherUid())) ::_exit(99);
            std::string why;
            (void)platform::writeAll(out, picture->savePNG(name, &why) ? "written" : "refused: " + why);
        });
        if (!said) {
            ADD_FAILURE() << "the write did not end within " << kOuterLimitSeconds << " s";
            continue;
        }
        EXPECT_EQ(lookAt(elsewhere + "/target"), target) << "written through a link";
        EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere + "/missing"))) << "made through a link";
        EXPECT_EQ(std::distance(fs::directory_iterator(at.path()), fs::directory_iterator()), 1) << "left beside it";
        if (row.refused) {
            EXPECT_EQ(*said, std::string("refused: ") + row.refused);
            EXPECT_EQ(lookAt(name), before);
            continue;
        }
        EXPECT_EQ(*said, "written");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
        const auto written = Image::load(name);
        ASSERT_NE(written, nullptr);
        ASSERT_EQ(written->pixelWidth(), 5);
        EXPECT_EQ(0, std::memcmp(written->data(), picture->data(), 5 * 3 * 4));
    }
    skipped.report();
}
