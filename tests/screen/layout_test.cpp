#include <cmath>
#include <string>
#include <tuple>

#include "ScreenFixture.h"
#include "screen/ActivityGadget.h"
#include "screen/ChessScoreGadget.h"
#include "screen/ScreenLayout.h"
#include "screen/ToolbarGadget.h"
#include "services/Durations.h"

using namespace platform;

namespace {

struct LayoutCase {
    const char* device;
    bool landscape;
    Rect border, board, score, toolbar, indicator;
    // The device as the layout sees it: portrait screen, pixels per point, the gadgets' own sizes.
    Size screen;
    double scale;
    Size scores, tools;
};

// Boxes on screen (frames in the root view's points).
const LayoutCase kCases[] = {
    {"phone", false, {0, 80, 320, 320}, {16, 16, 288, 288}, {0, 14, 320, 52}, {0, 430, 320, 50}, {0, 410, 320, 10},
     {320, 480}, 1, {320, 52}, {320, 50}},
    {"phone", true, {80, 0, 320, 320}, {16, 16, 288, 288}, {14, 0, 52, 320}, {415, 0, 50, 320}, {403.5, 0, 10, 320},
     {320, 480}, 1, {320, 52}, {320, 50}},
    {"tablet", false, {0, 128, 768, 768}, {40, 40, 688, 688}, {0, 12, 768, 104}, {144, 949, 480, 75}, {0, 916, 768, 10},
     {768, 1024}, 1, {768, 104}, {480, 75}},
    {"tablet", true, {128, 0, 768, 768}, {40, 40, 688, 688}, {12, 0, 104, 768}, {922.5, 144, 75, 480}, {909.25, 0, 10, 768},
     {768, 1024}, 1, {768, 104}, {480, 75}},
    // 375 x 667: d = round(146), N = 336, e = 19.5; toolbar at round(667 - 1.2 * 50); score 375 x 61.
    {"phone-6", false, {0, 146, 375, 375}, {19.5, 19.5, 336, 336}, {0, 42.5, 375, 61}, {27.5, 607, 320, 50},
     {0, 531, 375, 10}, {375, 667}, 2, {375, 61}, {320, 50}},
    // 320 x 568: d = 124 (not rounded); the toolbar is raised 10 points.
    {"phone-tall", false, {0, 124, 320, 320}, {16, 16, 288, 288}, {0, 36, 320, 52}, {0, 508, 320, 50},
     {0, 454, 320, 10}, {320, 568}, 2, {320, 52}, {320, 50}},
    // 414 x 736 at scale 3: N = 373.
    {"phone-plus", false, {0, 161, 414, 414}, {20.5, 20.5, 373, 373}, {0, 47, 414, 67}, {47, 676, 320, 50},
     {0, 585, 414, 10}, {414, 736}, 3, {414, 67}, {320, 50}},
};

// The layout alone, with no screen: the same boxes from the device's figures.
TEST(ScreenLayoutTest, BoxesFromTheDeviceAlone) {
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(std::string(c.device) + (c.landscape ? " landscape" : " portrait"));
        ScreenLayoutInput in;
        in.view = c.landscape ? Size{c.screen.height, c.screen.width} : c.screen;
        in.landscape = c.landscape;
        in.tablet = std::string(c.device) == "tablet";
        in.screen = c.screen;
        in.scale = c.scale;
        in.scores = c.scores;
        in.toolbar = c.tools;
        const ScreenLayout layout = LayOutScreen(in);
        EXPECT_TRUE(nearlyEqual(layout.boardBorder, c.border));
        EXPECT_TRUE(nearlyEqual(layout.board, c.board));
        EXPECT_TRUE(nearlyEqual(layout.scores, c.score));
        EXPECT_TRUE(nearlyEqual(layout.toolbar, c.toolbar));
        EXPECT_TRUE(nearlyEqual(layout.activity, c.indicator));
        EXPECT_EQ(BoardSide(c.screen.width, c.scale, in.tablet), c.board.width());
    }
}

