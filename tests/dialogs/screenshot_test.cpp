// Every dialog over the real game screen, drawn headless. The pictures go to $DIALOG_SCREENSHOT_DIR
// when it is set (for looking at them), else to a temporary folder.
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

using namespace platform;

namespace {

struct Shot {
    const char* name;
    const char* device;
    bool landscape;
};

class DialogScreenshotTest : public GameScreenFixture, public ::testing::WithParamInterface<Shot> {};

// Counts the pixels that differ between two pictures of the same size.
int differingPixels(const Image& a, const Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
    int n = 0;
    for (int i = 0; i < a.pixelWidth() * a.pixelHeight(); ++i)
        n += std::memcmp(a.data() + 4 * i, b.data() + 4 * i, 3) != 0;
    return n;
}

TEST_P(DialogScreenshotTest, EachDialogIsDrawnOverTheBoard) {
    auto [name, device, landscape] = GetParam();
    launch(device, landscape);
    auto before = backend_.render();
    ASSERT_TRUE(before);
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
    // The dialog covers a good part of the screen.
    EXPECT_GT(differingPixels(*before, *after), before->pixelWidth() * before->pixelHeight() / 8);

    // Mid-transition pictures show the page turn.
    dialog->dismissDialog();
    runFor(0.2);
    ASSERT_TRUE(backend_.screenshot((shots_ / (stem + "-closing.png")).string()));
    runFor(1.0);
    auto closed = backend_.render();
    ASSERT_TRUE(closed);
    EXPECT_EQ(screen_.count("dialogClosed"), 1);
    EXPECT_FALSE(dialog->superview());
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
