/*
 * Runs the main game screen. viewDidLoad builds the board, score, toolbar and activity views, and
 * layoutSubviewsInternal places them from LayOutScreen for the current orientation. On first
 * appearance the splash fades and startLaunchGame either replays the stored game (startSavedGame)
 * or starts a fresh one. startGameWithComputer always drops the old judge, builds players and a
 * new judge from the current BoardGameFactory, replays any moves and only then registers this
 * controller for the judge's callbacks. savedGameState_ is the one record shared by loading and
 * every save.
 */
#include "screen/MainViewController.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "chess/ApplyMoveRecord.h"
#include "core/BoardGameFactory.h"
#include "core/CheckersAutoPlayer.h"
#include "core/CheckersBoardCell.h"
#include "core/CheckersBoardData.h"
#include "core/CheckersGameHistory.h"
#include "core/CheckersGameJudge.h"
#include "core/CheckersPlayer.h"
#include "core/CheckersPlayerBrain.h"
#include "core/CheckersPlayerBrainController.h"
#include "core/ChessFigure.h"
#include "core/ChessFigureMove.h"
#include "core/MoveRecord.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "screen/ActivityGadget.h"
#include "screen/ChessScoreGadget.h"
#include "screen/ScreenLayout.h"
#include "dialogs/NonModalDialog.h"
#include "services/AppVersion.h"
#include "services/DataManager.h"
#include "services/DefaultsKeys.h"
#include "services/GameState.h"
#include "services/Settings.h"
#include "services/SoundEngine.h"

using namespace platform;

namespace {

bool tablet() { return Screen::isPad(); }

}  // namespace

MainViewController::MainViewController() {
    // With no factory the starting difficulty is 3.
    difficulty_ = BoardGameFactory::current() ? BoardGameFactory::current()->startBrainLevel() : 3;
    boardSizeID_ = 2;
    auto defaults = AppVersion::userDefaults();
    if (defaults) {
        // A stored number beyond an int's range reads as absent, never cut round to another size.
        if (auto board = defaults->intValue(defaults_keys::kBoardPreference); board && *board > 0) boardSizeID_ = *board;
    }
    // Stores the current size as the pending one, so the next fresh game finds the pending size
    // equal to boardSizeID_ and changes nothing.
    applyBoardSize(boardSizeID_);
}

MainViewController::~MainViewController() {
    // The judge may still be running a computer move; detaching its delegates keeps it from
    // calling back into a destroyed controller.
    if (judge_) judge_->setAllDelegates(nullptr);
}

void MainViewController::applyBoardSize(int size) {
    if (auto defaults = AppVersion::userDefaults()) {
        // Only the pending key is written; the board key itself is rewritten when the next fresh
        // game starts.
        defaults->setInteger(size, defaults_keys::kNextBoardPreference);
        defaults->synchronize();
    }
}

// ---- View life ------------------------------------------------------------------------------

void MainViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(Color::black());
    root->setUserInteractionEnabled(true);

    activityGadget_ = ActivityGadget::create(Rect{});
    activityGadget_->setDimAlpha(false);
    root->addSubview(activityGadget_);

    boardBorderView_ = std::make_shared<ImageView>(Settings::imageNamed("woodCanvas"));
    boardBorderView_->setUserInteractionEnabled(true);
    boardBorderView_->setTestId("boardBorder");
    root->addSubview(boardBorderView_);

    // The board view is added inside the wooden border before it is built, and the border labels
    // are built on that same border view afterwards.
    boardBorderView_->addSubview(boardView_);
    buildBoard();

    scoresGadget_ = ChessScoreGadget::create(Rect{});
    scoresGadget_->setTestId("score");
    root->addSubview(scoresGadget_);

    toolbarGadget_ = std::make_shared<ToolbarGadget>(this);
    toolbarGadget_->setTestId("toolbar");
    toolbarGadget_->setTintColor(Color::white());
    root->addSubview(toolbarGadget_);

    buildBorderLabels();
    // The first layout needs all gadgets to exist, since layoutSubviewsInternal reads the score
    // and toolbar sizes.
    layoutSubviewsInternal();
    // Sounds not prepared ahead are loaded when first played, so a refused thread costs a delay only.
    (void)startThread(&MainViewController::prepareSounds, "prepare sounds");
}

