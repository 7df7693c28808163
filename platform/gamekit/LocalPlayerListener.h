#pragma once
// Receives the invitations that the local player accepted.
#include <memory>

#include "platform/gamekit/GameKitTypes.h"

namespace platform {

class LocalPlayer;

class LocalPlayerListener {
public:
    virtual ~LocalPlayerListener() = default;
    // An invitation was accepted (on the main thread).
    virtual void player(const std::shared_ptr<LocalPlayer>& player, const Invite& invite) = 0;
};

}  // namespace platform