class LayoutTest : public ScreenFixture, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void expectBoxes(const LayoutCase& c, const char* when) {
        SCOPED_TRACE(std::string(c.device) + (c.landscape ? " landscape " : " portrait ") + when);
        auto& s = screen();
        EXPECT_TRUE(nearlyEqual(s.boardBorderView()->frame(), c.border));
        EXPECT_TRUE(nearlyEqual(s.boardView()->frame(), c.board));
        EXPECT_TRUE(nearlyEqual(s.scoresGadget()->frame(), c.score));
        EXPECT_TRUE(nearlyEqual(s.toolbarGadget()->frame(), c.toolbar));
        EXPECT_TRUE(nearlyEqual(s.activityGadget()->frame(), c.indicator));
        // Turned gadgets keep their own size and turn their contents back.
        EXPECT_EQ(s.scoresGadget()->transform().isQuarterTurn(), c.landscape);
        EXPECT_EQ(s.toolbarGadget()->transform().isQuarterTurn(), c.landscape);
        EXPECT_EQ(s.activityGadget()->transform().isQuarterTurn(), c.landscape);
        EXPECT_EQ(s.scoresGadget()->bounds().size, s.scoresGadget()->getSize());
        // Square views: cell = floor(board width) / 8, index x + 8 y.
        double cell = std::floor(c.board.width()) / 8;
        EXPECT_TRUE(nearlyEqual(s.checkersW()[4 + 8 * 6]->frame(), Rect(4 * cell, 6 * cell, cell, cell)));
        EXPECT_TRUE(nearlyEqual(s.possibleMoves()[63]->frame(), Rect(7 * cell, 7 * cell, cell, cell)));
    }
};

TEST_P(LayoutTest, BoxesAfterOneLayoutPassAndAfterATurn) {
    const LayoutCase& c = GetParam();
    launch(c.device, c.landscape);
    expectBoxes(c, "at launch");

    // Turn to the other orientation and back: the boxes come back the same.
    int other = c.landscape ? OrientationPortrait : OrientationLandscapeLeft;
    int self = c.landscape ? OrientationLandscapeLeft : OrientationPortrait;
    ASSERT_TRUE(backend_.rotateTo(other));
    EXPECT_TRUE(screen().toolbarGadget()->isHidden());  // hidden while the turn runs
    backend_.runFor(0.5);
    EXPECT_FALSE(screen().toolbarGadget()->isHidden());
    ASSERT_TRUE(backend_.rotateTo(self));
    backend_.runFor(0.5);
    expectBoxes(c, "after turning");
}

// The border letters and digits stand centred on the board's columns and rows.
void expectBorderLettersOnTheBoard(MainViewController& s) {
    const Rect board = s.boardView()->frame();
    const double cell = board.width() / 8;
    const auto& labels = s.borderLabels();
    ASSERT_EQ(labels.size(), 32u);
    for (int i = 0; i < 32; ++i) {
        const Rect l = labels[i]->frame();
        const double centre = i < 16 ? l.x() + l.width() / 2 : l.y() + l.height() / 2;
        const double along = i < 16 ? board.x() : board.y();
        EXPECT_NEAR(centre, along + cell * (i % 8 + 0.5), 0.01) << labels[i]->text();
    }
}

TEST_P(LayoutTest, BorderLettersStandOnTheirColumnsAndRows) {
    const LayoutCase& c = GetParam();
    launch(c.device, c.landscape);
    expectBorderLettersOnTheBoard(screen());
}

INSTANTIATE_TEST_SUITE_P(Devices, LayoutTest, ::testing::ValuesIn(kCases));

class BoardBoxTest : public ScreenFixture {};

// The board takes its size from the layout of the view, not from the screen: on a 375-point phone
// a view of 320 x 480 holds the board, the picture and the border letters of a 320-point one.
TEST_F(BoardBoxTest, AViewSmallerThanTheScreenSizesTheBoardPictureAndLetters) {
    launch("phone-6");
    auto& s = screen();
    EXPECT_EQ(s.boardView()->pictureSize(), 672);
    s.view()->setFrame({0, 0, 320, 480});
    s.layoutSubviewsInternal();
    EXPECT_TRUE(nearlyEqual(s.boardBorderView()->frame(), Rect(0, 80, 320, 320)));
    EXPECT_TRUE(nearlyEqual(s.boardView()->frame(), Rect(16, 16, 288, 288)));
    // 288 points at scale 2.
    EXPECT_EQ(s.boardView()->pictureSize(), 576);
    ASSERT_TRUE(s.boardView()->image());
    EXPECT_EQ(s.boardView()->image()->pixelWidth(), 576);
    expectBorderLettersOnTheBoard(s);
}

