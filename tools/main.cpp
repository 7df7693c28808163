// bundle-generator: draws, synthesises and copies every resource the game loads by name into
// one folder.
//   bundle-generator --resources DIR --out DIR [--sheet FILE]
// Pictures are painted at twice their size in points ("name@2x.png") and halved for
// "name.png". Every value comes from fixed seeds, so two runs write the same files.
#include "tools/BoardArt.h"
#include "tools/Bundle.h"
#include "tools/FontBook.h"
#include "tools/InterfaceArt.h"
#include "tools/PieceArt.h"
#include "tools/SoundSynth.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <thread>

using namespace assets;

namespace {

struct Options {
    std::string resources, out, sheet;
};

bool parse(int argc, char** argv, Options& o) {
    // Arguments are read in flag/value pairs; any unknown flag fails the parse, and a lone
    // trailing argument is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--resources")) o.resources = argv[i + 1];
        else if (!std::strcmp(argv[i], "--out")) o.out = argv[i + 1];
        else if (!std::strcmp(argv[i], "--sheet")) o.sheet = argv[i + 1];
        else return false;
    }
    // --sheet is optional, but both directories are required.
    return !o.resources.empty() && !o.out.empty();
}

bool makeDirs(const std::string& path) {
    // Creates every prefix that ends before a '/' and then the whole path, like mkdir -p. Starting
    // at 1 skips the empty prefix of an absolute path, and folders that already exist are
    // accepted.
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    return true;
}

using Job = std::function<void()>;

// Every picture, sound and text of the bundle, as independent jobs; the largest first.
std::vector<Job> jobs(Bundle& b, const FontBook& f, const std::string& resources) {
    std::vector<Job> list;
    // Launch images: name, size in points. "-568h" for tall phones, "-i6" for 667-point ones;
    // the landscape picture serves phone (480x320) and tablet (1024x768), so its shape lies
    // between the two.
    struct Launch {
        const char* name;
        int w, h;
    };
    for (Launch l : {Launch{"Default-Landscape", 1086, 768}, Launch{"Default-Portrait", 768, 1024},
                     Launch{"Default-i6", 375, 667}, Launch{"Default-Landscape-i6", 667, 375},
                     Launch{"Default-568h", 320, 568}, Launch{"Default-Landscape-568h", 568, 320},
                     Launch{"Default", 320, 480}})
        list.push_back([&b, &f, l] { b.image(l.name, renderLaunch(f, l.w * 2, l.h * 2, 2.0f)); });

    for (const SkinStyle& skin : skinStyles()) {
        // A pointer into the static skin table, which stays valid for the whole run.
        const SkinStyle* s = &skin;
        list.push_back([&b, &f, s] { b.image(s->prefix + "DesignDemoImage", renderSkinDemo(f, *s, 600, 310)); });
        for (bool white : {true, false}) {
            for (Piece p : kAllPieces)
                list.push_back([&b, &f, s, white, p] {
                    // Names like "skin1_wKing", or "bPawn" for the classic skin.
                    b.image(s->prefix + (white ? "w" : "b") + pieceName(p), renderPiece(f, *s, white, p, 280));
                });
            for (bool crowned : {false, true})
                list.push_back([&b, s, white, crowned] {
                    // Names like "BlackCheckerQueen" or "skin2_WhiteChecker".
                    b.image(s->prefix + (white ? "White" : "Black") + (crowned ? "CheckerQueen" : "Checker"),
                            renderDisc(*s, white, crowned, 280));
                });
        }
    }

    list.push_back([&b] { b.image("woodCanvas", renderBorder(768, 768 * 0.05f)); });
    // Border widths are 768 * 0.05 = 38.4 px and 750 * 19.5 / 375 = 39 px.
    list.push_back([&b] { b.image("woodCanvas-i6", renderBorder(750, 750 * 19.5f / 375)); });
    list.push_back([&b] { b.jpeg("cellWhite.jpg", renderCell(true, 160), 92); });
    list.push_back([&b] { b.jpeg("cellBlack.jpg", renderCell(false, 160), 92); });
    list.push_back([&b] { b.image("SelectionW.png", renderHighlight(true, 172)); });
    list.push_back([&b] { b.image("SelectionB.png", renderHighlight(false, 172)); });
    list.push_back([&b] { b.image("PossibleMoveW.png", renderMoveMarker(true, 172)); });
    list.push_back([&b] { b.image("PossibleMoveB.png", renderMoveMarker(false, 172)); });
    list.push_back([&b] { b.image("Selection.png", renderChoiceMark(120, 120)); });
    list.push_back([&b] { b.image("SelectionMid.png", renderChoiceMark(180, 180)); });
    list.push_back([&b] { b.image("SelectionBig.png", renderChoiceMark(400, 260)); });
    list.push_back([&b] { b.image("Toolbar.png", renderToolbar(840, 120)); });
    // Toolbar icons at the tablet's button size (75 points); a phone's 50-point buttons shrink them.
    constexpr int kIconPixels = 150;
    list.push_back([&b] { b.image("PlayIcon", renderIcon(Icon::Play, kIconPixels)); });
    list.push_back([&b] { b.image("UndoIcon", renderIcon(Icon::Undo, kIconPixels)); });
    list.push_back([&b] { b.image("SettingsIcon", renderIcon(Icon::Settings, kIconPixels)); });
    list.push_back([&b] { b.image("InfoIcon", renderIcon(Icon::Info, kIconPixels)); });
    list.push_back([&b] { b.image("Clock.png", renderClock(560, 208)); });
    list.push_back([&b, &f] { b.image("playerWhite.png", renderPlayer(f, true, 192)); });
    list.push_back([&b, &f] { b.image("playerBlack.png", renderPlayer(f, false, 192)); });
    list.push_back([&b] { b.image("Activity.png", renderActivityDot(24)); });
    list.push_back([&b] { b.image("OldPaper", renderPaper(640, 680)); });
    list.push_back([&b] { b.image("OldPaper-i6", renderPaper(750, 796)); });
    list.push_back([&b] { b.image("MessageBox.png", renderMessageBox(560, 320)); });
    list.push_back([&b] { b.image("NewPlayer1", renderPerson(true, 120)); });
    list.push_back([&b] { b.image("NewPlayer2", renderPerson(false, 120)); });
    list.push_back([&b] { b.image("Color1", renderDisc(skinStyles()[0], true, false, 120)); });
    list.push_back([&b] { b.image("Color2", renderDisc(skinStyles()[0], false, false, 120)); });
    for (int i = 1; i <= 5; ++i)
        list.push_back([&b, i] { b.image("snowflake" + std::to_string(i), renderSnowflake(i - 1, 40)); });

    for (const std::string& name : soundNames())
        list.push_back([&b, name] { b.sound(name, synthesise(name)); });
    list.push_back([&b, resources] { b.copy(resources + "/Localizable.strings", "Localizable.strings"); });
    list.push_back([&b, resources] { b.copy(resources + "/Fonts.table", "Fonts.table"); });
    return list;
}

