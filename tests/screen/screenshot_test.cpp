// Pictures of the game screen, checked where the view tree says things stand: the squares'
// shades, the pieces on them, the labels around the board, and in a game played by taps the
// piece moving, the markers, the turned pieces and the boxes of the player across the table.
// With CHESS_SCREENSHOT_DIR set the pictures are kept there.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudge.h"
#include "platform/ui/Screen.h"
#include "tests/support/ScreenPixels.h"

using namespace platform;
using namespace screen_pixels;

namespace {

// a1 is a dark square.
bool isLight(const std::string& square) { return (square[0] - 'a' + square[1] - '1') % 2 == 1; }

std::vector<std::string> squaresOnRanks(const std::string& ranks) {
    std::vector<std::string> out;
    for (char rank : ranks)
        for (char file = 'a'; file <= 'h'; ++file) out.push_back(std::string{file, rank});
    return out;
}

// One picture of the board with the squares found through the view tree. The bare shades are
// the mean colours of the empty squares of each shade in the picture they are taken from.
class BoardShot {
public:
    BoardShot(const HeadlessBackend& backend, std::shared_ptr<Image> image) : backend_(backend), image_(std::move(image)) {}

    const Image& image() const { return *image_; }
    Rect view(const std::string& testId) const {
        View* v = backend_.find(testId);
        return v ? place(*v) : Rect{};
    }
    Rect square(const std::string& name) const { return view("piece." + name); }
    Rgb colour(const std::string& name) const { return mean(*image_, middle(square(name))); }

    void takeBareShades(const std::vector<std::string>& emptySquares) {
        Rgb sums[2];
        int counts[2] = {0, 0};
        for (const auto& s : emptySquares) {
            Rgb c = colour(s);
            Rgb& sum = sums[isLight(s)];
            sum.r += c.r, sum.g += c.g, sum.b += c.b;
            ++counts[isLight(s)];
        }
        for (int i = 0; i < 2; ++i)
            if (counts[i]) bare_[i] = {sums[i].r / counts[i], sums[i].g / counts[i], sums[i].b / counts[i]};
    }
    void takeBareShades(const BoardShot& from) { std::copy(from.bare_, from.bare_ + 2, bare_); }
    const Rgb& bare(const std::string& name) const { return bare_[isLight(name)]; }
    // How much of the square's middle something other than the bare square covers (inside the
    // marker frame a movable piece wears).
    double covered(const std::string& name) const {
        return coverage(*image_, middle(square(name), 0.25), bare(name));
    }
    // Of what covers the square's top and bottom quarters, the share in the top one (inside
    // the marker frame a movable piece wears).
    double top(const std::string& name) const { return topShare(*image_, middle(square(name), 0.15), bare(name)); }
    Rgb ink(const std::string& name) const { return inkColour(*image_, middle(square(name), 0.15), bare(name)); }
    // How far the middle of a square here differs from a square of another picture.
    double unlike(const std::string& name, const BoardShot& other, const std::string& otherName) const {
        return difference(*image_, middle(square(name), 0.1), other.image(), middle(other.square(otherName), 0.1));
    }

private:
    const HeadlessBackend& backend_;
    std::shared_ptr<Image> image_;
    Rgb bare_[2];
};

class ScreenshotTest : public ScreenFixture, public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

// Every device profile in both orientations: the picture has the screen's size, the squares
// their shades, the pieces of the opening stand on their squares (white ones drawn lighter than
// black ones, the pawns upright), and the board's labels, the clocks and the toolbar stand on the
// screen where they show.
TEST_P(ScreenshotTest, ShowsTheBoardWhereItsViewsStand) {
    auto [device, landscape] = GetParam();
    launch(device, landscape);
    backend_.runFor(3);
    auto path = PictureFolder(dir_) / (std::string(device) + (landscape ? "-landscape" : "") + ".png");
    ASSERT_TRUE(backend_.screenshot(path.string()));
    auto image = Image::load(path.string());
    ASSERT_TRUE(image);
    Rect screenBox = Application::shared().screenBounds();
    EXPECT_EQ(image->pixelWidth(), static_cast<int>(screenBox.width()));
    EXPECT_EQ(image->pixelHeight(), static_cast<int>(screenBox.height()));
    EXPECT_EQ(landscape, image->pixelWidth() > image->pixelHeight());

    BoardShot shot(backend_, image);
    const Rect screen = area(*image), border = shot.view("boardBorder"), board = shot.view("board");
    EXPECT_TRUE(contains(screen, border));
    EXPECT_TRUE(contains(border, board));

    // Every light empty square is lighter than every dark one.
    const auto empty = squaresOnRanks("3456");
    double darkestLight = 255, lightestDark = 0;
    for (const auto& s : empty) {
        if (isLight(s))
            darkestLight = std::min(darkestLight, shot.colour(s).lightness());
        else
            lightestDark = std::max(lightestDark, shot.colour(s).lightness());
    }
    EXPECT_GT(darkestLight, lightestDark + 40) << "light squares no lighter than dark ones";

    shot.takeBareShades(empty);
    for (const auto& s : empty) EXPECT_LT(shot.covered(s), 0.05) << s << " should be bare";
    for (const auto& s : squaresOnRanks("1278")) EXPECT_GT(shot.covered(s), 0.15) << s << " should hold a piece";
    for (char file = 'a'; file <= 'h'; ++file) {
        // White's pieces are drawn lighter than black's of the same kind across the board.
        for (auto [white, black] : {std::pair{'1', '8'}, std::pair{'2', '7'}}) {
            std::string w{file, white}, b{file, black};
            EXPECT_GT(shot.ink(w).lightness(), shot.ink(b).lightness() + 20) << w << " " << shot.ink(w) << " " << b
                                                                             << " " << shot.ink(b);
        }
        // Pawns stand upright on their wide foot (told apart from a square's shade: all of
        // black's, and white's on dark squares).
        for (std::string pawn : {std::string{file, '7'}, std::string{file, '2'}})
            if (pawn[1] == '7' || !isLight(pawn)) {
                EXPECT_LT(shot.top(pawn), 0.4) << pawn << " should stand upright";
            }
    }
    // White at the bottom, file a on the left, in either orientation.
    EXPECT_GT(shot.square("e1").y(), shot.square("e8").y());
    EXPECT_LT(shot.square("a1").x(), shot.square("h1").x());

    // The letters and digits around the board lie on its frame, off the squares, and show ink.
    for (int i = 0; i < 32; ++i) {
        std::string id = "border." + std::to_string(i);
        Rect label = shot.view(id);
        EXPECT_TRUE(contains(border, label)) << id;
        EXPECT_FALSE(overlaps(label, board)) << id;
        EXPECT_GT(coverage(*image, label, mean(*image, label), 60), 0.02) << id << " shows no letter";
    }
    // The clocks and the toolbar stand on the screen beside the board, not over it: above and
    // below it upright, left and right of it when the screen is turned.
    for (const char* id : {"score", "toolbar"}) {
        Rect box = shot.view(id);
        EXPECT_TRUE(contains(screen, box)) << id;
        EXPECT_FALSE(overlaps(box, border)) << id;
        EXPECT_GT(coverage(*image, box, Rgb{0, 0, 0}, 60), 0.05) << id << " shows nothing";
    }
    const Rect clocks = shot.view("score"), toolbar = shot.view("toolbar");
    if (landscape) {
        EXPECT_LE(clocks.maxX(), border.x());
        EXPECT_GE(toolbar.x(), border.maxX());
    } else {
        EXPECT_LE(clocks.maxY(), border.y());
        EXPECT_GE(toolbar.y(), border.maxY());
    }
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(contains(screen, shot.view("score.time" + std::to_string(i)))) << i;
    settle();
}

INSTANTIATE_TEST_SUITE_P(Devices, ScreenshotTest,
                         ::testing::Combine(::testing::ValuesIn(Screen::kProfiles), ::testing::Bool()));

}  // namespace

