#pragma once
// Shares a time budget over the top-level turns of a search: the turns are split into thirds, and
// when the search is behind (more than a third of the budget used within the first third, and so
// on) the turns still to come are searched one ply shallower, never below MinDepth.
#include <optional>

class AITimeLimitController {
public:
    AITimeLimitController(int minDepth, int initialDepth, int jobsCount, double timeLimit);

    void Start();
    // Counts one finished top-level turn and returns the depth for the next one.
    int CheckTimeLimit();

    int JobsCount() const { return JobsCount_; }
    int CurrentDepth() const { return CurrentDepth_; }
    int CurrentJobPart() const { return CurrentJobPart_; }
    int MinDepth() const { return MinDepth_; }
    std::optional<double> startTime() const { return startTime_; }
    double TimeLimit() const { return TimeLimit_; }

private:
    int JobsCount_;
    int CurrentDepth_;
    int CurrentJobPart_ = 0;
    int MinDepth_;
    std::optional<double> startTime_;
    double TimeLimit_;
};
