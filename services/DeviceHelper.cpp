/*
 * Looks up a model name for the platform's machine identifier in a fixed table and reads the
 * system and app versions from the platform layer. Those three readings fill the body of a support
 * mail link. percentEscape encodes that body byte by byte, so newlines, spaces and non-ASCII text
 * can travel inside the link. Every function is static and keeps no state; the model table is only
 * ever read.
 */
#include "services/DeviceHelper.h"

#include <utility>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"

namespace {

// Searched pairwise from the start; several identifiers share one name.
const std::pair<const char*, const char*> kDeviceModels[] = {
    {"iPod1,1", "iPod 1"},        {"iPod2,1", "iPod 2"},          {"iPod3,1", "iPod 3"},
    {"iPod4,1", "iPod 4"},        {"iPod5,1", "iPod 5"},          {"iPod7,1", "iPod 6"},
    {"iPhone1,1", "iPhone 1"},    {"iPhone1,2", "iPhone 3G"},     {"iPhone2,1", "iPhone 3GS"},
    {"iPhone3,1", "iPhone 4"},    {"iPhone3,2", "iPhone 4"},      {"iPhone3,3", "iPhone 4"},
    {"iPhone4,1", "iPhone 4S"},   {"iPhone5,1", "iPhone 5"},      {"iPhone5,2", "iPhone 5"},
    {"iPhone5,3", "iPhone 5C"},   {"iPhone5,4", "iPhone 5C"},     {"iPhone6,1", "iPhone 5S"},
    {"iPhone6,2", "iPhone 5S"},   {"iPhone7,1", "iPhone 6 Plus"}, {"iPhone7,2", "iPhone 6"},
    {"iPhone8,1", "iPhone 6S"},   {"iPhone8,2", "iPhone 6S Plus"}, {"iPhone8,4", "iPhone SE"},
    {"iPad1,1", "iPad 1"},        {"iPad2,1", "iPad 2"},          {"iPad2,2", "iPad 2 sim"},
    {"iPad2,3", "iPad 2 sim"},    {"iPad2,4", "iPad 2"},          {"iPad2,5", "iPad mini"},
    {"iPad2,6", "iPad mini sim"}, {"iPad2,7", "iPad mini sim"},   {"iPad3,1", "iPad 3"},
    {"iPad3,2", "iPad 3 sim"},    {"iPad3,3", "iPad 3 sim"},      {"iPad3,4", "iPad 4"},
    {"iPad3,5", "iPad 4 sim"},    {"iPad3,6", "iPad 4 sim"},      {"iPad4,1", "iPad Air"},
    {"iPad4,2", "iPad Air sim"},  {"iPad4,3", "iPad Air sim"},    {"iPad4,4", "iPad mini 2"},
    {"iPad4,5", "iPad mini 2 sim"}, {"iPad4,6", "iPad mini 2 sim"}, {"iPad4,7", "iPad mini 3"},
    {"iPad4,8", "iPad mini 3 sim"}, {"iPad4,9", "iPad mini 3 sim"}, {"iPad5,1", "iPad mini 4"},
    {"iPad5,2", "iPad mini 4 sim"}, {"iPad5,3", "iPad Air 2"},    {"iPad5,4", "iPad Air 2 sim"},
    {"iPad6,3", "iPad Pro 9,7"},  {"iPad6,4", "iPad Pro 9,7 sim"}, {"iPad6,7", "iPad Pro 12,9"},
    {"iPad6,8", "iPad Pro 12,9 sim"},
};

}  // namespace

// A linear search where the first match wins. An unknown identifier, even an empty one, comes back
// unchanged, so callers always get some text. For example, "iPad2,2" gives "iPad 2 sim" and
// "iPad9,9" gives "iPad9,9".
std::string DeviceHelper::modelNameForIdentifier(const std::string& identifier) {
    for (const auto& [machine, name] : kDeviceModels) {
        if (identifier == machine) return name;
    }
    return identifier;
}

// The raw identifier from the platform is translated here; an unlisted device shows its identifier
// in the mail body.
std::string DeviceHelper::getDeviceModel() { return modelNameForIdentifier(platform::Device::modelIdentifier()); }

std::string DeviceHelper::getOSVersion() { return platform::Device::systemVersion(); }

std::string DeviceHelper::getAppVersion() { return platform::Bundle::version(); }

std::string DeviceHelper::percentEscape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Bytes are walked as unsigned char so that UTF-8 bytes above 127 split into two valid
    // nibbles: c >> 4 is the high digit and c & 15 the low one. A space (0x20) becomes "%20", a
    // newline "%0A", and "é" (C3 A9) becomes "%C3%A9".
    for (unsigned char c : text) {
        // These are the unreserved characters of URI syntax; they pass through unescaped, and
        // every other byte is escaped.
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string DeviceHelper::getSupportEmailURLWithAppName(const std::string& appName) {
    // The body opens with two empty lines, and the app, device and system lines follow below them.
    std::string body = "\n\nApp: " + appName + " v" + getAppVersion() + "\nDevice: " + getDeviceModel() +
                       "\nOS: " + getOSVersion();
    // Only the body is escaped; the address and "?body=" are joined as they stand.
    return std::string("mailto:") + kSupportAddress + "?body=" + percentEscape(body);
}