void MainViewController::prepareSounds() {
    for (const char* name : {"Select", "Drop", "PaperShift", "Queen", "Draw", "Win", "Lost"})
        SoundEngine::instance().prepareSound(name);
}

void MainViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The splash is shown only until fadeSplash clears isInitialLaunch_.
    if (isInitialLaunch_) showSplash();
    layoutSubviewsInternal();
}

void MainViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    layoutSubviewsInternal();
    if (!isInitialLaunch_) return;
    // The queued fade holds the controller weakly and runs 0.1 seconds later, after the launch
    // game below has been started.
    std::weak_ptr<MainViewController> weak = self();
    RunLoop::main().post(
        [weak] {
            if (auto s = weak.lock()) s->fadeSplash();
        },
        0.1);
    startLaunchGame();
}

void MainViewController::showSplash() {
    if (!splashView_) {
        splashView_ = std::make_shared<ImageView>(Rect{});
        splashView_->setTestId("splash");
        view()->addSubview(splashView_);
    }
    bool landscape = isLandscape(Application::shared().statusBarOrientation());
    // Both phone and tablet use the same landscape picture; only the portrait name differs.
    std::string name = tablet() ? (landscape ? "Default-Landscape" : "Default-Portrait")
                                : (landscape ? "Default-Landscape" : "Default");
    auto image = Settings::image(name);
    if (!image) image = Image::named(name);  // no size variant for this screen: the plain picture
    splashView_->setImage(image);
    splashView_->setAlpha(1);
    splashView_->setHidden(false);
}

void MainViewController::fadeSplash() {
    // The first call clears the flag, so any later call returns at once and the fade runs once.
    if (!isInitialLaunch_) return;
    isInitialLaunch_ = false;
    if (!splashView_) return;
    std::weak_ptr<MainViewController> weak = self();
    auto splash = splashView_;
    // A 2-second fade to transparent; the completion then hides and detaches the splash.
    Animation::animate(
        2.0, [splash] { splash->setAlpha(0); },
        [weak](bool) {
            if (auto s = weak.lock()) s->fadeSplashStopped();
        });
}

void MainViewController::fadeSplashStopped() {
    if (!splashView_) return;
    splashView_->setHidden(true);
    splashView_->removeFromSuperview();
    splashView_.reset();
}

// ---- Board picture and square views -----------------------------------------------------------

void MainViewController::buildBoard() { boardView_->build(this); }

void MainViewController::buildBorderLabels() { boardView_->buildBorderLabels(*boardBorderView_); }

void MainViewController::layoutBorderLabels() {
    // The second argument is true only in two-player mode.
    boardView_->layoutBorderLabels(checkerColorNo_, gameMode_ == GameModeTwoPlayers);
}

void MainViewController::bindBoardToData(const std::shared_ptr<CheckersBoardData>& board) { boardView_->bind(board); }

BoardView::Look MainViewController::look() const {
    // The look carries no board data while there is no judge.
    return {checkerColorNo_, gameMode_ == GameModeTwoPlayers, judge_ ? judge_->data() : nullptr};
}

std::shared_ptr<Image> MainViewController::getImageForChecker(const std::shared_ptr<Checker>& checker) const {
    return BoardView::pieceImage(checker, look());
}

std::shared_ptr<Image> MainViewController::getImageForCheckerMove(const std::shared_ptr<CheckerMove>& move,
                                                                  bool after) const {
    return BoardView::moveImage(move, after, look());
}

