// The match message protocol: what a received text must look like, and what each message makes
// the receiving device do and send.
#include "gamecenter/MatchProtocol.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "tests/gamecenter/GameCenterTestSupport.h"

namespace {

using gctest::Device;
using gctest::RawPeer;
using Strings = std::vector<std::string>;

// Joins count copies of token with single spaces and no trailing space, so tokens("W[e2>e4]", 3)
// is 3 × 8 + 2 = 26 characters; a count of zero gives an empty string.
std::string tokens(const std::string& token, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += (i ? " " : "") + token;
    return out;
}

// The accepted lengths fit eight-character tokens joined by single spaces: 8 for one, 17 for two,
// and 0 for an empty message. Lengths 9 and 16 fit no count.
TEST(MatchProtocol, LengthRuleAndUtf8) {
    EXPECT_TRUE(MatchProtocol::IsAcceptedLength(0));
    EXPECT_TRUE(MatchProtocol::IsAcceptedLength(8));
    EXPECT_TRUE(MatchProtocol::IsAcceptedLength(17));
    EXPECT_FALSE(MatchProtocol::IsAcceptedLength(16));
    EXPECT_FALSE(MatchProtocol::IsAcceptedLength(9));
    // The length counts characters, not bytes: é takes two bytes, so this 9-byte text has length
    // 8.
    EXPECT_EQ(MatchProtocol::Utf8Length("W[e2>é4]"), 8u);
    EXPECT_EQ(MatchProtocol::Utf8Length(""), 0u);
    // Each text here is invalid UTF-8, so the length comes back false instead of a count.
    // Printable keeps the failure message readable.
    for (const std::string bad : {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "a\xe2\x82"})
        EXPECT_FALSE(MatchProtocol::Utf8Length(bad)) << MatchProtocol::Printable(bad);
}

// Split puts the leading X[...] controls in a list and keeps every move token together as one
// string. An empty text splits into two empty parts, not a failure.
TEST(MatchProtocol, SplitChecksEveryToken) {
    const auto m = MatchProtocol::Split("X[EGDP1] X[NGRP1] W[e2>e4] B[e7qe8]");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->controls, (Strings{"X[EGDP1]", "X[NGRP1]"}));
    EXPECT_EQ(m->moves, "W[e2>e4] B[e7qe8]");
    const auto moves = MatchProtocol::Split("W[a8.a8]");
    ASSERT_TRUE(moves);
    EXPECT_TRUE(moves->controls.empty());
    const auto empty = MatchProtocol::Split("");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->controls.empty() && empty->moves.empty());

    const Strings malformed{
        "W[e2>e9]", "W[i2>e4]", "W[e2?e4]", "Q[e2>e4]", "W(e2>e4]", "W[e2>e4)", "X[NG P1]", "X(NGTP1]",
        "X[NGTP1]-W[e2>e4]",           // a separator that is not a space
        "X[NGTP1] W[e2>e4] X[VCC11]",  // a control string after the moves
        "W[e2>é4]",                   // eight characters, but not ASCII
        "X[NGTP1",                     // a length the rule refuses
        tokens("W[e2>e4]", MatchProtocol::kMaxHistoryRecords + 2),  // longer than one message may be
    };
    // Each text is refused as a whole, even when some of its tokens are well formed.
    for (const auto& text : malformed) EXPECT_FALSE(MatchProtocol::Split(text)) << text.substr(0, 40);
    // One token more than kMaxHistoryRecords still passes; two more, as in the malformed list,
    // fail.
    EXPECT_TRUE(MatchProtocol::Split(tokens("W[e2>e4]", MatchProtocol::kMaxHistoryRecords + 1)));
}

// posOfControlString gives the index of the first control that begins with the given text, or -1.
// An empty list and a null list both give -1.
TEST(MatchProtocol, ControlStringPosition) {
    const Strings list{"X[NGTP2]", "X[NGRP1]"};
    EXPECT_EQ(MatchProtocol::posOfControlString("X[NGRP", &list), 1);
    EXPECT_EQ(MatchProtocol::posOfControlString("X[NGTP", &list), 0);
    EXPECT_EQ(MatchProtocol::posOfControlString("X[NGTA", &list), -1);
    EXPECT_EQ(MatchProtocol::posOfControlString("X[NGTP2]", &list), 0);
    EXPECT_EQ(MatchProtocol::posOfControlString("X[NGTP22]", &list), -1) << "a shorter string never matches";
    const Strings none;
    EXPECT_EQ(MatchProtocol::posOfControlString("X[", &none), -1);
    EXPECT_EQ(MatchProtocol::posOfControlString("X[", nullptr), -1);
}

// One received text, and what the device must show and send in reply.
struct Case {
    const char* name;
    std::string received;
    Strings calls;  // on the fake screen, within 1.5 s
    Strings sent;   // back to the sender
};

class Receiving : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { platform::RunLoop::markMainThread(); }
    // Pending main-loop work is cleared before the wait for threads.
    void TearDown() override {
        platform::RunLoop::main().clear();
        EXPECT_TRUE(platform::waitForThreads(10.0));
    }
    platform::ScopedVirtualClock clock;
    gctest::TempRoot root;
};

