#pragma once
// The draughts computer player's brain. Each call makes one judge move: it plays the next step of
// a planned capture chain, or a lone legal step without searching, or searches for the best whole
// turn, plays its first step and keeps the rest as the plan. Whatever goes wrong (a refused step,
// a search with no answer), it still plays the first legal step.
#include <memory>
#include <mutex>
#include <vector>

#include "core/CheckerRoutedMove.h"
#include "core/CheckersPlayerBrain.h"

class CheckersGameJudge;

class RChAutoPlayerBrain : public CheckersPlayerBrain {
public:
    explicit RChAutoPlayerBrain(int depth);

    // The search's best turn for the player's side at `depth`.
    virtual std::shared_ptr<CheckerRoutedMove> GetBestRoutedMove(int depth);

    void MakeMove() override;
    void MakeMoveInternal();

    // The steps of the chosen chain still to be played, oldest first (a copy).
    std::vector<std::shared_ptr<CheckerMove>> lastRoutedMove() const;
    // Seconds taken by each search so far.
    std::vector<double> spans() const;

private:
    std::shared_ptr<CheckerMove> takePlannedStep();
    void setPlan(std::vector<std::shared_ptr<CheckerMove>> steps);
    // Searches (unless there is a single legal step) and returns the step to play, planning the rest.
    std::shared_ptr<CheckerMove> chooseStep(const std::shared_ptr<CheckersGameJudge>& judge);
    // Waits out the thinking time and hands the step to the judge; on a refusal plays the first legal step.
    void perform(const std::shared_ptr<CheckersGameJudge>& judge, const std::shared_ptr<CheckerMove>& step);

    mutable std::mutex planMutex_;
    std::vector<std::shared_ptr<CheckerMove>> lastRoutedMove_;
    std::vector<double> spans_;
};
