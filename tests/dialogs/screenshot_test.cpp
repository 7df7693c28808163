// Every dialog over the real game screen, drawn headless and checked where the view tree says
// things stand: the dialog's paper over the board's centre, the board dimmed or the toolbar gone
// around it, and the board back as it was once the dialog has closed. The pictures go to
// $CHESS_SCREENSHOT_DIR when it is set (for looking at them), else to a temporary folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>

#include "GameScreenFixture.h"
#include "core/BoardGameFactory.h"
#include "core/BoardTypes.h"
#include "core/ChessFigureMove.h"
#include "dialogs/ChooseFigureDialog.h"
#include "dialogs/HelpDialog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/NewGameDialog.h"
#include "dialogs/RatingsDialog.h"
#include "dialogs/SettingsDialog.h"
#include "dialogs/SkinView.h"
#include "dialogs/SurrenderDialog.h"
#include "dialogs/WithdrawDialog.h"
#include "tests/support/ScreenPixels.h"

using namespace platform;
using namespace screen_pixels;

namespace {

struct Shot {
    const char* name;
    const char* device;
    bool landscape;
};

class DialogScreenshotTest : public GameScreenFixture, public ::testing::WithParamInterface<Shot> {};

TEST_P(DialogScreenshotTest, EachDialogIsDrawnOverTheBoard) {
    auto [name, device, landscape] = GetParam();
    launch(device, landscape);
    auto before = backend_.render();
    ASSERT_TRUE(before);
    // Where the board, its four middle squares and the toolbar stand before the dialog comes.
    ASSERT_TRUE(backend_.find("board") && backend_.find("boardBorder") && backend_.find("toolbar"));
    const Rect boardBox = place(*backend_.find("board")), border = place(*backend_.find("boardBorder"));
    const Rect toolbar = place(*backend_.find("toolbar"));
    const Rect centre = middle(boardBox, 0.375);  // the board's middle quarter
    std::vector<Rect> middleSquares;
    for (const char* square : {"d4", "e4", "d5", "e5"})
        middleSquares.push_back(middle(place(*backend_.find(std::string("piece.") + square))));
    // The corner of the board's wooden frame, left free by the dialogs laid over the board.
    const Rect corner{border.x(), border.y(), border.width() / 20, border.height() / 20};
    std::string shot(name);
    std::shared_ptr<NonModalDialog> dialog;
    auto board = BoardGameFactory::current()->createBoardData();
    if (shot == "message") {
        dialog = std::make_shared<MessageBox>("You won!");
    } else if (shot == "withdraw") {
        dialog = std::make_shared<WithdrawDialog>(&screen_);
    } else if (shot == "promotion") {
        auto move = std::make_shared<ChessFigureMove>(board, BoardPosition{0, 1}, BoardPosition{0, 0}, MoveTypeMove);
        move->setCheckerType(CheckerTypeWhite);
        dialog = std::make_shared<ChooseFigureDialog>(&screen_, move, false);
    } else if (shot == "newgame") {
        dialog = std::make_shared<NewGameDialog>(&screen_);
    } else if (shot == "settings" || shot == "skins") {
        dialog = std::make_shared<SettingsDialog>(&screen_);
    } else if (shot == "help" || shot == "credits") {
        dialog = std::make_shared<HelpDialog>(Rect{});
    } else if (shot == "ratings") {
        dialog = std::make_shared<RatingsDialog>(&screen_);
    } else if (shot == "surrender") {
        dialog = std::make_shared<SurrenderDialog>(&screen_);
    }
    ASSERT_TRUE(dialog);
    dialog->setDelegate(&screen_);
    bool overlay = shot == "message" || shot == "withdraw" || shot == "promotion" || shot == "surrender";
    if (overlay) {
        dialog->presentDialogOnParent(game().view());
    } else {
        dialog->setViewsToHide({game().toolbarGadget()});
        dialog->setViewsToDisable({game().toolbarGadget()});
        dialog->setAnimation(DialogAnimationTurn);
        dialog->presentDialogFromSubstitute(game().boardBorderView());
    }
    // Pictures in the middle of each opening phase.
    std::string stem = shot + "-" + device + (landscape ? "-landscape" : "");
    runFor(0.2);
    ASSERT_TRUE(backend_.screenshot((shots_ / (stem + "-opening1.png")).string()));
    runFor(0.4);
    ASSERT_TRUE(backend_.screenshot((shots_ / (stem + "-opening2.png")).string()));
    runFor(0.4);
    // The help page's credits and the settings dialog's skin chooser are opened from the dialog.
    if (shot == "credits") {
        static_cast<HelpDialog&>(*dialog).handleDialogString("/Credits");
        runFor(1.01);
    } else if (shot == "skins") {
        static_cast<SettingsDialog&>(*dialog).changeSkinTapped();
        runFor(0.6);
        auto* chooser = dynamic_cast<SkinView*>(dialog->viewWithTestId("dialog.skins"));
        ASSERT_TRUE(chooser);
        ASSERT_TRUE(backend_.screenshot((shots_ / (stem + "-first.png")).string()));
        // The next skin's page, half-way and at rest, after a tap on the page control.
        auto& dots = *chooser->pageView();
        backend_.tapAt(dots.convertToRoot({dots.dotRect(dots.currentPage()).maxX() + 10, dots.bounds().height() / 2}));
        runFor(0.15);
        ASSERT_TRUE(backend_.screenshot((shots_ / (stem + "-scrolling.png")).string()));
        runFor(0.2);
    }
    if (std::getenv("DIALOG_DUMP")) std::cerr << backend_.dumpTree();
    auto path = shots_ / (stem + ".png");
    ASSERT_TRUE(backend_.screenshot(path.string()));
    auto after = Image::load(path.string());
    ASSERT_TRUE(after);
    // The dialog's paper lies on the screen over the board's centre, where the dark squares no
    // longer show (the skin chooser shows small boards of its own there).
    const Rect paper = place(*dialog);
    EXPECT_TRUE(contains(area(*after), paper));
    EXPECT_TRUE(contains(paper, centre));
    EXPECT_GT(difference(*before, centre, *after, centre), 25);
    if (shot != "skins") {
        for (const Rect& square : middleSquares) {
            Rgb was = mean(*before, square), is = mean(*after, square);
            EXPECT_GT(is.lightness(), 140) << is;
            if (was.lightness() < 150) {
                EXPECT_GT(is.distance(was), 40) << "dark square still shows: " << is;
            }
        }
    }
    if (overlay) {
        // The board around the paper is dimmed.
        EXPECT_FALSE(overlaps(paper, corner));
        EXPECT_LT(mean(*after, corner).lightness(), 0.7 * mean(*before, corner).lightness());
    } else {
        // The page takes the board's place and the toolbar is gone.
        EXPECT_GT(coverage(*before, toolbar, Rgb{0, 0, 0}, 60), 0.05);
        EXPECT_LT(coverage(*after, toolbar, Rgb{0, 0, 0}, 60), 0.01);
    }

    // Mid-transition pictures show the page turn.
    dialog->dismissDialog();
    runFor(0.2);
    ASSERT_TRUE(backend_.screenshot((shots_ / (stem + "-closing.png")).string()));
    runFor(1.0);
    auto closed = backend_.render();
    ASSERT_TRUE(closed);
    EXPECT_EQ(screen_.count("dialogClosed"), 1);
    EXPECT_FALSE(dialog->superview());
    // The board, its frame and the toolbar look as they did before the dialog.
    EXPECT_LT(difference(*before, boardBox, *closed, boardBox), 1);
    EXPECT_LT(difference(*before, corner, *closed, corner), 1);
    EXPECT_LT(difference(*before, toolbar, *closed, toolbar), 1);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogScreenshotTest,
                         ::testing::Values(Shot{"message", "phone", false}, Shot{"withdraw", "phone", false},
                                           Shot{"promotion", "phone", false}, Shot{"newgame", "phone", false},
                                           Shot{"settings", "phone", false}, Shot{"settings", "phone-6", false},
                                           Shot{"newgame", "tablet", false}, Shot{"promotion", "tablet", false},
                                           Shot{"settings", "tablet", false},
                                           Shot{"settings", "phone", true}, Shot{"help", "phone", false},
                                           Shot{"credits", "phone", false}, Shot{"ratings", "phone", false},
                                           Shot{"surrender", "phone", false}, Shot{"skins", "phone", false},
                                           Shot{"help", "tablet", false}, Shot{"credits", "phone-6", false},
                                           Shot{"ratings", "tablet", false}, Shot{"help", "phone", true}),
                         [](const auto& info) {
                             std::string n = std::string(info.param.name) + "_" + info.param.device +
                                             (info.param.landscape ? "_landscape" : "");
                             for (auto& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
