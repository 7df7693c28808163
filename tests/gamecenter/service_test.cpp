// The link as a service: inactive until registered, sign-in, scores, rematch conditions, screens.
#include <limits>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/gamekit/GameCenterViewController.h"
#include "platform/gamekit/Leaderboard.h"
#include "platform/gamekit/Rendezvous.h"
#include "services/DefaultsKeys.h"
#include "tests/gamecenter/GameCenterTestSupport.h"

namespace {

using gctest::Device;

// Each test gets its own virtual clock, temporary root and device "me". TearDown drops whatever is
// still queued on the main loop before waiting up to 10 s for background threads.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override { platform::RunLoop::markMainThread(); }
    void TearDown() override {
        platform::RunLoop::main().clear();
        EXPECT_TRUE(platform::waitForThreads(10.0));
    }
    // Delivers posted work until the main loop has nothing left, without waiting for background
    // threads.
    void pump() {
        platform::RunLoop::main().runUntilIdle();
    }

    platform::ScopedVirtualClock clock;
    gctest::TempRoot root;
    Device d{root, "me"};
};

// Without registerDelegate none of these calls takes effect, even after 3 s of loop time; the only
// trace is the voice chat setting written to defaults.
TEST_F(ServiceTest, UnregisteredLinkStaysInactive) {
    EXPECT_FALSE(d.center->isLoggedIn());
    EXPECT_FALSE(d.center->canTryLogin());
    EXPECT_FALSE(d.center->isConnectedToGame());
    EXPECT_FALSE(d.center->canRematch());
    d.center->launchLeaderboards();
    d.center->addScorePoints(100);
    d.center->setVoiceChatMuted(false);
    platform::RunLoop::main().runFor(3.0);
    EXPECT_TRUE(d.presenter->presented.empty());
    EXPECT_EQ(d.center->getCountForEvent("me"), 0);
    EXPECT_FALSE(platform::Leaderboard::scoreOf("board", "me"));
    EXPECT_TRUE(d.defaults->boolForKey(defaults_keys::kVoiceChatEnabled)) << "the setting alone is stored";
    EXPECT_FALSE(d.center->isVoiceChatMuted());
    EXPECT_EQ(d.center->voiceChat(), nullptr);
    EXPECT_FALSE(d.player->isAuthenticated()) << "no sign-in without registration";
}

// With no stored count and no leaderboard score, the first sign-in gives 20 points, both stored
// and reported, within 2.5 s.
TEST_F(ServiceTest, FirstSignInWithoutScoreReportsTwentyOnce) {
    d.signIn();
    EXPECT_EQ(d.center->playerID(), "me");
    platform::RunLoop::main().runFor(2.5);
    EXPECT_EQ(d.center->getCountForEvent("me"), 20);
    EXPECT_EQ(platform::Leaderboard::scoreOf("board", "me"), 20);
    // The same player signing in again loads nothing anew.
    d.center->handleLoginNotification(nullptr);
    platform::RunLoop::main().runFor(2.5);
    // The repeated notification loads no score, so lastKnownScore stays 0 and the 20 is not given
    // a second time.
    EXPECT_EQ(d.center->lastKnownScore(), 0);
    EXPECT_EQ(d.center->getCountForEvent("me"), 20);
}

// The leaderboard holds 350 and the stored count is 20, so sign-in loads 350. Adding 100 then
// gives max(20, 350) + 100 = 450.
TEST_F(ServiceTest, ScorePointsAddToTheLargerOfCountAndLastScore) {
    bool reported = false;
    platform::Leaderboard::reportScore("board", "me", 350, [&](auto) { reported = true; });
    ASSERT_TRUE(gctest::pumpUntil([&] { return reported; }));
    d.center->setCount(20, "me");
    d.signIn();
    platform::RunLoop::main().runFor(1.5);
    ASSERT_EQ(d.center->lastKnownScore(), 350);

    d.center->addScorePoints(100);
    pump();
    EXPECT_EQ(d.center->getCountForEvent("me"), 450);
    EXPECT_EQ(platform::Leaderboard::scoreOf("board", "me"), 450);
    // 100001 points in one call are ignored and the count stays 450, while exactly 100000 is
    // accepted and gives 100450.
    d.center->addScorePoints(100001);
    pump();
    EXPECT_EQ(d.center->getCountForEvent("me"), 450);
    d.center->addScorePoints(100000);
    pump();
    EXPECT_EQ(d.center->getCountForEvent("me"), 100450);
    EXPECT_EQ(platform::Leaderboard::scoreOf("board", "me"), 100450);
}

// A stored score beyond an int reads as the most an int holds, and adding to it stays there.
TEST_F(ServiceTest, ScoreCountsSaturate) {
    d.defaults->setInteger(4294967295, std::string(defaults_keys::kGameCenterEventCountPrefix) + "me");
    EXPECT_EQ(d.center->getCountForEvent("me"), std::numeric_limits<int>::max());
    d.signIn();
    platform::RunLoop::main().runFor(1.5);
    // 2147483647 + 100 would overflow an int; the count and the reported score both stay at
    // 2147483647.
    d.center->addScorePoints(100);
    pump();
    EXPECT_EQ(d.center->getCountForEvent("me"), std::numeric_limits<int>::max());
    EXPECT_EQ(platform::Leaderboard::scoreOf("board", "me"), std::numeric_limits<int>::max());
}

