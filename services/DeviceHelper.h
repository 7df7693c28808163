#pragma once
// Device model name, system and app versions, and the support e-mail address with its body.
#include <string>

class DeviceHelper {
public:
    static constexpr const char* kSupportAddress = "support@chess-app.example";

    // The model name for the device's machine identifier; the identifier itself when unknown.
    static std::string getDeviceModel();
    static std::string modelNameForIdentifier(const std::string& identifier);
    static std::string getOSVersion();
    static std::string getAppVersion();
    // "mailto:<support>?body=<escaped body>" with app name, version, device model and system.
    static std::string getSupportEmailURLWithAppName(const std::string& appName);
    // Percent-escapes UTF-8 text: everything but letters, digits and "-._~" becomes %XX.
    static std::string percentEscape(const std::string& text);
};
