#pragma once
// The emulated device screen as the view layer sees it (the foundation's Device holds the values;
// the backend applies the profile named by --device at start).
#include <array>
#include <string>

#include "platform/foundation/Device.h"
#include "platform/graphics/Geometry.h"

namespace platform {

class Screen {
public:
    static constexpr std::array<const char*, 5> kProfiles = {"phone", "phone-tall", "phone-6", "phone-plus",
                                                             "tablet"};
    // Portrait size in points (width is the shorter side).
    static Size portraitSize() { return {Device::screenWidth(), Device::screenHeight()}; }
    static double scale() { return Device::scale(); }
    static bool isPad() { return Device::idiom() == UserInterfaceIdiom::Pad; }
    static double shortSide() { return Device::screenWidth(); }
};

}  // namespace platform
