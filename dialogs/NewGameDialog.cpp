/*
 * Builds the new-game panel and carries out its choice. The constructor reads the current mode and
 * colour from the game screen. Each choice tap goes through choose, which writes gameMode_ or
 * checkerColorNo_ and runs layout again, so the selection marks and the colour caption follow.
 * okTapped applies the choice to the screen, or, while the computer holds the turn or an animation
 * runs, posts itself again on the main run loop and sets startPending_, which also blocks Cancel.
 */
#include "dialogs/NewGameDialog.h"

#include "core/BoardTypes.h"
#include "core/CheckersGameJudge.h"
#include "core/CheckersPlayer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"
#include "services/Settings.h"

using namespace platform;

namespace {

// The delay handed to RunLoop::post between two tries of Start.
constexpr double kRetryDelay = 0.1;

// Two pictures of a choice; when the first is missing both come from the fallback names.
std::pair<std::shared_ptr<Image>, std::shared_ptr<Image>> picturePair(const char* first, const char* second,
                                                                      const char* fallback1, const char* fallback2) {
    // When the first picture is missing, both fallbacks are used even if the second exists, so the
    // pair always comes from the same set.
    if (auto image = Image::named(first)) return {image, Image::named(second)};
    return {Image::named(fallback1), Image::named(fallback2)};
}

}  // namespace

std::shared_ptr<Button> NewGameDialog::choiceButton(const Rect& frame, std::shared_ptr<Image> image,
                                                   std::function<void()> tapped, int events, const char* testId) {
    auto button = std::make_shared<Button>(frame);
    if (image) button->setImage(std::move(image));
    button->addTarget(std::move(tapped), events);
    button->setTestId(testId);
    // Added on creation, so the order of calls fixes what is drawn over what.
    addSubview(button);
    return button;
}

std::shared_ptr<ImageView> NewGameDialog::mark(const char* picture, const char* testId) {
    // A decoration: a touch on it reaches the control beneath.
    auto view = std::make_shared<ImageView>(Image::named(picture));
    view->setUserInteractionEnabled(false);
    view->setTestId(testId);
    addSubview(view);
    return view;
}

NewGameDialog::NewGameDialog(DialogGameScreen* gameViewController)
    : NonModalDialog({0, 0, 320 * scaleFactor(), 310 * scaleFactor()}), gameViewController_(gameViewController) {
    float s = scaleFactor();
    // Moves the mode captions and lengthens the mode buttons by 4 points in English-compatible
    // locales, and by -1 point otherwise.
    double n = isLocaleEnglishCompatible() ? 4 : -1;
    setTestId("dialog.newgame");
    float buttonWidth = isLocaleEnglishCompatible() ? 90 : 100;
    auto ok = createDefaultButtonWithTitle("Start", action(&NewGameDialog::okTapped), buttonWidth);
    ok->setTestId("dialog.start");
    setOkButton(ok);
    addSubview(ok);
    cancelButton_ = createDefaultButtonWithTitle("Cancel", action(&NewGameDialog::cancelTapped), buttonWidth);
    cancelButton_->setTestId("dialog.cancel");
    addSubview(cancelButton_);

    addSubview(makeLabel("New Game", {0, 40 * s, 320 * s, 30 * s}, DialogFontTitle, TextAlignment::Center));
    game1Label_ = makeLabel("1 Player", {52 * s, (120 + n) * s, 96 * s, 30 * s}, DialogFontBody, TextAlignment::Center);
    game1Label_->setAdjustsFontSizeToFitWidth(true);
    addSubview(game1Label_);
    game2Label_ = makeLabel("2 Players", {174 * s, (120 + n) * s, 96 * s, 30 * s}, DialogFontBody, TextAlignment::Center);
    game2Label_->setAdjustsFontSizeToFitWidth(true);
    addSubview(game2Label_);

    auto [player1, player2] = picturePair("NewPlayer1", "NewPlayer2", "wKnight.png", "bKnight.png");
    auto picture = [&](double x, const std::shared_ptr<Image>& image) {
        auto view = std::make_shared<ImageView>(Rect{x * s, 90 * s, 30 * s, 30 * s});
        view->setImage(image);
        addSubview(view);
        return view;
    };
    game1Image_ = picture(85, player1);
    // The two-player choice shows the first and second player pictures side by side; the
    // one-player choice shows only the first.
    game2Image_ = picture(195, player1);
    game22Image_ = picture(218, player2);

    // With no picture and created after the labels and pictures, the mode buttons lie over them
    // and take taps anywhere on a choice.
    game1Button_ = choiceButton({52 * s, 90 * s, 96 * s, (60 + n) * s}, nullptr, action(&NewGameDialog::game1Tapped),
                                ControlEventTouchUpInside, "newgame.1player");
    game2Button_ = choiceButton({174 * s, 90 * s, 96 * s, (60 + n) * s}, nullptr, action(&NewGameDialog::game2Tapped),
                                ControlEventTouchUpInside, "newgame.2players");

    // With no screen the dialog starts in computer mode.
    gameMode_ = gameViewController_ ? gameViewController_->gameMode() : GameModeComputer;
    gameSelectionImage_ = mark("SelectionBig.png", "newgame.gamemark");

    myCheckersLabel_ = makeLabel("", {55 * s, (180 + n) * s, 140 * s, 30 * s}, DialogFontBody, TextAlignment::Left);
    myCheckersLabel_->setAdjustsFontSizeToFitWidth(true);
    myCheckersLabel_->setTestId("newgame.colorcaption");
    addSubview(myCheckersLabel_);

    auto [color1, color2] = picturePair("Color1", "Color2", "wRook.png", "bRook.png");
    // Colour buttons react on touch down, while the mode buttons wait for a touch that ends
    // inside.
    color1Button_ = choiceButton({200 * s, 180 * s, 30 * s, 30 * s}, color1, action(&NewGameDialog::color1Tapped),
                                 ControlEventTouchDown, "newgame.color1");
    color2Button_ = choiceButton({235 * s, 180 * s, 30 * s, 30 * s}, color2, action(&NewGameDialog::color2Tapped),
                                 ControlEventTouchDown, "newgame.color2");

    if (gameViewController_) {
        // Colours are numbered 1 and 2, so 3 - n swaps them.
        checkerColorNo_ = gameViewController_->checkerColorNo();
        // After a finished game the other colour is proposed.
        if (gameViewController_->wasGameEnd()) checkerColorNo_ = 3 - checkerColorNo_;
    }
    colorSelectionImage_ = mark("Selection.png", "newgame.colormark");
}