// Each case runs on a freshly signed-in device with a raw peer on a new match.
TEST_P(Receiving, ActsAndAnswers) {
    const Case& c = GetParam();
    Device device(root, "me");
    device.signIn();
    RawPeer peer(device);
    // Answers go to the current match, so the peer's match is made current first.
    ASSERT_TRUE(peer.deliver("X[NGTG2]"));
    // The go-ahead itself calls presentSelection and stopAnimating, as the GoAhead case shows.
    // Clearing the calls leaves only the effects of c.received to compare.
    device.screen.calls.clear();
    ASSERT_TRUE(peer.deliver(c.received));
    // Delayed work runs inside this window: after a rematch flips the board, its start comes
    // later. Replies are then drained until none arrives within 100.
    platform::RunLoop::main().runFor(1.5);
    EXPECT_EQ(device.screen.calls, c.calls);
    Strings sent;
    while (auto text = peer.next(100)) sent.push_back(*text);
    EXPECT_EQ(sent, c.sent);
}

// The turn digit is seen from the proposer's side. X[NGTP1] makes the receiver start with turn 2
// and accept with X[NGTA1]. Texts that break the length or UTF-8 rule get the repeat request
// X[DRP11]. Texts with badly shaped tokens are dropped without a reply.
INSTANTIATE_TEST_SUITE_P(
    Messages, Receiving,
    ::testing::Values(
        Case{"RematchProposal17Chars", "X[NGTP2] X[NGRP1]",
             {"flipBoard", "cleanSelection", "startAnimating", "startRemoteInvitedGameWithTurn:1"}, {"X[NGTA2]"}},
        Case{"Proposal16CharsAsksForRepeat", "X[NGTP2] X[NGRP1", {}, {"X[DRP11]"}},
        Case{"NotUtf8AsksForRepeat", "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8", {}, {"X[DRP11]"}},
        Case{"EmptyMessageProposes", "", {"startRemoteGameWithTurn:0", "cleanSelection", "startAnimating"}, {"X[NGTP2]"}},
        Case{"ProposerMovesFirst", "X[NGTP1]", {"startRemoteInvitedGameWithTurn:2"}, {"X[NGTA1]"}},
        Case{"AcceptanceWithOtherMovingFirst", "X[NGTA2]", {}, {"X[NGTG2]"}},
        Case{"AcceptanceWithUsMovingFirst", "X[NGTA1]", {"presentSelection", "stopAnimating"}, {}},
        Case{"GoAhead", "X[NGTG2]", {"presentSelection", "stopAnimating"}, {}},
        // Draw messages count only in a running two-device game (the link tests play one).
        Case{"DrawPropositionOutsideAGameIgnored", "X[EGDP1] W[e2>e4] B[e7>e5]", {}, {}},
        Case{"DrawRejectionOutsideAGameIgnored", "X[EGDR1] W[e2>e4]", {}, {}},
        // Controls are read exactly: an unknown digit or name is no proposal and undoes nothing.
        Case{"ProposalWithUnknownDigitIgnored", "X[NGTP9]", {}, {}},
        Case{"AcceptanceWithUnknownDigitIgnored", "X[NGTA7]", {}, {}},
        Case{"UnknownControlAloneIgnored", "X[ZZZ11]", {}, {}},
        Case{"VoiceProbeIsAnswered", "X[VCP11]", {}, {"X[VCC11]"}},
        Case{"VoiceAnswerAppliesNoMove", "X[VCC11] W[e2>e4]", {}, {}},
        Case{"RepeatRequestBeforeAnythingSent", "X[DRP11]", {}, {}},
        Case{"MovesWithoutTwoDeviceGame", "W[e2>e4]", {}, {}},
        Case{"BadSquareDropped", "W[e2>e9]", {}, {}},
        Case{"BadSeparatorDropped", "X[NGTP1]-W[e2>e4]", {}, {}},
        Case{"NonAsciiTokenDropped", "W[e2>é4]", {}, {}},
        Case{"ControlAfterMovesDropped", "X[NGTP1] W[e2>e4] X[VCC11]", {}, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A repeat request makes the device send its last sent text again, here the go-ahead X[NGTG2].
TEST_F(Receiving, RepeatRequestSendsTheLastTextAgain) {
    Device device(root, "me");
    device.signIn();
    RawPeer peer(device);
    ASSERT_TRUE(peer.deliver("X[NGTA2]"));
    EXPECT_EQ(peer.next(), "X[NGTG2]");
    ASSERT_TRUE(peer.deliver("X[DRP11]"));
    // The resend is scheduled 0.1 s ahead on the main loop, so nothing arrives until runFor
    // advances the clock.
    EXPECT_EQ(peer.next(100), std::nullopt) << "the repeat waits 0.1 s";
    platform::RunLoop::main().runFor(0.1);
    EXPECT_EQ(peer.next(), "X[NGTG2]");
}

TEST_F(Receiving, MalformedTextIsLoggedAndChangesNothing) {
    Device device(root, "me");
    device.signIn();
    RawPeer peer(device);
    platform::LogCapture log;
    ASSERT_TRUE(peer.deliver("W[e2>e9]", &log));
    EXPECT_TRUE(log.contains("Malformed match message dropped"));
    // A dropped message leaves no current match. The valid acceptance that follows makes the
    // peer's match current.
    EXPECT_EQ(device.center->currentMatch(), nullptr) << "a dropped message does not make its match current";
    ASSERT_TRUE(peer.deliver("X[NGTA2]", &log));
    EXPECT_EQ(peer.next(), "X[NGTG2]");
    EXPECT_EQ(device.center->currentMatch(), peer.match);
}

}  // namespace
