/*
 * Exercises the game screen's start and shutdown through the fixture's launch, settle and backend
 * loop. It covers how the board size preferences are read and copied, and how the launch picture
 * behaves on a second appearance, on a turn and without a size variant. It also checks what
 * resigning, an early terminate and a damaged settings file leave on disk. Several tests call
 * TearDown and SetUp by hand, so that one test can launch more than once from a fresh fixture.
 */
#include "ScreenFixture.h"

#include <fstream>
#include <iterator>
#include <limits>

#include "core/CheckersGameJudge.h"
#include "platform/data/Database.h"
#include "platform/data/Statement.h"
#include "services/AppVersion.h"
#include "platform/foundation/Bundle.h"
#include "services/DefaultsKeys.h"

using namespace platform;

namespace {

class StartupTest : public ScreenFixture {};

TEST_F(StartupTest, BoardSizePreferenceIsCopiedToTheNextPreference) {
    launch();
    EXPECT_EQ(screen().boardSizeID(), 2);
    EXPECT_EQ(AppVersion::userDefaults()->integerValue(defaults_keys::kNextBoardPreference), 2);
    settle();
    // Tearing down and setting up by hand gives a second launch inside one test; the preference is
    // written only after SetUp, so it is the value that second launch reads.
    TearDown();
    SetUp();
    AppVersion::userDefaults()->setInteger(3, defaults_keys::kBoardPreference);
    launch();
    EXPECT_EQ(screen().boardSizeID(), 3);
    EXPECT_EQ(AppVersion::userDefaults()->integerValue(defaults_keys::kNextBoardPreference), 3);
}

// A stored size no int holds reads as absent: the default size, not one cut round to -1.
TEST_F(StartupTest, BoardSizePreferencesOutOfRangeReadAsAbsent) {
    // Each value is too wide for an int. 4294967295 and the int64 maximum keep only ones in their
    // low 32 bits, so a plain cut gives -1; -4294967295 leaves just its lowest bit set and cuts to
    // 1.
    for (const int64_t stored : {int64_t{4294967295}, int64_t{-4294967295}, std::numeric_limits<int64_t>::max()}) {
        SCOPED_TRACE(stored);
        // Each stored value gets a fresh fixture, so the previous round's launch and preferences
        // do not leak in.
        TearDown();
        SetUp();
        AppVersion::userDefaults()->setInteger(stored, defaults_keys::kBoardPreference);
        launch();
        EXPECT_EQ(screen().boardSizeID(), 2);
        // The next game reads the next preference the same way.
        AppVersion::userDefaults()->setInteger(stored, defaults_keys::kNextBoardPreference);
        // Starting a new game reads kNextBoardPreference, just written with the same out-of-range
        // value, so it too must fall back to size 2.
        screen().startGameWithComputer(true, true, std::string());
        EXPECT_EQ(screen().boardSizeID(), 2);
        // The loop runs out before the next iteration's TearDown.
        settle();
    }
}

TEST_F(StartupTest, ASecondAppearanceNeitherShowsTheLaunchPictureNorRestartsTheGame) {
    launch();
    backend_.runFor(2.5);
    // The judge is held as a pointer, so the check after the second appearance proves it is the
    // same object rather than a new game.
    auto judge = screen().judge();
    ASSERT_TRUE(judge);
    EXPECT_FALSE(screen().splashView());
    screen().viewWillAppear(false);
    screen().viewDidAppear(false);
    backend_.runFor(0.5);
    EXPECT_FALSE(screen().splashView());
    EXPECT_EQ(screen().judge(), judge);
}

TEST_F(StartupTest, TabletTurnedBeforeTheFadeShowsTheLaunchPictureOfTheNewOrientation) {
    launch("tablet");
    auto splash = screen().splashView();
    ASSERT_TRUE(splash);
    auto portraitPicture = splash->image();
    ASSERT_TRUE(portraitPicture);
    // The tablet launch starts in portrait, so its picture must be taller than wide before the
    // turn.
    EXPECT_GT(portraitPicture->height(), portraitPicture->width());
    // The turn ends before the fade begins (it begins 0.1 s after the first appearance).
    Application::shared().setStatusBarOrientation(OrientationLandscapeLeft);
    screen().didRotateFromInterfaceOrientation(OrientationPortrait);
    ASSERT_TRUE(screen().splashView());
    auto landscapePicture = screen().splashView()->image();
    ASSERT_TRUE(landscapePicture);
    EXPECT_GT(landscapePicture->width(), landscapePicture->height());
    // The picture is replaced, and the splash frame also takes the landscape screen of 1024 by
    // 768.
    EXPECT_TRUE(nearlyEqual(screen().splashView()->frame(), Rect(0, 0, 1024, 768)));
    // After the fade has started a turn brings nothing back.
    backend_.runFor(0.2);
    EXPECT_FALSE(screen().isInitialLaunch());
    screen().didRotateFromInterfaceOrientation(OrientationLandscapeLeft);
    backend_.runFor(2.0);
    EXPECT_FALSE(screen().splashView());
}

TEST_F(StartupTest, ResigningActiveStoresTheGameAndSoundAndRotationPreferencesApply) {
    UserDefaults::standard()->setBool(false, defaults_keys::kSoundsPreference);
    UserDefaults::standard()->setBool(false, defaults_keys::kRotationPreference);
    launch();
    EXPECT_TRUE(SoundEngine::instance().isMuted());
    // With rotation turned off the screen locks to orientation 1.
    EXPECT_EQ(screen().lockedOrientation(), 1);
    ASSERT_TRUE(screen().judge());
    backend_.runFor(12);
    Application::shared().resignActive();
    DataManager dm((dir_ / "data").string());
    auto record = dm.loadGameState();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->gameState(), 2);
    // The loop ran 12 s before resigning, so the stored duration must match it to within 0.2 s.
    EXPECT_NEAR(record->initialDuration1().value_or(0), 12, 0.2);
}