void NewGameDialog::layoutSubviewsInternal() {
    NonModalDialog::layoutSubviewsInternal();
    float s = scaleFactor();
    double W = bounds().width(), H = bounds().height();
    Rect start = okButton()->frame(), cancel = cancelButton_->frame();
    // Centres both buttons with a 10-point gap: with W = 320, two 90-point buttons and scale 1,
    // Start goes at 65 and Cancel at 165.
    double x = (W - start.width() - cancel.width() - 10 * s) / 2;
    okButton()->setFrame({x, H - start.height() - 40 * s, start.width(), start.height()});
    cancelButton_->setFrame({x + start.width() + 10 * s, H - cancel.height() - 40 * s, cancel.width(), cancel.height()});

    // Any mode other than these two puts the mark at y = -10, partly above the panel.
    Point mark = gameMode_ == GameModeComputer     ? Point{49, 87}
                 : gameMode_ == GameModeTwoPlayers ? Point{171, 87}
                                                   : Point{200, -10};
    gameSelectionImage_->setFrame({mark.x * s, mark.y * s, 100 * s, 65 * s});

    Rect b = (checkerColorNo_ == 1 ? color1Button_ : color2Button_)->frame();
    // On screens that are neither a pad nor retina the colour mark is one point larger each way.
    double c = !Screen::isPad() && !Settings::isRetina() ? 1 : 0;
    colorSelectionImage_->setFrame({b.x(), b.y() + 3 * s, b.width() + c, b.height() + c});

    myCheckersLabel_->setText(
        Bundle::localizedString(gameMode_ == GameModeTwoPlayers ? "Bottom Checkers" : "My Checkers"));
}

void NewGameDialog::choose(int* field, int value) {
    *field = value;
    // Layout sets the marks and caption from the fields, so it must run after each change.
    layoutSubviewsInternal();
}

void NewGameDialog::game1Tapped() { choose(&gameMode_, GameModeComputer); }
void NewGameDialog::game2Tapped() { choose(&gameMode_, GameModeTwoPlayers); }
void NewGameDialog::color1Tapped() { choose(&checkerColorNo_, 1); }
void NewGameDialog::color2Tapped() { choose(&checkerColorNo_, 2); }

void NewGameDialog::okTapped() {
    // One start per dialog: a second tap while a retry waits, or a tap after the start, does nothing.
    if (started_ || startPending_ || !gameViewController_) return;
    DialogGameScreen& screen = *gameViewController_;
    int c0 = checkerColorNo_;
    // The posted task holds a shared pointer to the dialog, keeping it alive until the retry runs;
    // the retry clears startPending_ before calling okTapped so the guard at the top does not stop
    // it.
    auto retry = [this] {
        startPending_ = true;
        auto self = std::static_pointer_cast<NewGameDialog>(sharedSelf());
        RunLoop::main().post(
            [self] {
                self->startPending_ = false;
                self->okTapped();
            },
            kRetryDelay);
    };
    const auto& judge = screen.judge();
    // True when it is the computer's turn in a one-player game and the judge still has a move
    // callback attached.
    if (judge && screen.gameMode() == GameModeComputer && judge->SecondPlayer() &&
        judge->TurnCheckerType() == judge->SecondPlayer()->MyCheckerType() && judge->OnMovePerformed()) {
        // The computer may be thinking: cut the old game loose from the screen; its search ends
        // against the old judge.
        judge->setOnGameEnd(nullptr);
        judge->setOnMovePerformed(nullptr);
        judge->setOnMoveSkipped(nullptr);
        judge->setOnMoveUndone(nullptr);
        // The callbacks are cleared before the retry; the retry checks this condition again.
        retry();
        return;
    }
    if (screen.animationInProgress()) {
        retry();
        return;
    }
    // Set before the screen is changed, so any tap arriving during or after the start does
    // nothing.
    started_ = true;
    screen.stopActivityGadget();
    // The colour is applied only when it changed, and before the game start that uses it.
    if (checkerColorNo_ != screen.checkerColorNo()) screen.applyCheckerColorNo(checkerColorNo_);
    screen.applyGameStartWithMode(gameMode_, c0);
    // The new game is saved before the dialog goes away.
    screen.saveGameState();
    dismissDialog();
}

void NewGameDialog::cancelTapped() {
    // Once "Start" waits for the old game to be cut loose, the new game goes ahead.
    if (startPending_ || started_) return;
    dismissDialog();
}
