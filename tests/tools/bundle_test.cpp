// The generated bundle holds every resource the game asks for by name, each one loads, and the
// generator writes the same bytes on every run.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "platform/graphics/SdlHandles.h"
#include "tests/support/TempFolder.h"

namespace {

// Empty when the variable is unset; SetUp stops each test in that case, so no name is ever looked
// up under "/".
std::string bundleDir() {
    const char* dir = std::getenv("CHESS_BUNDLE_DIR");
    return dir ? dir : "";
}

// Only a regular file counts: a folder or a missing path gives false. stat follows links, so a
// link to a file also counts.
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A missing or unreadable file gives an empty string, because the stream inserts nothing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The bundle file a name resolves to, as the game's image lookup does: the exact name, else the
// name with ".png".
std::string resolve(const std::string& name) {
    // For example, "Toolbar.png" is found as named, and "PlayIcon" becomes PlayIcon.png when only
    // that exists; empty when neither is there.
    std::string dir = bundleDir() + "/";
    if (exists(dir + name)) return dir + name;
    if (exists(dir + name + ".png")) return dir + name + ".png";
    return "";
}

std::string retinaVariant(const std::string& file) {
    size_t dot = file.rfind('.');
    return file.substr(0, dot) + "@2x" + file.substr(dot);
}

// A zero width and height with empty pixels means the file could not be loaded or converted.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};

// Converting to RGBA32 gives four bytes per pixel in R, G, B, A order, whatever the file's own
// format is. Rows are copied one at a time because a surface row (pitch) may be longer than width
// times four.
Picture load(const std::string& path) {
    Picture p;
    platform::SdlSurfacePtr s(IMG_Load(path.c_str()));
    if (!s) return p;
    platform::SdlSurfacePtr r(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!r) return p;
    p.w = r->w;
    p.h = r->h;
    p.rgba.resize(size_t(p.w) * p.h * 4);
    for (int y = 0; y < p.h; ++y)
        std::memcpy(&p.rgba[size_t(y) * p.w * 4], static_cast<unsigned char*>(r->pixels) + y * r->pitch, size_t(p.w) * 4);
    return p;
}

// Every image name the game loads: skin keys in the three skins, board, markers, toolbar,
// gadgets, dialogs, promotion and new-game pictures, snowflakes and launch images.
std::vector<std::string> imageNames() {
    std::vector<std::string> names;
    // With the three prefixes below, these 17 keys give 51 names, such as "skin2_bPawn".
    const char* skinKeys[] = {"DesignDemoImage", "WhiteChecker", "WhiteCheckerQueen", "BlackChecker",
                              "BlackCheckerQueen", "wKnight", "wKing", "wQueen", "wBishop", "wRook", "wPawn",
                              "bKnight", "bKing", "bQueen", "bBishop", "bRook", "bPawn"};
    for (const char* prefix : {"", "skin1_", "skin2_"})
        for (const char* key : skinKeys) names.push_back(std::string(prefix) + key);
    for (const char* name :
         {"woodCanvas", "cellWhite.jpg", "cellBlack.jpg", "SelectionW.png", "SelectionB.png", "PossibleMoveW.png",
          "PossibleMoveB.png", "Toolbar.png", "PlayIcon", "UndoIcon", "SettingsIcon", "InfoIcon", "Clock.png",
          "playerWhite.png", "playerBlack.png", "Activity.png", "OldPaper", "MessageBox.png", "SelectionMid.png",
          "SelectionBig.png", "Selection.png", "NewPlayer1", "NewPlayer2", "Color1", "Color2", "wQueen.png",
          "wRook.png", "wBishop.png", "wKnight.png", "bQueen.png", "bRook.png", "bBishop.png", "bKnight.png",
          "snowflake1", "snowflake2", "snowflake3", "snowflake4", "snowflake5", "Default", "Default-568h",
          "Default-Portrait", "Default-Landscape", "Default-Landscape-568h"})
        names.push_back(name);
    return names;
}

class BundleTest : public ::testing::Test {
protected:
    // SDL_Init(0) starts no subsystem; TTF_Init is needed before the font test can open any face.
    static void SetUpTestSuite() {
        SDL_Init(0);
        TTF_Init();
    }
    static void TearDownTestSuite() {
        TTF_Quit();
        SDL_Quit();
    }
    // A fatal failure in SetUp keeps the test body from running.
    void SetUp() override { ASSERT_FALSE(bundleDir().empty()) << "CHESS_BUNDLE_DIR is not set"; }
};

TEST_F(BundleTest, EveryImageExistsDecodesAndHasItsRetinaVariant) {
    for (const std::string& name : imageNames()) {
        SCOPED_TRACE(name);
        std::string file = resolve(name);
        // The assertion ends the test at the first missing name, so names after it go unchecked in
        // that run.
        ASSERT_FALSE(file.empty()) << "missing";
        Picture one = load(file);
        EXPECT_GT(one.w, 0);
        EXPECT_GT(one.h, 0);
        // Only a file ending in ".png" must have an @2x twin, and that includes a name found
        // through the ".png" fall-back. The .jpg cells are not checked.
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0) {
            // A missing twin loads as 0x0, so both checks fail, each with its own message.
            Picture two = load(retinaVariant(file));
            EXPECT_EQ(two.w, 2 * one.w) << "@2x width";
            EXPECT_EQ(two.h, 2 * one.h) << "@2x height";
        }
    }
}

