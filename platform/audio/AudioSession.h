#pragma once
// The application's audio session: its category and whether it is active. Our output has no
// categories to switch; the session keeps what was asked so callers and tests can read it.
#include <mutex>

namespace platform {

class AudioSession {
public:
    enum class Category { SoloAmbient, Ambient, PlayAndRecord };

    static AudioSession& sharedInstance();

    bool setCategory(Category category);
    Category category() const;
    bool setActive(bool active);
    bool isActive() const;

private:
    mutable std::mutex mutex_;
    Category category_ = Category::SoloAmbient;
    bool active_ = false;
};

}  // namespace platform
