/*
 * Counts finished top-level turns against the clock reading taken in Start(). Each CheckTimeLimit
 * call can lower the depth by at most one ply.
 */
#include "draughts/AITimeLimitController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

AITimeLimitController::AITimeLimitController(int minDepth, int initialDepth, int jobsCount, double timeLimit)
    : JobsCount_(jobsCount), CurrentDepth_(initialDepth), MinDepth_(minDepth), TimeLimit_(timeLimit) {}

void AITimeLimitController::Start() { startTime_ = platform::Clock::current()->now(); }

int AITimeLimitController::CheckTimeLimit() {
    // With two or fewer turns, the depth already at the minimum, or no positive limit, nothing is
    // counted and the depth comes back unchanged.
    if (JobsCount_ <= 2 || CurrentDepth_ <= MinDepth_ || TimeLimit_ <= 0) return CurrentDepth_;
    const int part = ++CurrentJobPart_;
    const int third = JobsCount_ / 3;
    // Before Start() the elapsed time is 0, so the search is never behind.
    const double elapsed = startTime_ ? platform::Clock::current()->now() - *startTime_ : 0.0;
    const double budget = TimeLimit_;
    // Example: with 9 turns and 6 s, the depth drops after turn 2 if more than 2 s have passed,
    // after turn 5 if more than 4 s, and after turn 7 if more than 6 s.
    const bool behind = (part <= third && elapsed > budget / 3) ||
                        (part <= 2 * third && elapsed > 2 * budget / 3) || (part > 2 * third && elapsed > budget);
    if (behind) {
        --CurrentDepth_;
        platform::Log("STOPPING SEARCH!!");
    }
    return CurrentDepth_;
}
