/*
 * Changes the piece on one square: a piece is placed only onto an empty square, and the crown is
 * set or cleared only when a piece is present.
 */
#include "core/CheckersBoardCell.h"

void CheckersBoardCell::AddChecker(const std::shared_ptr<::Checker>& checker) {
    if (!checker || Checker_) return;
    Checker_ = checker;
}

void CheckersBoardCell::UpgradeChecker() {
    if (Checker_) Checker_->setIsQueen(true);
}

void CheckersBoardCell::DowngradeChecker() {
    if (Checker_) Checker_->setIsQueen(false);
}
