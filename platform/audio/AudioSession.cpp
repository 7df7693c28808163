/*
 * Keeps the session's category and active flag in one shared instance, behind one mutex; the
 * setters only record the value and always report success.
 */
#include "platform/audio/AudioSession.h"

namespace platform {

AudioSession& AudioSession::sharedInstance() {
    // Built on first use; C++ makes this construction thread-safe.
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(Category category) {
    std::lock_guard lock(mutex_);
    category_ = category;
    return true;
}

AudioSession::Category AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

bool AudioSession::setActive(bool active) {
    std::lock_guard lock(mutex_);
    active_ = active;
    return true;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

}  // namespace platform
