/*
 * Every read and write of the board and judge references takes the player's mutex, because several
 * threads may reach them; the turn flag is raised with no lock.
 */
#include "core/CheckersPlayer.h"

void CheckersPlayer::NotifyAboutYourTurn() { setIsMyTurn(true); }

std::shared_ptr<CheckersBoardData> CheckersPlayer::data() const {
    std::lock_guard lock(mutex_);
    return data_;
}

void CheckersPlayer::setData(std::shared_ptr<CheckersBoardData> board) {
    std::lock_guard lock(mutex_);
    data_ = std::move(board);
}

std::shared_ptr<CheckersGameJudge> CheckersPlayer::judge() const {
    std::lock_guard lock(mutex_);
    return judge_.lock();
}

void CheckersPlayer::setJudge(const std::shared_ptr<CheckersGameJudge>& judge) {
    std::lock_guard lock(mutex_);
    judge_ = judge;
}