// Every device in both orientations: the move labels keep clear of the player pictures and the
// clock, the longest record texts and clock texts fit their labels without shrinking below a
// readable size, and the toolbar icons are drawn at the size of their buttons.
class GadgetFitTest : public ScreenFixture, public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

TEST_P(GadgetFitTest, MoveTextsStayWholeAndClearOfThePicturesAndIconsFillTheirButtons) {
    const auto [device, landscape] = GetParam();
    launch(device, landscape);
    auto& g = *screen().scoresGadget();
    // The longest records: a capture with a promotion, numbered in the hundreds, either way round.
    for (size_t i = 0; i < g.scoreLabels().size(); ++i)
        g.scoreLabels()[i]->setText(!landscape && i % 2 == 1 ? "h7xg8=N .188" : "188. h7xg8=N");
    g.layoutSubviewsInternal();
    for (size_t i = 0; i < g.scoreLabels().size(); ++i) {
        const auto& label = *g.scoreLabels()[i];
        SCOPED_TRACE("label " + std::to_string(i) + " " + label.text());
        const Rect f = label.frame();
        for (const auto& picture : {g.imageView1(), g.imageView2(), g.centerImage()}) {
            const Rect p = picture->frame();
            EXPECT_TRUE(f.maxX() < p.x() || p.maxX() < f.x() || f.maxY() < p.y() || p.maxY() < f.y());
        }
        // Along its text (its own width, turned or not) the label holds the text at the smallest
        // size it may shrink to, and that size is still readable.
        ASSERT_TRUE(label.font());
        EXPECT_TRUE(label.adjustsFontSizeToFitWidth());
        const double needed = label.font()->measure(label.text()).width;
        EXPECT_GE(label.minimumScaleFactor(), 0.5);
        EXPECT_LE(needed * label.minimumScaleFactor(), label.bounds().width());
    }
    // The longest clock (six digits of minutes) stays within its minutes box too.
    g.showTime(kLongestGameDuration, kLongestGameDuration);
    for (int i : {0, 3}) {
        const auto& minutes = *g.timeLabels()[i];
        SCOPED_TRACE("clock " + minutes.text());
        EXPECT_TRUE(minutes.adjustsFontSizeToFitWidth());
        EXPECT_GE(minutes.minimumScaleFactor(), 0.5);
        EXPECT_LE(minutes.font()->measure(minutes.text()).width * minutes.minimumScaleFactor(), minutes.bounds().width());
    }
    for (const auto& button : screen().toolbarGadget()->buttons()) {
        auto icon = button->imageForState(ControlStateNormal);
        ASSERT_TRUE(icon);
        EXPECT_GE(icon->width(), button->bounds().width());
        EXPECT_GE(icon->height(), button->bounds().height());
    }
}

// Every move text, at every move number, as it is drawn (the rendered line at the device's pixel
// scale, after any shrinking): it keeps the gap to the player pictures and the clock's box.
TEST_P(GadgetFitTest, EveryMoveTextIsDrawnClearOfThePicturesAndTheClock) {
    const auto [device, landscape] = GetParam();
    launch(device, landscape);
    auto& g = *screen().scoresGadget();
    g.layoutSubviewsInternal();
    const double scale = Device::scale();
    // Pictures and clock box on screen; the gap is measured between boxes.
    const Rect pictures[] = {g.imageView1()->frameInRoot(), g.imageView2()->frameInRoot(), g.centerImage()->frameInRoot()};
    const auto gap = [](const Rect& a, const Rect& b) {
        return std::max(std::max(a.x() - b.maxX(), b.x() - a.maxX()), std::max(a.y() - b.maxY(), b.y() - a.maxY()));
    };
    // Ordinary captures and a capture with a promotion, the widest texts of their kind.
    const char* const moves[] = {"c3xd5", "b8xc8", "b7xa8=Q"};
    double closest = 1e9;
    std::string worst;
    for (int number = 1; number <= 300; ++number) {
        for (size_t i = 0; i < g.scoreLabels().size(); ++i) {
            auto& label = *g.scoreLabels()[i];
            for (const char* move : moves) {
                const std::string text = !landscape && i % 2 == 1 ? std::string(move) + " ." + std::to_string(number)
                                                                   : std::to_string(number) + ". " + move;
                label.setText(text);
                const auto drawn = label.drawnTextFrames(scale);
                ASSERT_EQ(drawn.size(), 1u) << text;
                const Rect onScreen = label.toRoot().apply(drawn[0]);
                for (const Rect& picture : pictures) {
                    const double d = gap(onScreen, picture);
                    if (d < closest) closest = d, worst = text + " in label " + std::to_string(i);
                }
            }
        }
    }
    EXPECT_GE(closest, 2.0 - 1e-9) << worst;
}