// Rematch holds only when the stored player is the signed-in "me" and the stored opponent is set,
// not empty, and not the player.
TEST_F(ServiceTest, RematchNeedsTheStoredPlayerSignedInAndAnotherOpponent) {
    struct Row {
        std::optional<std::string> player, opponent;
        bool expected;
    };
    d.signIn();
    for (const Row& r : {Row{"me", "them", true}, Row{"someone", "them", false}, Row{"me", "me", false},
                         Row{std::nullopt, "them", false}, Row{"me", std::nullopt, false}, Row{"me", "", false}}) {
        d.center->setCurrentStoredPlayerID(r.player);
        d.center->setCurrentStoredOpponentID(r.opponent);
        EXPECT_EQ(d.center->canRematch(), r.expected)
            << r.player.value_or("(none)") << " / " << r.opponent.value_or("(none)");
    }
    d.center->setCurrentStoredPlayerID(std::nullopt);
    d.center->setCurrentStoredOpponentID("them");
    // Starting a remote game fills the stored player from the signed-in player, so a rematch
    // becomes possible again.
    d.center->newGameStarted(GameModeRemote);
    EXPECT_EQ(d.center->getCurrentStoredPlayerID(), "me");
    EXPECT_TRUE(d.center->canRematch());
}

// Starting a game before any sign-in dismisses the dialog and shows one localized error alert, yet
// the requested turn is still kept.
TEST_F(ServiceTest, SignInImpossibleShowsTheErrorAndClosesTheDialog) {
    d.center->registerDelegate(&d.screen);  // sign-in has not run yet
    d.center->startNewGameWithTurn(1);
    EXPECT_EQ(d.screen.calls, std::vector<std::string>{"dismissActiveDialog"});
    ASSERT_EQ(d.presenter->alerts.size(), 1u);
    EXPECT_EQ(d.presenter->alerts[0], platform::Bundle::localizedString("Error") + ": " +
                                          platform::Bundle::localizedString("Unable to login to Game Center"));
    EXPECT_EQ(d.center->startTurn(), 1);
}

TEST_F(ServiceTest, LeaderboardPageOpensAndCloses) {
    d.signIn();
    d.center->launchLeaderboards();
    // The presented page is a GameCenterViewController for "board"; finishing it dismisses it once
    // and clears presentedScreen.
    ASSERT_EQ(d.presenter->presented.size(), 1u);
    const auto page = std::dynamic_pointer_cast<platform::GameCenterViewController>(d.presenter->presented[0]);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->leaderboardIdentifier(), "board");
    page->finish();
    EXPECT_EQ(d.presenter->dismissed, 1);
    EXPECT_EQ(d.center->presentedScreen(), nullptr);
}

// While the root view is out of the window, 2.5 s brings exactly three retry lines and no
// presentation; once it is in the window, the same screen object is presented once within 2 s.
TEST_F(ServiceTest, PresentationWaitsUntilTheRootViewIsInTheWindow) {
    d.presenter->inWindow = false;
    platform::LogCapture log;
    const auto screen = std::make_shared<platform::GameCenterViewController>("board");
    d.center->presentViewControllerRepeated(screen);
    platform::RunLoop::main().runFor(2.5);
    const auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Root view controller view has no super view. Retrying"), 3);
    EXPECT_TRUE(d.presenter->presented.empty());
    d.presenter->inWindow = true;
    platform::RunLoop::main().runFor(2.0);
    ASSERT_EQ(d.presenter->presented.size(), 1u);
    EXPECT_EQ(d.presenter->presented[0], screen);
}

TEST_F(ServiceTest, InvitationWhileAMatchRunsIsDeclined) {
    // A second copy of this user's program invites this player while its game runs; accepting
    // would close the running match without a word on screen.
    d.signIn();
    gctest::RawPeer peer(d);
    // Handing over the peer's match connects the link to it.
    d.center->matchmakerViewController(nullptr, peer.match);
    ASSERT_TRUE(d.center->isConnectedToGame());
    const auto screensBefore = d.presenter->presented.size();
    // Publishes an invitation from another copy to "me" under a fresh token, then polls for it;
    // the poll returns true both when the invitation is declined and when it is taken.
    const auto invite = [&] {
        const platform::Invite entry{{"me-other-copy", "me"}, platform::Rendezvous::newToken()};
        EXPECT_TRUE(platform::Rendezvous::publish(platform::Rendezvous::invitePath("me"), entry));
        return d.player->checkForInvitations();
    };
    {
        platform::LogCapture log;
        ASSERT_TRUE(invite());
        EXPECT_TRUE(log.contains("Invitation declined: a match is running"));
    }
    pump();
    EXPECT_FALSE(d.screen.called("flipBoard"));
    EXPECT_EQ(d.presenter->presented.size(), screensBefore) << "no matchmaking screen";
    EXPECT_EQ(d.center->currentMatch(), peer.match);
    EXPECT_TRUE(peer.match->isConnected());

    // Once the opponent has left, an invitation is taken as before.
    d.center->match(peer.match, platform::PlayerRecord{"peer", "peer"}, platform::PlayerStateDisconnected);
    ASSERT_TRUE(invite());
    EXPECT_TRUE(d.screen.called("flipBoard"));
    EXPECT_EQ(d.presenter->presented.size(), screensBefore + 1);
    d.player->unregisterAllListeners();
}

}  // namespace
