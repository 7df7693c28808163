/*
 * Answers questions about the device's screen and loads images, choosing a size variant from the
 * portrait height. It also keeps the design mode as an integer in the user defaults.
 */
#include "services/Settings.h"

#include <algorithm>

#include "platform/foundation/Device.h"
#include "services/AppVersion.h"
#include "services/DefaultsKeys.h"

ScreenSize Settings::screenSize() {
    auto w = static_cast<float>(platform::Device::screenWidth());
    auto h = static_cast<float>(platform::Device::screenHeight());
    // Min and max make the answer independent of orientation: 667 wide by 375 high gives {375,
    // 667}.
    return {std::min(w, h), std::max(w, h)};
}

bool Settings::isRetina() { return platform::Device::scale() >= 2.0; }

std::shared_ptr<platform::Image> Settings::imageNamed(const std::string& name) {
    // The float comparison is exact, so only a height of exactly 667 tries "-i6". A missing
    // variant falls back to the plain name.
    if (screenSize().height == 667.0f) {
        if (auto variant = platform::Image::named(name + "-i6")) return variant;
    }
    return platform::Image::named(name);
}

std::shared_ptr<platform::Image> Settings::image(const std::string& name) {
    if (platform::Device::idiom() == platform::UserInterfaceIdiom::Pad) return platform::Image::named(name);
    if (screenSize().height >= 568.0f) return platform::Image::named(name + "-568h");
    return platform::Image::named(name);
}

int64_t Settings::getDesignMode() { return AppVersion::userDefaults()->integerForKey(defaults_keys::kDesignMode); }

void Settings::setDesignMode(int64_t mode) {
    auto defaults = AppVersion::userDefaults();
    defaults->setInteger(mode, defaults_keys::kDesignMode);
    defaults->synchronize();
}