void MainViewController::presentBoard() {
    // Nothing is presented until build has made the selection view.
    if (!boardView_->selectionView()) return;
    // The computer's thread may be changing the squares: they are read under the judge's lock.
    if (judge_) judge_->withBoard([&](const auto&) { boardView_->present(look()); });
    else boardView_->present(look());
    scoresGadget_->showScore();
    scoresGadget_->showTime();
}

// ---- Layout -----------------------------------------------------------------------------------

void MainViewController::layoutSubviewsInternal(int o) {
    // Called from the constructor path and rotation callbacks too, it does nothing before the view
    // is loaded.
    if (!isViewLoaded()) return;
    // An orientation of 0 means the current status-bar orientation.
    if (o == 0) o = Application::shared().statusBarOrientation();
    const bool pad = tablet();
    ScreenLayoutInput in;
    in.view = view()->frame().size;
    // Before the view has a size, the screen bounds stand in for it.
    if (in.view.width <= 0 || in.view.height <= 0) in.view = Application::shared().screenBounds().size;
    in.landscape = isLandscape(o);
    in.tablet = pad;
    const ScreenSize screen = Settings::screenSize();
    in.screen = {screen.width, screen.height};
    in.scale = Screen::scale();
    // The gadgets' sizes follow the device, and the layout follows their sizes.
    scoresGadget_->setSizeNo(pad ? 1 : 0);
    toolbarGadget_->setSizeNo(pad ? 3 : 1);
    in.scores = scoresGadget_->getSize();
    in.toolbar = toolbarGadget_->bounds().size;
    // The layout depends on the gadget sizes, so the size numbers above must be set before getSize
    // and bounds are read.
    const ScreenLayout layout = LayOutScreen(in);

    boardBorderView_->setFrame(layout.boardBorder);
    boardView_->place(layout);
    // layoutBoard ignores its argument and only lays out the squares.
    layoutBoard(0);

    // Turned gadgets turn their contents back.
    const double quarter = std::numbers::pi / 2;
    const AffineTransform none = AffineTransform::identity();
    // In landscape the score gadget is turned a quarter turn one way and its contents a quarter
    // turn back, so its text stays upright. The content transform must be set before the gadget's
    // own layout below, because the gadget's portrait() reads it.
    scoresGadget_->setTransform(in.landscape ? AffineTransform::rotation(-quarter) : none);
    scoresGadget_->setContentTransform(in.landscape ? AffineTransform::rotation(quarter) : none);
    scoresGadget_->setFrame(layout.scores);
    scoresGadget_->layoutSubviewsInternal();
    // The toolbar itself is not turned; only its contents are.
    toolbarGadget_->setContentTransform(in.landscape ? AffineTransform::rotation(-quarter) : none);
    toolbarGadget_->setFrame(layout.toolbar);
    activityGadget_->setTransform(in.landscape ? AffineTransform::rotation(quarter) : none);
    activityGadget_->setFrame(layout.activity);
    activityGadget_->setWidth(layout.area.width);

    layoutBorderLabels();

    if (splashView_) splashView_->setFrame(layout.splash);
    // An open dialog is laid out again for the new size.
    if (activeDialog_) activeDialog_->layoutSubviewsInternal();
}

void MainViewController::layoutBoard(int) { boardView_->layoutSquares(); }

int MainViewController::supportedInterfaceOrientations() {
    if (tablet()) return OrientationMaskAll;
    // On a phone with a locked orientation number 1 to 4, only that orientation's mask bit is
    // allowed; for example 1 gives mask 2.
    if (lockedOrientation_ >= 1 && lockedOrientation_ <= 4) return 1 << lockedOrientation_;
    return OrientationMaskAll;
}

bool MainViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
    if (tablet()) return true;
    // A phone rotates freely when unlocked and otherwise only into the locked orientation.
    return lockedOrientation_ == 0 || lockedOrientation_ == orientation;
}

void MainViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
    // The gadgets stay hidden while the rotation animates and are shown again in
    // didRotateFromInterfaceOrientation.
    toolbarGadget_->setHidden(true);
    scoresGadget_->setHidden(true);
    layoutSubviewsInternal(orientation);
}