// Each player's lines of the move list (every other label, newest first) stand evenly spaced on
// the screen, both groups alike, and a whole number of points apart, so that they are drawn evenly
// at every whole pixel scale.
TEST_P(GadgetFitTest, MoveLinesAreEvenlySpaced) {
    const auto [device, landscape] = GetParam();
    launch(device, landscape);
    auto& g = *screen().scoresGadget();
    g.layoutSubviewsInternal();
    const auto& labels = g.scoreLabels();
    ASSERT_EQ(labels.size(), 6u);
    // The lines follow each other down the screen, turned or not.
    const auto at = [&](size_t i) { return labels[i]->frameInRoot().y(); };
    const double step = at(2) - at(0);
    EXPECT_NE(step, 0);
    EXPECT_NEAR(step, std::round(step), 1e-9);
    for (size_t group = 0; group < 2; ++group)
        for (size_t line = 1; line < 3; ++line) {
            SCOPED_TRACE("group " + std::to_string(group) + ", line " + std::to_string(line));
            EXPECT_NEAR(at(group + 2 * line) - at(group + 2 * (line - 1)), step, 1e-9);
        }
}

INSTANTIATE_TEST_SUITE_P(Devices, GadgetFitTest,
                         ::testing::Combine(::testing::Values("phone", "phone-tall", "phone-6", "phone-plus", "tablet"),
                                            ::testing::Bool()));

class OrientationLockTest : public ScreenFixture {};

TEST_F(OrientationLockTest, PortraitLockRefusesTurnsOnPhonesOnly) {
    launch("phone");
    screen().setLockedOrientation(1);
    EXPECT_EQ(screen().supportedInterfaceOrientations(), 2);
    EXPECT_FALSE(screen().shouldAutorotateToInterfaceOrientation(OrientationLandscapeLeft));
    EXPECT_FALSE(backend_.rotateTo(OrientationLandscapeLeft));
    screen().setLockedOrientation(0);
    EXPECT_EQ(screen().supportedInterfaceOrientations(), 30);
    EXPECT_TRUE(backend_.rotateTo(OrientationLandscapeLeft));
}

TEST_F(OrientationLockTest, TabletIgnoresTheLock) {
    launch("tablet");
    screen().setLockedOrientation(1);
    EXPECT_EQ(screen().supportedInterfaceOrientations(), 30);
    EXPECT_TRUE(backend_.rotateTo(OrientationLandscapeRight));
}

TEST(ToolbarGadgetTest, SizesAndTheTurnedRow) {
    ToolbarGadget bar(nullptr);
    bar.setSizeNo(3);
    EXPECT_EQ(bar.frame().size, (Size{480, 75}));
    EXPECT_TRUE(nearlyEqual(bar.buttons()[3]->frame(), Rect(337.5, 0, 75, 75)));
    EXPECT_TRUE(nearlyEqual(bar.backgroundImage()->frame(), Rect(30, 7.5, 420, 60)));
    bar.setSizeNo(1);
    bar.setContentTransform(AffineTransform::rotation(-M_PI / 2));
    EXPECT_TRUE(nearlyEqual(bar.buttons()[0]->frame(), Rect(225, 0, 50, 50)));
    EXPECT_TRUE(nearlyEqual(bar.buttons()[3]->frame(), Rect(45, 0, 50, 50)));
    EXPECT_TRUE(bar.buttons()[0]->transform().nearlyEquals(AffineTransform::rotation(M_PI / 2)));
    bar.setSizeNo(7);
    EXPECT_EQ(bar.bounds().size, (Size{0, 0}));
}

}  // namespace
