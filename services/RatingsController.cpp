/*
 * Keeps a count for each event name and the rating-prompt status as integers in the user defaults.
 * An event's key is the event-count prefix with the event name appended. Each write synchronizes
 * the defaults at once.
 */
#include "services/RatingsController.h"

#include <limits>

#include "services/AppVersion.h"
#include "services/DefaultsKeys.h"

int64_t RatingsController::getCountForEvent(const std::string& event) {
    return AppVersion::userDefaults()->integerForKey(defaults_keys::kRatingsEventCountPrefix + event);
}

void RatingsController::setCount(int64_t count, const std::string& event) {
    auto defaults = AppVersion::userDefaults();
    defaults->setInteger(count, defaults_keys::kRatingsEventCountPrefix + event);
    defaults->synchronize();
}

int64_t RatingsController::countEvent(const std::string& event) {
    const int64_t count = getCountForEvent(event);
    // A stored 5 is written back as 6 and 5 is answered. A stored maximum is written back
    // unchanged.
    setCount(count < std::numeric_limits<int64_t>::max() ? count + 1 : count, event);
    return count;
}

int64_t RatingsController::getRatingsStatus() {
    int64_t status = AppVersion::userDefaults()->integerForKey(defaults_keys::kRatingsStatus);
    return status == 0 ? RatingsStatusNotAsked : status;
}

void RatingsController::setRatingsStatus(int64_t status) {
    auto defaults = AppVersion::userDefaults();
    defaults->setInteger(status, defaults_keys::kRatingsStatus);
    defaults->synchronize();
}