void MainViewController::didRotateFromInterfaceOrientation(int fromOrientation) {
    toolbarGadget_->setHidden(false);
    scoresGadget_->setHidden(false);
    ViewController::didRotateFromInterfaceOrientation(fromOrientation);
    // On a tablet still in its first launch, the splash picture is chosen again for the new
    // orientation.
    if (tablet() && isInitialLaunch_) showSplash();
    layoutSubviewsInternal();
}

// ---- Games ------------------------------------------------------------------------------------

void MainViewController::startLaunchGame() {
    // The first appearance comes on the loop's first pass, which a program stopped at once skips;
    // the loop still turns while it winds down.
    if (ended_) return;
    if (auto dm = DataManager::instance()) {
        // The screen lives as long as the process; the service holds it weakly.
        struct Forward : DataManagerDelegate {
            std::weak_ptr<MainViewController> screen;
            void handleExternalDataChanged() override {
                if (auto s = screen.lock()) s->handleExternalDataChanged();
            }
        };
        // A single static forwarder lives for the whole process and is pointed at this controller
        // on each launch; it holds the screen weakly.
        static std::shared_ptr<Forward> forward = std::make_shared<Forward>();
        forward->screen = self();
        dm->setDelegate(forward);
    }
    // A fresh game starts only when no stored game was loaded, so a restored game is not replaced.
    if (!startSavedGame())
        startGameWithComputer(gameMode_ == GameModeComputer, gameStartTurn_ == 1, std::string());
}

bool MainViewController::startSavedGame() {
    auto dm = DataManager::instance();
    // A null result from the store means there is no stored game.
    savedGameState_ = dm ? dm->loadGameState() : nullptr;
    const bool loaded = savedGameState_ != nullptr;
    if (!loaded) {
        // A new record is made and saved at once with no live judge data, so later saves rewrite
        // this record rather than adding another.
        savedGameState_ = dm ? dm->createGameState() : std::make_shared<GameState>();
        saveGameStateWithLiveDataLocked(false);
    }
    bool draw = false;
    if (auto record = savedGameState_) {
        auto v = record->values();
        auto factory = BoardGameFactory::current();
        // Each restored value falls back to the controller's current value when the record lacks
        // it.
        applyCheckerColorNo(v.restoredPlayer1Color(checkerColorNo_));
        int level = v.restoredDifficulty(difficulty_);
        // A stored level below the factory's minimum becomes the start level; levels above the
        // maximum are clamped in applyDifficulty.
        if (factory && level < factory->minBrainLevel()) level = factory->startBrainLevel();
        applyDifficulty(level, v.restoredAutoDifficulty());
        gameMode_ = v.restoredGameMode(gameMode_);
        gameStartTurn_ = v.restoredStartPlayer(gameStartTurn_);
        wasGameEnd_ = v.restoredGameEnded();
        draw = v.storedAsDrawn();
    }
    auto standard = UserDefaults::standard();
    // An absent sound preference leaves the mute state as it is.
    if (auto sounds = standard->boolValue(defaults_keys::kSoundsPreference)) SoundEngine::instance().setMuted(!*sounds);
    // Only an explicit false locks the orientation, to orientation 1; absent or true leaves the
    // lock unchanged.
    if (auto rotation = standard->boolValue(defaults_keys::kRotationPreference); rotation && !*rotation)
        lockedOrientation_ = 1;
    if (loaded) {
        // A record without moves gives an empty string, which startGameWithComputer treats as a
        // fresh game and ignores the draw flag.
        std::string moves = savedGameState_->moves().value_or("");
        startGameWithComputer(gameMode_ == GameModeComputer, gameStartTurn_ == 1, moves, draw);
    }
    return loaded;
}