// A run ended before it has read the stored game (a stop just after the start: the launch's
// restore waits for the loop's first pass, which a stop skips, and the loop still turns while the
// program winds down) writes nothing: the store holds its one game, unchanged.
TEST_F(StartupTest, ARunEndedBeforeTheStoredGameIsReadWritesNothing) {
    const std::string data = (dir_ / "data").string();
    {
        DataManager maker(data);
        auto game = maker.createGameState();
        game->setGameMode(1);
        game->setMoves("W[e2>e4] B[e7>e5]");
        game->setGameState(2);
        ASSERT_TRUE(maker.saveGameState(game));
    }
    const Folder folder(data);
    // The store's raw bytes are kept so the end can prove the file was not rewritten at all, not
    // merely that it still holds one row.
    const std::string before = folder.read("Checkers.sqlite");
    auto& app = Application::shared();
    delegate_ = std::make_shared<AppDelegate>();
    app.setDelegate(delegate_);
    app.launch();
    // Terminate follows launch with no loop pass between them, so the launch's restore never runs
    // before the program winds down.
    app.terminate();
    backend_.runFor(3.0);
    settle();

    auto db = Database::open(folder.file("Checkers.sqlite"), false);
    auto count = db ? db->prepare("SELECT count(*) FROM GameState") : nullptr;
    ASSERT_TRUE(count && count->step() == Statement::Step::Row);
    EXPECT_EQ(count->int64At(0), 1);
    // The connection is closed before the file is read again.
    db.reset();
    EXPECT_TRUE(folder.read("Checkers.sqlite") == before) << "the store was written";
}

TEST_F(StartupTest, ASettingsFileNestedTooDeepIsSetAsideAndTheGameStarts) {
    const auto folder = dir_ / "cfg" / "chess";
    std::filesystem::create_directories(folder);
    const int levels = 100000;
    {
        std::ofstream out(folder / "standard.json", std::ios::binary);
        // The file is "{\"a\":" (5 bytes), then 100000 opening and 100000 closing brackets, then
        // "}" (1 byte): 200006 bytes in all, which is the 2 * levels + 6 the set-aside copy must
        // have.
        out << "{\"a\":" << std::string(levels, '[') << std::string(levels, ']') << "}";
    }
    launch();
    backend_.runFor(2.5);
    ASSERT_TRUE(screen().judge());
    Application::shared().resignActive();  // writes the settings again

    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // No temporary file from rewriting the settings may be left behind.
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        if (name.starts_with("standard.json.damaged-")) {
            ++aside;
            EXPECT_EQ(std::filesystem::file_size(entry.path()), static_cast<uintmax_t>(2 * levels + 6));
        }
    }
    EXPECT_EQ(aside, 1);
    std::ifstream in(folder / "standard.json", std::ios::binary);
    // The settings written again on resign must parse, unlike the file that was set aside.
    EXPECT_TRUE(UserDefaults::parse(std::string(std::istreambuf_iterator<char>(in), {})));
}

TEST_F(StartupTest, LaunchPictureFallsBackToThePlainNameWithoutASizeVariant) {
    // A bundle with only the plain launch picture, on a tall phone that asks for "-568h".
    auto bundle = dir_ / "bundle";
    std::filesystem::create_directories(bundle);
    // A 32 by 48 picture; its pixel height of 48 later shows that this plain file, not a "-568h"
    // variant, was loaded.
    auto picture = Image::create(32, 48);
    ASSERT_TRUE(picture->savePNG((bundle / "Default.png").string()));
    Bundle::setResourcePath(bundle.string());
    launch("phone-tall");
    // The picture is loaded during the launch, so the resource path can be cleared before the
    // checks.
    Bundle::setResourcePath("");
    ASSERT_TRUE(screen().splashView());
    ASSERT_TRUE(screen().splashView()->image());
    EXPECT_EQ(screen().splashView()->image()->pixelHeight(), 48);
}

}  // namespace
