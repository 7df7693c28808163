#include <cstring>

#include "ScreenFixture.h"
#include "core/CheckersBoardCell.h"
#include "core/CheckersBoardData.h"
#include "core/CheckersGameJudge.h"
#include "platform/ui/Label.h"
#include "screen/DrawingContext.h"
#include "services/Design.h"

using namespace platform;

namespace {

// RGB of the pixel at column x, row y counted from the top.
uint32_t rgb(const Image& image, int x, int y) {
    const uint8_t* p = image.data() + y * image.pitch() + x * 4;
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

std::shared_ptr<Image> plain(uint8_t r, uint8_t g, uint8_t b) {
    auto image = Image::create(4, 4);
    for (int i = 0; i < 16; ++i) {
        uint8_t* p = image->data() + 4 * i;
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    }
    return image;
}

bool samePixels(const std::shared_ptr<Image>& a, const std::shared_ptr<Image>& b) {
    return a && b && a->pixelWidth() == b->pixelWidth() && a->pixelHeight() == b->pixelHeight() &&
           std::memcmp(a->data(), b->data(), size_t(a->pitch()) * a->pixelHeight()) == 0;
}

TEST(DrawingContextTest, RetinaBoardPictureHasTwoPixelLinesAndInsetCells) {
    const uint32_t white = 0xffffff, dark = 0x0000ff, black = 0x000000;
    auto board = DrawingContext::drawBoard({576, 576}, 8, plain(255, 255, 255), plain(0, 0, 255));
    ASSERT_TRUE(board);
    ASSERT_EQ(board->pixelWidth(), 576);
    // Top-left cell is light, bottom-left dark (origin bottom-left, row i from the bottom).
    EXPECT_EQ(rgb(*board, 36, 36), white);
    EXPECT_EQ(rgb(*board, 36, 576 - 36), dark);
    // Lines 2 pixels wide centred on multiples of 72: pixels 71 and 72 are black.
    EXPECT_EQ(rgb(*board, 71, 36), black);
    EXPECT_EQ(rgb(*board, 72, 36), black);
    EXPECT_EQ(rgb(*board, 73, 36), dark);
    EXPECT_EQ(rgb(*board, 36, 71), black);
    EXPECT_EQ(rgb(*board, 36, 72), black);
    // Cells of side 70 drawn from c*j + 1: column 142 still belongs to cell 1, 143 is grid again.
    EXPECT_EQ(rgb(*board, 142, 36), dark);
    EXPECT_EQ(rgb(*board, 143, 36), black);
}

TEST(DrawingContextTest, SmallBoardPictureHasOnePixelLines) {
    const uint32_t white = 0xffffff, black = 0x000000;
    auto board = DrawingContext::drawBoard({288, 288}, 8, plain(255, 255, 255), plain(0, 0, 255));
    ASSERT_TRUE(board);
    // Vertical lines at x = 36k + 0.5 cover pixel column 36k exactly.
    EXPECT_EQ(rgb(*board, 36, 18), black);
    EXPECT_EQ(rgb(*board, 37, 18), 0x0000ffu);
    EXPECT_EQ(rgb(*board, 35, 18), white);
    // Horizontal lines at y = 36k - 0.5 from the bottom: the pixel row just above row 288 - 36k.
    EXPECT_EQ(rgb(*board, 18, 288 - 36), black);
    EXPECT_EQ(rgb(*board, 18, 288 - 37), white);
    EXPECT_FALSE(DrawingContext::create({0, 10}));
}

class BoardViewsTest : public ScreenFixture {};

TEST_F(BoardViewsTest, ViewsAreBoundToTheirSquaresAndShowTheStartPosition) {
    launch("phone");
    auto& s = screen();
    ASSERT_TRUE(s.judge());
    ASSERT_TRUE(s.boardView()->image());
    EXPECT_EQ(s.boardView()->image()->pixelWidth(), 576);  // the picture of the board, in pixels
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            auto cell = s.checkersW()[x + 8 * y]->associatedData();
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->Position(), MakeBoardPosition(x, y));
            EXPECT_EQ(s.possibleMoves()[x + 8 * y]->associatedData(), cell);
            EXPECT_EQ(s.checkersW()[x + 8 * y]->isHidden(), y >= 2 && y <= 5);
        }
    // a1 (index 56) shows the white rook of the current skin; e8 the black king.
    EXPECT_TRUE(samePixels(s.checkersW()[56]->image(), Design::designImage("wRook")));
    EXPECT_TRUE(samePixels(s.checkersW()[4]->image(), Design::designImage("bKing")));
    // Pieces lie above the markers: the piece view of a square is hit, not its marker.
    auto& board = *s.boardView();
    auto& subviews = board.subviews();
    auto indexOf = [&](const View* v) {
        for (size_t i = 0; i < subviews.size(); ++i)
            if (subviews[i].get() == v) return int(i);
        return -1;
    };
    EXPECT_GT(indexOf(s.checkersW()[0].get()), indexOf(s.possibleMoves()[63].get()));
    EXPECT_EQ(subviews.back(), s.movingCheckerView());
}