void MainViewController::applyGameStartWithMode(int mode, int turn) {
    gameMode_ = mode;
    gameStartTurn_ = turn;
    wasGameEnd_ = false;
    startGameWithComputer(gameMode_ == GameModeComputer, gameStartTurn_ == 1, std::string());
}

// Called again, it starts over: the old judge is detached and dropped before anything is built.
void MainViewController::startGameWithComputer(bool computer, bool first, const std::string& moves, bool withdraw) {
    if (judge_) judge_->setAllDelegates(nullptr);  // the old game may still be thinking
    judge_.reset();
    // An undo still running on the old judge can no longer report its end to us.
    undoInProgress_ = false;
    withdrawNotifiedAtMove_ = 0;
    paused_ = false;
    const bool replay = !moves.empty();
    auto factory = BoardGameFactory::current();
    // A pending board size is taken only for a fresh game; a replayed game keeps the current
    // boardSizeID_.
    if (!replay) {
        if (auto defaults = AppVersion::userDefaults()) {
            const int next = defaults->intValue(defaults_keys::kNextBoardPreference).value_or(0);
            // A pending value of 0 or less, or one equal to the current size, changes nothing.
            if (next > 0 && next != boardSizeID_) {
                boardSizeID_ = next;
                defaults->setInteger(next, defaults_keys::kBoardPreference);
                defaults->synchronize();
            }
        }
    }
    // Without a factory no judge is made and judge_ stays empty.
    if (!factory) return;
    auto board = factory->createBoardData();
    bindBoardToData(board);
    auto firstPlayer = std::make_shared<CheckersPlayer>();
    std::shared_ptr<CheckersPlayer> secondPlayer;
    if (computer) secondPlayer = factory->createAutoPlayer();
    // Remote mode replaces even a computer opponent; when neither gives a player, a plain local
    // player is used.
    if (gameMode_ == GameModeRemote) secondPlayer = makeRemotePlayer();
    if (!secondPlayer) secondPlayer = std::make_shared<CheckersPlayer>();  // a second local player
    judge_ = factory->createGameJudgeForBoard(board, firstPlayer, secondPlayer);
    if (!judge_) return;
    // Applied again now that a judge exists, so the computer's brain gets the depth and difficulty
    // controller.
    applyDifficulty(difficulty_, autoDifficulty_);

    // On failure the history is set aside, and a fresh game is started by calling this method
    // again with no moves. That call cannot replay, so it does not recurse further.
    if (replay && !replayMoves(moves, first, withdraw)) {
        // The dropped judge runs nothing further: its players never heard of their turn.
        keepUnreplayableHistory(moves);
        judge_.reset();
        startGameWithComputer(computer, first, std::string(), false);
        return;
    }

    // Callbacks are registered only after the replay, so replayed moves reach none of this
    // controller's handlers.
    judge_->setOnMovePerformed(this);
    judge_->setOnMoveUndone(this);
    judge_->setOnMoveSkipped(this);
    judge_->setOnGameEnd(this);
    judge_->setOnGameStart(this);

    scoresGadget_->setTwoPlayers(gameMode_ == GameModeTwoPlayers);
    scoresGadget_->setJudge(judge_);
    presentBoard();
    layoutBorderLabels();

    const bool remoteOrComputer = gameMode_ == GameModeComputer || gameMode_ == GameModeRemote;
    if (replay) {
        bool over = judge_->Status() == StatusOver;
        // A restored game that waits on the computer or remote side shows the spinner and tells
        // the second player it is its turn.
        if (remoteOrComputer && isTurnOfPlayer(2) && !over) {
            activityGadget_->startAnimating();
            if (auto second = judge_->SecondPlayer()) second->NotifyAboutYourTurn();
        } else if (highlightCells() && !over) {
            presentSelection(nullptr);
        }
        scoresGadget_->layoutSubviewsInternal();
        return;
    }
    // When the second player moves first against the computer or a remote side, the spinner runs
    // from the start.
    if (!first && remoteOrComputer) activityGadget_->startAnimating();
    judge_->BeginGameWithFirstPlayerCheckerType(0, first, 0.0);
    if (highlightCells() && (first || gameMode_ == GameModeTwoPlayers)) presentSelection(nullptr);
}

