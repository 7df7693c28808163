#pragma once
// Event counts and the rating-prompt status, kept in the user defaults.
#include <cstdint>
#include <string>

enum RatingsStatus : int64_t {
    RatingsStatusNotAsked = 1,
    RatingsStatusRemindLater = 2,
    RatingsStatusRated = 3,
    RatingsStatusNever = 4,
};

class RatingsController {
public:
    static int64_t getCountForEvent(const std::string& event);
    static void setCount(int64_t count, const std::string& event);
    // Counts one more of the event and answers the count before it. The count saturates at the
    // largest it can hold, whatever the stored value.
    static int64_t countEvent(const std::string& event);
    // A stored 0 or an absent key reads as RatingsStatusNotAsked.
    static int64_t getRatingsStatus();
    static void setRatingsStatus(int64_t status);
};