TEST_F(BundleTest, TallPhoneLaunchImagesAreTallerThanTheShortOnes) {
    // The tall-phone lookup has no fall-back, so these must exist and match their screens.
    Picture shortPhone = load(resolve("Default")), tallPhone = load(resolve("Default-568h"));
    Picture tablet = load(resolve("Default-Portrait")), tallLandscape = load(resolve("Default-Landscape-568h"));
    // Without this guard a missing image would pass the ratios below, since 0 × 480 equals 0 ×
    // 320.
    for (const Picture* p : {&shortPhone, &tallPhone, &tablet, &tallLandscape}) ASSERT_GT(p->w, 0);
    // Width to height must be 320:480; for example, 640x960 passes. The last check is landscape,
    // 568:320, so 1136x640 passes.
    EXPECT_EQ(shortPhone.w * 480, shortPhone.h * 320);
    EXPECT_EQ(tallPhone.w * 568, tallPhone.h * 320);
    EXPECT_EQ(tablet.w * 1024, tablet.h * 768);
    EXPECT_EQ(tallLandscape.w * 320, tallLandscape.h * 568);
}

// Brightness of the body of a piece: the 60th percentile of its opaque pixels (the outline and
// inner lines take up to half of a small piece), and the alpha of its top-left corner.
void inspect(const Picture& p, double& brightness, int& cornerAlpha) {
    std::vector<double> lum;
    // Only pixels with alpha of at least 250 count, so soft edges are left out. Brightness weights
    // red 0.3, green 0.59 and blue 0.11.
    for (size_t i = 0; i + 3 < p.rgba.size(); i += 4)
        if (p.rgba[i + 3] >= 250) lum.push_back(0.3 * p.rgba[i] + 0.59 * p.rgba[i + 1] + 0.11 * p.rgba[i + 2]);
    std::sort(lum.begin(), lum.end());
    // With 10 opaque pixels this is the seventh darkest, lum[6]. A picture with no opaque pixel
    // scores 0.
    brightness = lum.empty() ? 0 : lum[lum.size() * 6 / 10];
    // Byte 3 is the alpha of the first pixel, and rows are copied from the top, so this is the
    // top-left corner. An empty picture gives 255, so a failed load also fails the corner check.
    cornerAlpha = p.rgba.empty() ? 255 : p.rgba[3];
}

