/*
 * Runs one search per screen: the first appearance with a player makes a Matchmaker and calls
 * joinInvite when an invitation was given, else findMatch, and the completion reports to the
 * weakly held delegate. mutex_ guards delegate_ and matchmaker_; disappearing or cancel() cancels
 * that search.
 */
#include "platform/gamekit/MatchmakerViewController.h"

namespace platform {

MatchmakerViewController::MatchmakerViewController(MatchRequest request, std::shared_ptr<LocalPlayer> player)
    : request_(std::move(request)), player_(std::move(player)) {}

MatchmakerViewController::MatchmakerViewController(Invite invite, std::shared_ptr<LocalPlayer> player)
    : invite_(std::move(invite)), player_(std::move(player)) {}

void MatchmakerViewController::setMatchmakerDelegate(const std::shared_ptr<MatchmakerViewControllerDelegate>& delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
}

std::shared_ptr<MatchmakerViewControllerDelegate> MatchmakerViewController::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void MatchmakerViewController::viewDidAppear() {
    std::shared_ptr<Matchmaker> matchmaker;
    {
        std::lock_guard lock(mutex_);
        // Once a Matchmaker exists no new search starts, so appearing again after stopLooking()
        // does not look again.
        if (matchmaker_ || !player_) return;
        matchmaker_ = std::make_shared<Matchmaker>(player_);
        matchmaker = matchmaker_;
    }
    // Weak, so a pending completion never keeps the screen alive.
    std::weak_ptr<MatchmakerViewController> weak =
        std::static_pointer_cast<MatchmakerViewController>(shared_from_this());
    auto done = [weak](std::shared_ptr<Match> match, std::optional<GameKitError> error) {
        const auto self = weak.lock();
        const auto delegate = self ? self->delegate() : nullptr;
        // With the screen or delegate gone, a found match is disconnected instead of left open.
        if (!delegate) {
            if (match) match->disconnect();
            return;
        }
        // A failure without an error is reported as GameKitErrorMatchFailed.
        if (match) delegate->matchmakerViewController(self, match);
        else delegate->matchmakerViewController(self, error.value_or(MakeGameKitError(GameKitErrorMatchFailed, "")));
    };
    if (invite_) matchmaker->joinInvite(*invite_, done);
    else matchmaker->findMatch(request_, done);
}

void MatchmakerViewController::stopLooking() {
    std::lock_guard lock(mutex_);
    if (matchmaker_) matchmaker_->cancel();
}

void MatchmakerViewController::viewDidDisappear() { stopLooking(); }

void MatchmakerViewController::cancel() {
    stopLooking();
    const auto self = std::static_pointer_cast<MatchmakerViewController>(shared_from_this());
    // The delegate hears of the cancel even when no search was ever started.
    if (const auto d = delegate()) d->matchmakerViewControllerWasCancelled(self);
}

}  // namespace platform
