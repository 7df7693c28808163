#pragma once
// The matchmaking screen: while presented it looks for the other copy, for a match request or for
// an accepted invitation, and reports to its delegate. cancel() is the player's "Cancel".
#include <memory>
#include <mutex>
#include <optional>

#include "platform/gamekit/GameKitScreen.h"
#include "platform/gamekit/GameKitTypes.h"
#include "platform/gamekit/LocalPlayer.h"
#include "platform/gamekit/Matchmaker.h"
#include "platform/gamekit/MatchmakerViewControllerDelegate.h"

namespace platform {

class MatchmakerViewController : public GameKitScreen {
public:
    MatchmakerViewController(MatchRequest request, std::shared_ptr<LocalPlayer> player);
    MatchmakerViewController(Invite invite, std::shared_ptr<LocalPlayer> player);

    void setMatchmakerDelegate(const std::shared_ptr<MatchmakerViewControllerDelegate>& delegate);
    const MatchRequest& request() const { return request_; }
    const std::optional<Invite>& invite() const { return invite_; }

    void viewDidAppear() override;
    void viewDidDisappear() override;
    void cancel();

private:
    std::shared_ptr<MatchmakerViewControllerDelegate> delegate() const;
    void stopLooking();

    MatchRequest request_;
    std::optional<Invite> invite_;
    std::shared_ptr<LocalPlayer> player_;
    mutable std::mutex mutex_;
    std::weak_ptr<MatchmakerViewControllerDelegate> delegate_;
    std::shared_ptr<Matchmaker> matchmaker_;
};

}  // namespace platform