bool MainViewController::replayMoves(const std::string& moves, bool first, bool withdraw) {
    // The cast yields null when the second player is not a computer player, and then nothing is
    // suspended.
    auto autoPlayer = std::dynamic_pointer_cast<CheckersAutoPlayer>(judge_->SecondPlayer());
    std::shared_ptr<CheckersPlayerBrain> brain;
    std::shared_ptr<CheckersPlayerBrainController> controller;
    if (autoPlayer) {
        // The computer must not think while the moves are replayed.
        brain = autoPlayer->brain();
        controller = autoPlayer->brainController();
        autoPlayer->setBrain(nullptr);
        autoPlayer->setBrainController(nullptr);
    }
    // Clocks fall back to defaults when there is no record.
    auto clocks = savedGameState_ ? savedGameState_->values().restoredClocks() : RestoredClocks{};
    judge_->BeginGameWithFirstPlayerCheckerType(0, first, clocks.game, clocks.first, clocks.second);
    for (const auto part : SplitHistory(moves)) {
        if (part.size() != MoveRecord::kLength) {
            Log("Move str len != 8");
            return false;
        }
        // The game's own history: read as it was always read, so every record once stored replays.
        const auto record = MoveRecord::parse(part, MoveRecord::Check::Squares);
        if (!record) {
            Log("Judge perform move failed");
            return false;
        }
        // In a two-device game a surrender record names the side that gave up.
        const auto surrenderSide = gameMode_ == GameModeRemote ? std::optional<int>(record->side) : std::nullopt;
        const RecordRules rules{.onlySide = std::nullopt, .surrenderSide = surrenderSide};
        // ApplyMoveRecord returns a reason on failure and nullptr on success.
        if (const char* why = ApplyMoveRecord(*judge_, *record, rules)) {
            Log(why);
            return false;
        }
    }
    // A game stored as drawn is declared drawn again unless the replay already ended it.
    if (withdraw && judge_->Status() != StatusOver) judge_->DeclareWithdraw();
    // When the restored position already calls for a draw offer, the offer mark is derived from
    // the history length instead of the 0 set at game start.
    if (judge_->Status() != StatusOver && judge_->CheckSuggestWithdraw())
        withdrawNotifiedAtMove_ = GameCourse::drawOfferMarkAfterRestore(static_cast<int>(historyCount()));
    // The brain and controller taken out before the replay are handed back.
    if (autoPlayer) {
        autoPlayer->setBrain(brain);
        autoPlayer->setBrainController(controller);
    }
    return true;
}

// The fresh game's first save replaces the stored record, so its history is copied out first.
void MainViewController::keepUnreplayableHistory(const std::string& moves) {
    auto dm = DataManager::instance();
    if (!dm || !dm->isPersistent()) {
        Log("Stored game could not be replayed; it stays in the store, which this run does not write");
        return;
    }
    // The store returns the path the history was copied to, or nothing when the copy failed.
    if (auto path = dm->keepUnreplayableHistory(moves)) {
        Log("Stored game could not be replayed; its history is kept in " + *path);
    } else {
        Log("Stored game could not be replayed, and its history could not be kept beside the store");
    }
}

void MainViewController::applyCheckerColorNo(int n) {
    checkerColorNo_ = n;
    // Player 1 colour 2 swaps the score gadget's pictures; before viewDidLoad there is no gadget
    // yet.
    if (scoresGadget_) scoresGadget_->setImagesSwapped(n == 2);
}

