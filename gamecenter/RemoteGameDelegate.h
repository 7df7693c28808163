#pragma once
// What the two-device link asks of the game screen. The screen implements it and registers itself
// with GameCenter::registerDelegate(); the link holds it without owning it and calls it on the main
// thread only. The defaults do nothing. A report about a game (the opponent's draw, surrender,
// draw proposition or rejection, a forced undo) reaches the screen only while that game is the one
// judge() answers; a disconnection only while its match is the link's current one.
#include <cstddef>
#include <memory>
#include <string>

class CheckersGameJudge;

class RemoteGameDelegate {
public:
    // The screen's thinking indicator, as far as the link drives it.
    class ActivityGadget {
    public:
        virtual ~ActivityGadget() = default;
        virtual void startAnimating() = 0;
        virtual void stopAnimating() = 0;
    };

    virtual ~RemoteGameDelegate() = default;

    virtual void dismissActiveDialog() {}
    virtual void flipBoard() {}
    virtual void startRemoteGameWithTurn(int turn) { (void)turn; }
    virtual void startRemoteInvitedGameWithTurn(int turn) { (void)turn; }
    virtual void cleanSelection() {}
    virtual ActivityGadget* activityGadget() { return nullptr; }
    // Shows no selection (the link only ever asks for none).
    virtual void presentSelection(std::nullptr_t) {}
    virtual void handleDrawPoposition() {}
    virtual void handleDrawRejection() {}
    // The judge of the game on screen, whose SecondPlayer is the RemotePlayer in a two-device game.
    virtual std::shared_ptr<CheckersGameJudge> judge() { return nullptr; }
    virtual void presentRemoteDisconnected() {}
    // The other device took back `record`, the last of this game's `count` records: undo it, but
    // only while it still is the last one (a local move may have come first). The link applies
    // nothing more until the last copy of `untilDone` has gone: keep it until the undo is done,
    // let it go at once when the undo is dropped.
    virtual void makeForcedUndo(size_t count, const std::string& record, std::shared_ptr<void> untilDone) {
        (void)count;
        (void)record;
        (void)untilDone;
    }
    virtual void presentRemoteDraw() {}
    virtual void presentRemoteSurrender() {}
};
