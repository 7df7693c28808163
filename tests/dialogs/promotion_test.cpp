/*
 * Checks ChooseFigureDialog, which picks the piece for a pawn promotion. The tests cover which
 * picture reports which piece, the default choice and the marker's place and stacking. They also
 * check the colour prefix for the pictures and the OK width per locale. The fixture builds a move
 * from {4, 1} to {4, 0} for a given side and presents the dialog with screen_ as delegate. OK must
 * send the chosen piece, then save, then close, and screen_ must receive the dialog's own move
 * object.
 */
#include "DialogFixture.h"
#include "core/BoardGameFactory.h"
#include "core/BoardTypes.h"
#include "core/ChessFigureMove.h"
#include "dialogs/ChooseFigureDialog.h"

using namespace platform;

namespace {

class PromotionTest : public DialogFixture {
protected:
    std::shared_ptr<ChessFigureMove> move(int side) {
        auto board = BoardGameFactory::current()->createBoardData();
        // A one-step move onto the edge row, with the side set on the move itself.
        auto m = std::make_shared<ChessFigureMove>(board, BoardPosition{4, 1}, BoardPosition{4, 0}, MoveTypeMove);
        m->setCheckerType(side);
        return m;
    }
    std::shared_ptr<ChooseFigureDialog> open(int side = CheckerTypeWhite, bool swapped = false) {
        auto d = std::make_shared<ChooseFigureDialog>(&screen_, move(side), swapped);
        d->setDelegate(&screen_);
        d->presentDialogOnParent(root_);
        runFor(0.6);
        return d;
    }
};

TEST_F(PromotionTest, EachPictureReportsItsKind) {
    const std::pair<const char*, int> cases[] = {{"promotion.queen", FigureQueen},
                                                 {"promotion.rook", FigureRook},
                                                 {"promotion.bishop", FigureBishop},
                                                 {"promotion.knight", FigureKnight}};
    for (auto [testId, kind] : cases) {
        // Calls are cleared each round so that the comparison below sees only this dialog's calls.
        screen_.calls.clear();
        auto d = open();
        // The touch on the picture itself chooses, even when the marker lies over it.
        backend_.tap("promotion.knight");
        // The second tap must override the knight, so the marker lying over a picture does not
        // swallow its touch.
        backend_.tap(testId);
        EXPECT_EQ(d->figureType(), kind) << testId;
        ASSERT_TRUE(backend_.tap("dialog.ok"));
        // The chosen kind's number is part of the call, followed by saving and then closing.
        EXPECT_EQ(screen_.calls, (std::vector<std::string>{"applyChosenUpgradeFigure " + std::to_string(kind),
                                                           "saveGameState", "dialogClosing"}));
        // The dialog passes on the move it was given, not a copy with different identity.
        EXPECT_EQ(screen_.lastMove, d->figureMove());
        runFor(0.5);
        EXPECT_EQ(screen_.calls.back(), "dialogClosed");
        EXPECT_FALSE(inTree(*d));
    }
}

TEST_F(PromotionTest, OkWithoutAChoicePromotesToAQueen) {
    auto d = open();
    EXPECT_EQ(d->figureType(), FigureQueen);
    backend_.tap("dialog.ok");
    // No tap leaves the queen, which the call reports as 2.
    EXPECT_EQ(screen_.calls.front(), "applyChosenUpgradeFigure 2");
}

TEST_F(PromotionTest, LayoutAndMarker) {
    auto d = open();
    EXPECT_TRUE(nearlyEqual(d->frame(), Rect(30, 140, 260, 200)));
    EXPECT_TRUE(nearlyEqual(d->game1Button()->frame(), Rect(34, 80, 40, 40)));
    EXPECT_TRUE(nearlyEqual(d->game4Button()->frame(), Rect(184, 80, 40, 40)));
    EXPECT_TRUE(nearlyEqual(d->okButton()->frame(), Rect(85, 146, 90, 24)));
    // The marker is the 40-point picture grown by 5 on each side: 34 - 5 = 29 and 40 + 10 = 50.
    EXPECT_TRUE(nearlyEqual(d->gameSelectionImage()->frame(), Rect(29, 75, 50, 50)));
    // Being the last subview, the marker is drawn above the pictures.
    EXPECT_EQ(d->subviews().back(), d->gameSelectionImage());
    backend_.tap("promotion.knight");
    backend_.tap("promotion.rook");
    EXPECT_EQ(d->figureType(), FigureRook);
    // The pictures are 50 apart (game4 at 34 + 3 * 50 = 184), so the rook is at 84 and its marker
    // at 79.
    EXPECT_TRUE(nearlyEqual(d->gameSelectionImage()->frame(), Rect(79, 75, 50, 50)));
    d->killDialog();

    // On a tablet the pictures double but the marker's margin stays 5 points.
    useDevice("tablet");
    auto big = open();
    EXPECT_TRUE(nearlyEqual(big->game1Button()->frame(), Rect(68, 160, 80, 80)));
    // 68 - 5 = 63 and 80 + 10 = 90, so the margin is still 5 at double size.
    EXPECT_TRUE(nearlyEqual(big->gameSelectionImage()->frame(), Rect(63, 155, 90, 90)));
}

TEST_F(PromotionTest, PictureColourFollowsTheSideAndTheSwap) {
    // The swap flag inverts the prefix that the side alone would give.
    EXPECT_STREQ(ChooseFigureDialog::colorPrefix(CheckerTypeWhite, false), "w");
    EXPECT_STREQ(ChooseFigureDialog::colorPrefix(CheckerTypeBlack, false), "b");
    EXPECT_STREQ(ChooseFigureDialog::colorPrefix(CheckerTypeWhite, true), "b");
    EXPECT_STREQ(ChooseFigureDialog::colorPrefix(CheckerTypeBlack, true), "w");
    // Colour number 2, side 0 promoting: the black queen's picture.
    auto d = open(CheckerTypeWhite, true);
    auto shown = d->game1Button()->imageForState(ControlStateNormal);
    auto black = Image::named("bQueen.png"), white = Image::named("wQueen.png");
    ASSERT_TRUE(shown && black && white);
    // Compares width and then raw bytes over pitch times height rows.
    auto samePixels = [](const Image& a, const Image& b) {
        return a.pixelWidth() == b.pixelWidth() &&
               std::equal(a.data(), a.data() + a.pitch() * a.pixelHeight(), b.data());
    };
    EXPECT_TRUE(samePixels(*shown, *black));
    EXPECT_FALSE(samePixels(*shown, *white));
}

TEST_F(PromotionTest, TheLocaleSetsTheOkWidth) {
    ScopedLocale polish("Ustawienia");
    // The OK width is set at construction, without presenting: 100 in this locale, against 90 in
    // the phone layout.
    auto d = std::make_shared<ChooseFigureDialog>(&screen_, move(0), false);
    EXPECT_DOUBLE_EQ(d->okButton()->frame().width(), 100);
}

}  // namespace