void MainViewController::applyDifficulty(int level, bool autoDifficulty) {
    auto factory = BoardGameFactory::current();
    // Only the upper bound is applied here; for example a maximum of 6 turns level 9 into 6.
    difficulty_ = factory ? std::min(level, factory->maxBrainLevel()) : level;
    autoDifficulty_ = autoDifficulty;
    auto autoPlayer = judge_ ? std::dynamic_pointer_cast<CheckersAutoPlayer>(judge_->SecondPlayer()) : nullptr;
    auto brain = autoPlayer ? autoPlayer->brain() : nullptr;
    // Without a computer brain, only the stored level and mode change.
    if (!brain) return;
    brain->setDepth(difficulty_);
    // A difficulty controller is made or removed so that it exists exactly when automatic
    // difficulty is on.
    if (autoDifficulty_ && !autoPlayer->brainController() && factory)
        autoPlayer->useBrainController(factory->createBrainController());
    else if (!autoDifficulty_ && autoPlayer->brainController())
        autoPlayer->useBrainController(nullptr);
    if (auto controller = autoPlayer->brainController()) {
        controller->setLastDepth(difficulty_);
        if (factory) controller->setMaxDepth(factory->maxBrainLevel());
    }
}

void MainViewController::saveGameState() { saveGameStateWithLiveDataLocked(true); }

void MainViewController::saveGameStateAtEnd() {
    // ended_ is set after the final save, and startLaunchGame checks it so no game starts
    // afterwards.
    saveGameStateWithLiveDataLocked(true, true);
    ended_ = true;
}

void MainViewController::saveGameStateWithLiveDataLocked(bool live, bool atEnd) {
    RunLoop::assertMainThread();
    // No record before the stored game is read (or the first game made): a save then would add
    // a game beside the stored one.
    if (!savedGameState_) return;
    // The record follows the game even in a run that cannot save: the foreground restores the
    // clocks from it. Only the write to the store is skipped.
    auto dm = DataManager::instance();
    auto& r = *savedGameState_;
    r.setGameMode(gameMode_);
    r.setPlayer1Color(checkerColorNo_);
    r.setStartPlayer(gameStartTurn_);
    r.setDifficulty(difficulty_);
    r.setDifficultyMode(autoDifficulty_ ? kStoredDifficultyAuto : kStoredDifficultyFixed);
    // One consistent reading of the judge, even while a computer move runs on another thread.
    std::optional<JudgeSnapshot> snapshot;
    // The judge is read only in a live save; otherwise the record keeps its stored game data.
    if (live && judge_) snapshot = judge_->Snapshot();
    // Whether the end was shown is known only in a live save; the record stores an announced result
    // as over once it has been shown.
    r.storeGame(snapshot ? &*snapshot : nullptr, live ? std::optional<bool>(wasGameEnd_) : std::nullopt);
    // The record is always brought up to date; only the write to the store needs a persistent
    // store.
    if (!dm || !dm->isPersistent()) return;
    if (atEnd) {
        dm->saveGameStateAtEnd(savedGameState_);
    } else {
        dm->saveGameState(savedGameState_);
    }
}

void MainViewController::restoreTimers() {
    if (!savedGameState_ || !judge_) return;
    auto v = savedGameState_->values();
    // With no stored game clock the judge's timers are left as they are.
    if (!v.hasGameClock()) return;
    auto clocks = v.restoredClocks();
    judge_->setInitialDuration(clocks.game);
    judge_->setInitialDuration1(clocks.first);
    judge_->setInitialDuration2(clocks.second);
    // A paused game gets its durations back but stays paused.
    if (!paused_) judge_->resumeGame();
    scoresGadget_->showTime();
}

size_t MainViewController::historyCount() const {
    auto history = judge_ ? judge_->History() : nullptr;
    // 0 when there is no judge or no history.
    return history ? history->Count() : 0;
}

bool MainViewController::isTurnOfPlayer(int player) const {
    // Any player number other than 1 or 2 is never on turn.
    if (!judge_ || (player != 1 && player != 2)) return false;
    auto p = player == 1 ? judge_->FirstPlayer() : judge_->SecondPlayer();
    // The turn is matched by checker type, not by player object.
    return p && judge_->TurnCheckerType() == p->MyCheckerType();
}

