#pragma once
// What a match reports, always on the main thread.
#include <memory>
#include <string>

#include "platform/gamekit/GameKitTypes.h"

namespace platform {

class Match;

class MatchDelegate {
public:
    virtual ~MatchDelegate() = default;
    // Data received from a player.
    virtual void match(const std::shared_ptr<Match>& match, const std::string& data, const PlayerRecord& player) = 0;
    // The match failed.
    virtual void match(const std::shared_ptr<Match>& match, const GameKitError& error) { (void)match, (void)error; }
    // A player's connection state changed (PlayerStateConnected / PlayerStateDisconnected).
    virtual void match(const std::shared_ptr<Match>& match, const PlayerRecord& player, int state) {
        (void)match, (void)player, (void)state;
    }
    // Whether to invite a disconnected player again.
    virtual bool match(const std::shared_ptr<Match>& match, const PlayerRecord& player) {
        (void)match, (void)player;
        return false;
    }
};

}  // namespace platform
