/*
 * FakeScreen answers the dialogs' queries from public fields that a test sets, and records each
 * apply call or delegate call as a text line in calls, which count tallies. DialogFixture builds a
 * fresh sandbox and window for every test and resets the dialog transition counter. prepare and
 * flipIn wire a dialog the way the screen does and run the headless backend past the page flip.
 * ScopedLocale and UrlRecordingFixture replace the global bundle path and URL handler for one test
 * and put them back afterwards.
 */
#pragma once
// Dialogs over a stand-in game screen on the headless backend with the virtual clock: a window
// with a root view, the board's border view (what page-flip dialogs replace), a toolbar, a score
// gadget and a thinking indicator; a fake screen that records what the dialogs ask of it and is
// their delegate.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/DialogGameScreen.h"
#include "dialogs/NonModalDialog.h"
#include "dialogs/NonModalDialogDelegate.h"
#include "platform/audio/AudioOutput.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLOpener.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "services/SoundEngine.h"
#include "tests/support/TestSandbox.h"

class FakeScreen : public DialogGameScreen, public NonModalDialogDelegate {
public:
    int gameMode() const override { return gameMode_; }
    bool wasGameEnd() const override { return wasGameEnd_; }
    int checkerColorNo() const override { return checkerColorNo_; }
    const std::shared_ptr<CheckersGameJudge>& judge() const override { return judge_; }
    bool animationInProgress() const override { return animationInProgress_; }
    int difficulty() const override { return difficulty_; }
    bool autoDifficulty() const override { return autoDifficulty_; }
    int lockedOrientation() const override { return lockedOrientation_; }
    // Keeps the new orientation so later lockedOrientation reads return it, and also records the
    // call.
    void setLockedOrientation(int o) override {
        lockedOrientation_ = o;
        calls.push_back("setLockedOrientation " + std::to_string(o));
    }
    void applyCheckerColorNo(int n) override { calls.push_back("applyCheckerColorNo " + std::to_string(n)); }
    void applyGameStartWithMode(int mode, int turn) override {
        calls.push_back("applyGameStartWithMode " + std::to_string(mode) + " " + std::to_string(turn));
    }
    void applyDifficulty(int level, bool autoDifficulty) override {
        // The bool is written as a number, so a recorded call reads like "applyDifficulty 3 0".
        calls.push_back("applyDifficulty " + std::to_string(level) + " " + std::to_string(autoDifficulty));
    }
    void saveGameState() override { calls.push_back("saveGameState"); }
    void stopActivityGadget() override { calls.push_back("stopActivityGadget"); }
    void applyChosenUpgradeFigure(int figureType, const std::shared_ptr<ChessFigureMove>& move) override {
        // Keeps the move that was passed in so a test can inspect it after the dialog has chosen.
        lastMove = move;
        calls.push_back("applyChosenUpgradeFigure " + std::to_string(figureType));
    }
    void applyAcceptedWithdraw() override { calls.push_back("applyAcceptedWithdraw"); }
    void applyDeclinedWithdraw() override { calls.push_back("applyDeclinedWithdraw"); }

    void dialogClosing(NonModalDialog*) override { calls.push_back("dialogClosing"); }
    void dialogClosed(NonModalDialog*) override { calls.push_back("dialogClosed"); }
    void leaderboardsTapped() override { calls.push_back("leaderboardsTapped"); }

    // Counts only exact matches of the whole call text, arguments included.
    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }

    // Defaults: game mode 1, colour 1, difficulty 3 without auto difficulty, orientation 0 and no
    // judge.
    int gameMode_ = 1;
    bool wasGameEnd_ = false;
    int checkerColorNo_ = 1;
    std::shared_ptr<CheckersGameJudge> judge_;
    bool animationInProgress_ = false;
    int difficulty_ = 3;
    bool autoDifficulty_ = false;
    int lockedOrientation_ = 0;
    std::shared_ptr<ChessFigureMove> lastMove;
    std::vector<std::string> calls;
};

// Points the bundle at a folder whose strings table translates "Settings" as given (no pictures).
class ScopedLocale {
public:
    // The current resource path is saved before it is replaced, and the destructor restores it.
    explicit ScopedLocale(const std::string& settingsTranslation) : previous_(platform::Bundle::resourcePath()) {
        // The translation is written into the strings table as given, between double quotes.
        folder_.write("Localizable.strings", "\"Settings\" = \"" + settingsTranslation + "\";\n");
        platform::Bundle::setResourcePath(folder_.path());
    }
    ~ScopedLocale() { platform::Bundle::setResourcePath(previous_); }

private:
    TempFolder folder_;
    std::string previous_;
};

