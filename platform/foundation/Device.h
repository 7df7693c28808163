#pragma once
// The emulated device: screen size in points (portrait), scale, idiom, model and system version.
// The backend sets it at start from --device; services read it and never depend on platform/ui.
#include <string>

namespace platform {

enum class UserInterfaceIdiom { Phone, Pad };

class Device {
public:
    // Portrait size: width is the shorter side. Default: phone 320x480 at scale 2.
    static double screenWidth();
    static double screenHeight();
    static double scale();
    static UserInterfaceIdiom idiom();
    // The machine identifier (uname's machine field unless set) and the system version text.
    static std::string modelIdentifier();
    static std::string systemVersion();

    static void setScreenSize(double width, double height);
    static void setScale(double scale);
    static void setIdiom(UserInterfaceIdiom idiom);
    static void setModelIdentifier(const std::string& model);
    static void setSystemVersion(const std::string& version);

    // Applies a named profile: "phone" 320x480, "phone-tall" 320x568, "phone-6" 375x667,
    // "phone-plus" 414x736 (scale 3), "tablet" 768x1024 (pad). False for an unknown name.
    static bool applyProfile(const std::string& name);
    // Back to the defaults (tests).
    static void reset();
};

}  // namespace platform