TEST_F(BundleTest, WhitePiecesAreLighterThanBlackOnesInEverySkin) {
    for (const char* prefix : {"", "skin1_", "skin2_"})
        for (const char* piece : {"King", "Queen", "Rook", "Bishop", "Knight", "Pawn"}) {
            std::string w = std::string(prefix) + "w" + piece, b = std::string(prefix) + "b" + piece;
            SCOPED_TRACE(w);
            double wl = 0, bl = 0;
            int wa = 0, ba = 0;
            inspect(load(resolve(w)), wl, wa);
            inspect(load(resolve(b)), bl, ba);
            // On the 0 to 255 scale, white must beat black by more than 80; 200 against 110
            // passes.
            EXPECT_GT(wl, bl + 80) << "white " << wl << " black " << bl;
            EXPECT_EQ(wa, 0) << "a piece stands on a transparent ground";
            EXPECT_EQ(ba, 0);
        }
}

TEST_F(BundleTest, EverySoundIsShortMonoCafWithoutClipping) {
    for (const char* name : {"Select", "Drop", "PaperShift", "Queen", "Draw", "Win", "Lost"}) {
        SCOPED_TRACE(name);
        std::string path = bundleDir() + "/" + name + ".caf";
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        // Given a null handle, sf_strerror reports the error left by the failed open.
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.format, SF_FORMAT_CAF | SF_FORMAT_PCM_16);
        EXPECT_EQ(info.samplerate, 44100);
        EXPECT_EQ(info.channels, 1);
        // Length must lie strictly between 882 frames (1/50 of a second at 44100) and 88200 frames
        // (two seconds).
        EXPECT_GT(info.frames, 44100 / 50);
        EXPECT_LT(info.frames, 44100 * 2);
        // One short per frame, because sf_read_short counts samples and, with one channel, samples
        // equal frames.
        std::vector<short> pcm(size_t(info.frames));
        EXPECT_EQ(sf_read_short(f, pcm.data(), info.frames), info.frames);
        sf_close(f);
        int peak = 0;
        // The sample is widened to int first, so a value of -32768 has a positive magnitude.
        for (short s : pcm) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 3000) << "audible";
        // A peak of 32000 or more is taken as clipped.
        EXPECT_LT(peak, 32000) << "clipped";
        EXPECT_LT(std::abs(int(pcm.front())), 200) << "starts in silence";
        EXPECT_LT(std::abs(int(pcm.back())), 200) << "ends in silence";
    }
}

// Parses "key" = "value"; lines with the C escapes \n \" \\.
bool parseStrings(const std::string& text, std::map<std::string, std::string>& out, std::string& bad) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        size_t i = 0;
        std::string parts[2];
        for (int k = 0; k < 2; ++k) {
            while (i < line.size() && line[i] != '"') ++i;
            // This both checks that an opening quote was found and steps past it. A non-empty line
            // without two quoted strings, such as a comment line, fails the whole parse.
            if (i++ >= line.size()) return bad = line, false;
            for (; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    char e = line[++i];
                    // Any other escaped character stands for itself, so \t gives a plain 't'.
                    parts[k] += e == 'n' ? '\n' : e;
                } else {
                    parts[k] += line[i];
                }
            }
            // The closing quote must be present; for a key an '=' must follow it, and after the
            // value a ';' must follow.
            if (i++ >= line.size()) return bad = line, false;
            if (k == 0 && line.find('=', i) == std::string::npos) return bad = line, false;
        }
        if (line.find(';', i) == std::string::npos) return bad = line, false;
        // For a line "OK" = "OK"; both parts are OK. A key seen again replaces the earlier value.
        // On failure, `bad` holds the line and `out` keeps the lines before it.
        out[parts[0]] = parts[1];
    }
    return true;
}