TEST_F(BoardViewsTest, ColourTwoShowsTheLocalSideBlackAndMirrorsTheBorder) {
    launch("phone");
    auto& s = screen();
    s.applyCheckerColorNo(2);
    s.applyGameStartWithMode(GameModeComputer, 1);  // the board and its border drawn for the colour
    EXPECT_TRUE(samePixels(s.checkersW()[56]->image(), Design::designImage("bRook")));
    // Letters read H to A from left to right: label 0 ("A") stands where the eighth slot is.
    auto& labels = s.borderLabels();
    EXPECT_EQ(labels[0]->text(), "A");
    EXPECT_GT(labels[0]->frame().x(), labels[7]->frame().x());
    // Digits read 1 to 8 from the top: label 16 ("8") stands lowest.
    EXPECT_EQ(labels[16]->text(), "8");
    EXPECT_GT(labels[16]->frame().y(), labels[23]->frame().y());
}

TEST_F(BoardViewsTest, TwoPlayerModeTurnsTheTopSideAndItsBorderLabels) {
    launch("phone");
    auto& s = screen();
    s.applyGameStartWithMode(GameModeTwoPlayers, 1);
    ASSERT_TRUE(Design::designImage("bKing"));
    auto turnedKing = turnedImage(*Design::designImage("bKing"));
    EXPECT_TRUE(samePixels(s.checkersW()[4]->image(), turnedKing));
    EXPECT_TRUE(samePixels(s.checkersW()[60]->image(), Design::designImage("wKing")));
    auto& labels = s.borderLabels();
    EXPECT_TRUE(labels[0]->transform().nearlyEquals(AffineTransform::rotation(3.1415927)));   // above
    EXPECT_TRUE(labels[8]->transform().isIdentity());                                          // below
    EXPECT_TRUE(labels[16]->transform().isIdentity());                                         // left
    EXPECT_TRUE(labels[24]->transform().nearlyEquals(AffineTransform::rotation(3.1415927)));  // right
    // Back to one player: nothing is turned.
    s.applyGameStartWithMode(GameModeComputer, 1);
    EXPECT_TRUE(samePixels(s.checkersW()[4]->image(), Design::designImage("bKing")));
    EXPECT_TRUE(labels[0]->transform().isIdentity());
}

class TapRecorder : public MainViewController {
public:
    void imageTapped(TapImageView* view) override { imageTaps.push_back(view); }
    void possibleMoveTapped(TapImageView* view) override { moveTaps.push_back(view); }
    std::vector<TapImageView*> imageTaps, moveTaps;
};

class TapDelegate : public AppDelegate {
public:
    bool didFinishLaunching() override {
        setMainViewController(std::make_shared<TapRecorder>());
        setWindow(std::make_shared<Window>(Application::shared().screenBounds()));
        window()->setRootViewController(mainViewController());
        window()->makeKeyAndVisible();
        return true;
    }
};

TEST_F(BoardViewsTest, TapsReachTheScreenThroughHitTesting) {
    Device::applyProfile("phone");
    auto tapDelegate = std::make_shared<TapDelegate>();
    delegate_ = tapDelegate;
    Application::shared().setDelegate(delegate_);
    Application::shared().launch();
    RunLoop::main().runOnce();
    backend_.runFor(2.5);  // the launch picture has faded and gone
    auto& s = static_cast<TapRecorder&>(screen());

    // A piece reports at once.
    ASSERT_TRUE(backend_.tap("piece.e2"));
    ASSERT_EQ(s.imageTaps.size(), 1u);
    EXPECT_EQ(s.imageTaps[0]->associatedData()->Position(), MakeBoardPosition(4, 6));
    // An empty square with its marker hidden reports nothing.
    View* e4 = backend_.find("move.e4");
    ASSERT_TRUE(e4);
    backend_.tapView(e4);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(s.moveTaps.empty());
    EXPECT_EQ(s.imageTaps.size(), 1u);
    // A shown marker reports on the next pass of the run loop.
    e4->setHidden(false);
    backend_.tapView(e4);
    EXPECT_TRUE(s.moveTaps.empty());
    RunLoop::main().runOnce();
    ASSERT_EQ(s.moveTaps.size(), 1u);
    EXPECT_EQ(s.moveTaps[0]->associatedData()->Position(), MakeBoardPosition(4, 4));
}

}  // namespace