class DialogFixture : public ::testing::Test {
protected:
    // Each test gets a new sandbox, a transition counter of 1 and the phone profile.
    void SetUp() override {
        sandbox_.emplace();
        dir_ = sandbox_->path();
        NonModalDialog::setTransitionCounter(1);
        useDevice("phone");
    }

    // The sandbox ends at teardown rather than when the fixture object is destroyed.
    void TearDown() override { sandbox_.reset(); }

    // A fresh window with the stand-in screen views on the named device profile.
    void useDevice(const std::string& profile, bool landscape = false) {
        using namespace platform;
        // The profile is applied first, because the window and view sizes come from the screen
        // bounds it sets.
        Device::applyProfile(profile);
        auto& app = Application::shared();
        app.setStatusBarOrientation(landscape ? OrientationLandscapeLeft : OrientationPortrait);
        Rect box = app.screenBounds();
        window_ = std::make_shared<Window>(box);
        app.setKeyWindow(window_);
        window_->makeKeyAndVisible();
        root_ = std::make_shared<View>(box);
        root_->setBackgroundColor(Color::rgba(0.35, 0.22, 0.12));
        window_->addSubview(root_);
        // The board is a square as wide as the shorter screen edge, placed at y 40 below the
        // 40-high toolbar, with the 40-high scores strip just under it.
        double side = std::min(box.width(), box.height());
        boardBorder_ = std::make_shared<ImageView>(Rect{0, 40, side, side});
        boardBorder_->setBackgroundColor(Color::rgba(0.8, 0.7, 0.5));
        boardBorder_->setTestId("board");
        root_->addSubview(boardBorder_);
        toolbar_ = std::make_shared<View>(Rect{0, 0, box.width(), 40});
        scores_ = std::make_shared<View>(Rect{0, 40 + side, box.width(), 40});
        indicator_ = std::make_shared<View>(Rect{10, 10, 20, 20});
        root_->addSubview(toolbar_);
        root_->addSubview(scores_);
        root_->addSubview(indicator_);
    }

    // What the game screen does before a page flip.
    void prepare(NonModalDialog& dialog) {
        dialog.setDelegate(&screen_);
        // During the dialog the indicator, toolbar and scores are hidden, and the toolbar is also
        // disabled.
        dialog.setViewsToHide({indicator_, toolbar_, scores_});
        dialog.setViewsToDisable({toolbar_});
    }

    // Opens a dialog the way the screen's toolbar commands do and lets the page flip end.
    template <class D>
    std::shared_ptr<D> flipIn(std::shared_ptr<D> dialog) {
        prepare(*dialog);
        dialog->setAnimation(DialogAnimationTurn);
        dialog->presentDialogFromSubstitute(boardBorder_);
        runFor(0.81);
        // Returns the same dialog so a test can open it and keep the pointer in one step.
        return dialog;
    }

    void runFor(double seconds) { backend_.runFor(seconds); }
    // Shows whether a view is currently somewhere under the window.
    bool inTree(const platform::View& v) const { return v.isDescendantOf(window_.get()); }

    // Declared first, so the virtual clock exists before every other member and is destroyed after
    // them.
    platform::ScopedVirtualClock clock_;
    std::optional<TestSandbox> sandbox_;
    // The sandbox's folder: data/ is the game store's.
    std::filesystem::path dir_;
    FakeScreen screen_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<platform::View> root_;
    std::shared_ptr<platform::ImageView> boardBorder_;
    std::shared_ptr<platform::View> toolbar_, scores_, indicator_;
    platform::HeadlessBackend backend_{1.0};
};

// Dialogs that open links: the URLs are recorded instead of reaching a browser, and the opener
// answers `handlerAnswer`.
class UrlRecordingFixture : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // The handler records each URL and returns whatever handlerAnswer holds at the time of the
        // call.
        platform::URLOpener::setHandler([this](const std::string& url) {
            opened.push_back(url);
            return handlerAnswer;
        });
    }
    void TearDown() override {
        // Removed before the base teardown so that the handler, which captures this, cannot
        // outlive the fixture.
        platform::URLOpener::setHandler(nullptr);
        DialogFixture::TearDown();
    }
    std::vector<std::string> opened;
    bool handlerAnswer = true;
};