TEST_F(BundleTest, LocalisationTableHoldsEveryKeyTheGameLooksUp) {
    std::map<std::string, std::string> table;
    std::string bad;
    ASSERT_TRUE(parseStrings(readFile(bundleDir() + "/Localizable.strings"), table, bad)) << bad;
    for (const char* key :
         {"1 Player", "2 Players", "A Draw", "Accept", "Auto Difficulty", "Bottom Checkers", "Cancel", "Check",
          "Choose Figure", "Choose Skin", "Computer suggests withdraw", "Computer won!", "Contact Support",
          "Credits", "Credits Text", "Difficulty", "Don't ask me again", "End Game?", "Error", "Game Rules",
          "Game Rules Text", "Help And More", "Interface Rotation", "Leaderboards", "More Board Games",
          "More Our Apps", "My Checkers", "New Game", "OK", "Opponent Disconnected",
          "Opponent Disconnected. You won", "Opponent Proposes a Draw", "Opponent Rejected a Draw",
          "Opponent Surrenders", "Opponent won", "Play Sounds", "Player 1 won!", "Player 2 won!",
          "Propose a Draw", "Rate The App", "Rate text", "Remind me later", "Settings", "Start", "Surrender",
          "Unable to login to Game Center", "Voice Chat", "Withdraw", "Yes, rate it!", "You won!"}) {
        ASSERT_TRUE(table.count(key)) << key;
        EXPECT_FALSE(table[key].empty()) << key;
    }
    // The dialogs choose their language group by this one translation.
    EXPECT_EQ(table["Settings"], "Settings");
    // The rules text must be longer than 500 bytes.
    EXPECT_GT(table["Game Rules Text"].size(), 500u);
}

TEST_F(BundleTest, FontTableNamesAnOpenableFontForEveryFace) {
    std::istringstream in(readFile(bundleDir() + "/Fonts.table"));
    std::map<std::string, std::string> faces;
    std::string line;
    while (std::getline(in, line)) {
        // Each line reads "face = path"; any line without " = ", an empty one included, fails the
        // test. A face named twice keeps the last path.
        size_t eq = line.find(" = ");
        ASSERT_NE(eq, std::string::npos) << line;
        faces[line.substr(0, eq)] = line.substr(eq + 3);
    }
    for (const char* face : {"Let's go Digital", "Arial", "Arial-BoldMT", "Papyrus", "Noteworthy-Light", "DejaVu Sans"}) {
        SCOPED_TRACE(face);
        ASSERT_TRUE(faces.count(face));
        platform::TtfFontPtr font(TTF_OpenFont(faces[face].c_str(), 20));
        EXPECT_NE(font.get(), nullptr) << faces[face];
        if (font) {
            int w = 0, h = 0;
            // Measuring "12:34" at size 20 shows that the face really renders text, not just that
            // the file opens.
            EXPECT_EQ(TTF_SizeUTF8(font.get(), "12:34", &w, &h), 0);
            EXPECT_GT(w, 0);
        }
    }
}

TEST_F(BundleTest, GeneratorWritesTheSameBytesEveryRun) {
    std::string source = std::getenv("CHESS_SOURCE_DIR") ? std::getenv("CHESS_SOURCE_DIR") : "";
    ASSERT_FALSE(source.empty());
    // The fresh folder receives the generator's output and is removed with it when the test ends.
    TempFolder temp;
    const std::string& out = temp.path();
    std::string resources = source + "/resources";
    std::vector<const char*> args = {BUNDLE_GENERATOR, "--resources", resources.c_str(), "--out", out.c_str(), nullptr};
    pid_t pid = 0;
    // posix_spawn takes BUNDLE_GENERATOR as a path, with no search along PATH, and passes this
    // process's environment on.
    ASSERT_EQ(posix_spawn(&pid, BUNDLE_GENERATOR, nullptr, nullptr, const_cast<char* const*>(args.data()), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A run ended by a signal, or one with a nonzero exit code, fails here.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const char* file : {"wKnight@2x.png", "skin1_bQueen.png", "woodCanvas@2x.png", "cellWhite.jpg",
                                    "Default@2x.png", "Drop.caf", "PaperShift.caf", "Localizable.strings"}) {
        SCOPED_TRACE(file);
        std::string again = readFile(out + "/" + std::string(file));
        // readFile gives an empty string for a missing file, so without this check two missing
        // files would compare equal.
        EXPECT_FALSE(again.empty());
        EXPECT_TRUE(again == readFile(bundleDir() + "/" + file));
    }
}

}  // namespace
