#pragma once
// Screen questions, image loading in size variants and the stored skin index.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"

// Portrait screen size in points: width the shorter side, height the longer.
struct ScreenSize {
    float width = 0;
    float height = 0;
};

class Settings {
public:
    static ScreenSize screenSize();
    static bool isRetina();
    // Prefers the "-i6" variant on screens 667 points high.
    static std::shared_ptr<platform::Image> imageNamed(const std::string& name);
    // On phones at least 568 points high loads only the "-568h" variant.
    static std::shared_ptr<platform::Image> image(const std::string& name);
    static int64_t getDesignMode();
    static void setDesignMode(int64_t mode);
};