namespace {

// A short game played by taps between two players on one device, pictured at its key moments: a
// selection, a move in flight and landed, a check, the promotion choice and the result box. The
// second player's pieces and boxes are turned towards the far side of the table.
TEST_F(ScreenFixture, PlayedGamePictures) {
    launch("phone-tall");
    backend_.runFor(2.5);
    const std::filesystem::path out = PictureFolder(dir_);
    auto shot = [&](const std::string& name) {
        auto path = out / (name + ".png");
        EXPECT_TRUE(backend_.screenshot(path.string())) << name;
        auto image = Image::load(path.string());
        EXPECT_TRUE(image) << name;
        if (!image) image = Image::create(1, 1);
        return BoardShot(backend_, image);
    };
    auto tap = [&](const std::string& id) {
        ASSERT_TRUE(backend_.tap(id)) << id;
        backend_.runFor(0.01);
    };
    auto play = [&](std::initializer_list<std::pair<const char*, const char*>> moves) {
        for (auto [from, to] : moves) {
            tap(std::string("piece.") + from);
            tap(std::string("move.") + to);
            backend_.runFor(0.5);
        }
    };
    // On screen now: the view and all its parents neither hidden nor faded out.
    auto shown = [&](const std::string& id) {
        View* view = backend_.find(id);
        for (View* v = view; v; v = v->superview())
            if (v->isHidden() || v->presentationAlpha() < 0.01) return false;
        return view != nullptr;
    };
    // Two players on one device, so every move is made by taps.
    screen().applyGameStartWithMode(2, 1);
    backend_.runFor(0.5);
    auto start = shot("1-start");
    start.takeBareShades(squaresOnRanks("3456"));
    EXPECT_LT(start.covered("e4"), 0.05);
    EXPECT_GT(start.covered("e2"), 0.15);
    // White's pawns stand upright; black's are turned for the player across the table.
    for (const char* pawn : {"b2", "d2", "f2", "h2"}) EXPECT_LT(start.top(pawn), 0.4) << pawn;
    for (const auto& pawn : squaresOnRanks("7")) EXPECT_GT(start.top(pawn), 0.6) << pawn;

    tap("piece.e2");
    auto selection = shot("2-selection");
    selection.takeBareShades(start);
    // The selection frames e2; the two squares the pawn can reach are marked, the next one not.
    EXPECT_TRUE(shown("selection"));
    EXPECT_EQ(selection.view("selection"), selection.square("e2"));
    EXPECT_GT(selection.unlike("e3", start, "e3"), 4);
    EXPECT_GT(selection.unlike("e4", start, "e4"), 4);
    EXPECT_LT(selection.unlike("e5", start, "e5"), 1);

    tap("move.e4");
    backend_.runFor(0.2);
    auto flying = shot("3-flying");
    flying.takeBareShades(start);
    // The pawn has left e2 and not yet reached e4: it passes over e3.
    EXPECT_LT(flying.covered("e2"), 0.05);
    EXPECT_GT(flying.covered("e3"), 0.1);

    backend_.runFor(1.0);
    auto landed = shot("4-landed");
    landed.takeBareShades(start);
    // It stands on e4 as its neighbour stands on c2, a square of the same shade; e2 and e3 are bare.
    EXPECT_LT(landed.unlike("e4", landed, "c2"), 3);
    EXPECT_LT(landed.covered("e2"), 0.05);
    EXPECT_LT(landed.covered("e3"), 0.05);

    play({{"f7", "f6"}, {"d1", "h5"}});
    auto check = shot("5-check");
    check.takeBareShades(start);
    // The queen stands on h5 as she stood on d1 (both light squares); the notice of the check
    // stands over the board's middle.
    EXPECT_LT(check.unlike("h5", start, "d1"), 3);
    EXPECT_LT(check.covered("d1"), 0.05);
    EXPECT_TRUE(shown("notice"));
    const Rect notice = check.view("notice.box"), board = check.view("board");
    EXPECT_TRUE(notice.contains({board.midX(), board.midY()}));
    EXPECT_TRUE(contains(area(check.image()), notice));
    EXPECT_GT(difference(check.image(), notice, start.image(), notice), 8);

    play({{"g7", "g6"}, {"h5", "g6"}, {"h7", "g6"}, {"a2", "a3"}, {"g6", "g5"}, {"a3", "a4"},
          {"g5", "g4"}, {"b2", "b3"}, {"g4", "g3"}, {"b3", "b4"}, {"g3", "h2"}, {"c2", "c3"}});
    backend_.runFor(1.0);
    auto beforePromotion = shot("6-before-promotion");
    tap("piece.h2");
    tap("piece.g1");  // the marked knight
    backend_.runFor(0.6);
    auto promotion = shot("7-promotion");
    // The choice is black's: its paper covers the board's centre and reads from the far side
    // (the OK button above the pieces to choose from).
    const Rect centre = middle(board, 0.375);  // the board's middle quarter
    EXPECT_TRUE(shown("dialog.promotion"));
    EXPECT_TRUE(contains(promotion.view("dialog.promotion"), centre));
    EXPECT_TRUE(contains(area(promotion.image()), promotion.view("dialog.promotion")));
    EXPECT_GT(difference(promotion.image(), centre, beforePromotion.image(), centre), 30);
    EXPECT_LT(promotion.view("dialog.ok").maxY(), promotion.view("promotion.knight").y());

    tap("promotion.knight");
    tap("dialog.ok");
    backend_.runFor(1.5);
    auto promoted = shot("8-promoted");
    promoted.takeBareShades(start);
    ASSERT_TRUE(screen().judge()->History()->LastMove());
    EXPECT_EQ(screen().judge()->History()->LastMove()->ToString(), "B[h2ng1]");
    // Black's new knight on g1 looks as black's knight on b8 (both dark squares, both turned).
    EXPECT_LT(promoted.unlike("g1", promoted, "b8"), 3);
    EXPECT_LT(promoted.covered("h2"), 0.05);
    EXPECT_FALSE(shown("dialog.promotion"));

    screen().applyGameStartWithMode(2, 1);
    backend_.runFor(0.5);
    play({{"f2", "f3"}, {"e7", "e5"}, {"g2", "g4"}, {"d8", "h4"}});
    backend_.runFor(1.0);
    auto result = shot("9-result");
    EXPECT_EQ(screen().judge()->Status(), StatusOver);
    // Black won: the result box covers the board's centre, inside the screen, turned to black.
    EXPECT_TRUE(shown("dialog.message"));
    EXPECT_TRUE(contains(result.view("dialog.message"), centre));
    EXPECT_TRUE(contains(area(result.image()), result.view("dialog.message")));
    EXPECT_TRUE(contains(result.view("dialog.message"), result.view("dialog.text")));
    EXPECT_LT(result.view("dialog.ok").maxY(), result.view("dialog.text").y());
    EXPECT_GT(difference(result.image(), centre, start.image(), centre), 30);
    settle();
}

}  // namespace