void runAll(const std::vector<Job>& list) {
    std::atomic<size_t> next{0};
    // The count is kept between 1 and 8 threads, and a hardware_concurrency of 0 becomes 1.
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < n; ++i)
        workers.emplace_back([&] {
            // Each worker takes the next index atomically, so every job runs once and Bundle is
            // called from several threads at once.
            for (size_t k = next++; k < list.size(); k = next++) list[k]();
        });
    // All workers are joined before returning, so the job list and the captured references stay
    // alive while jobs run.
    for (auto& w : workers) w.join();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: %s --resources DIR --out DIR [--sheet FILE]\n", argv[0]);
        return 2;
    }
    if (!makeDirs(o.out)) {
        std::fprintf(stderr, "bundle-generator: cannot create %s\n", o.out.c_str());
        return 1;
    }
    // The libraries are started before the font table is loaded and before any job draws or
    // writes.
    SDL_Init(0);
    TTF_Init();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    FontBook fonts;
    if (!fonts.load(o.resources + "/Fonts.table")) {
        std::fprintf(stderr, "bundle-generator: no usable %s/Fonts.table\n", o.resources.c_str());
        return 1;
    }
    Bundle bundle(o.out, fonts);
    // Every job is finished before the optional contact sheet is written from the bundle.
    runAll(jobs(bundle, fonts, o.resources));
    if (!o.sheet.empty() && !bundle.writeContactSheet(o.sheet))
        std::fprintf(stderr, "bundle-generator: cannot write %s\n", o.sheet.c_str());
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
    // Write failures are only reported after the libraries are shut down, and any failure makes
    // the exit status 1.
    auto failed = bundle.failures();
    for (const auto& f : failed) std::fprintf(stderr, "bundle-generator: failed to write %s\n", f.c_str());
    if (!failed.empty()) return 1;
    std::printf("bundle-generator: %zu pictures, %zu sounds in %s\n", bundle.imageCount(), soundNames().size(),
                o.out.c_str());
    return 0;
}
