/*
 * Keeps the emulated device's properties in one process-wide record, built on first use from fixed
 * defaults plus uname's machine and release fields, and guarded by one mutex. Getters copy a field
 * under the lock through read. Single-field setters go through write, while setScreenSize and
 * applyProfile take the lock once to change several fields together.
 */
#include "platform/foundation/Device.h"

#include <sys/utsname.h>

#include <algorithm>
#include <mutex>

namespace platform {
namespace {

struct DeviceState {
    double width = 320;
    double height = 480;
    double scale = 2;
    UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
    std::string model;
    std::string system;
};

std::mutex& deviceMutex() {
    static std::mutex m;
    return m;
}

// When uname fails, model and system stay empty strings.
DeviceState defaults() {
    DeviceState s;
    struct utsname info {};
    if (::uname(&info) == 0) {
        s.model = info.machine;
        s.system = info.release;
    }
    return s;
}

DeviceState& device() {
    // Built once on first call; after that it is touched only while deviceMutex is held.
    static DeviceState s = defaults();
    return s;
}

// Returns a copy of the chosen field, so no caller keeps a reference once the lock is released.
template <typename T>
T read(T DeviceState::*field) {
    std::lock_guard lock(deviceMutex());
    return device().*field;
}

template <typename T>
void write(T DeviceState::*field, T value) {
    std::lock_guard lock(deviceMutex());
    device().*field = std::move(value);
}

}  // namespace

double Device::screenWidth() { return read(&DeviceState::width); }
double Device::screenHeight() { return read(&DeviceState::height); }
double Device::scale() { return read(&DeviceState::scale); }
UserInterfaceIdiom Device::idiom() { return read(&DeviceState::idiom); }
std::string Device::modelIdentifier() { return read(&DeviceState::model); }
std::string Device::systemVersion() { return read(&DeviceState::system); }

void Device::setScreenSize(double width, double height) {
    std::lock_guard lock(deviceMutex());
    // Stores portrait whatever the argument order: setScreenSize(568, 320) gives width 320 and
    // height 568.
    device().width = std::min(width, height);
    device().height = std::max(width, height);
}
void Device::setScale(double scale) { write(&DeviceState::scale, scale); }
void Device::setIdiom(UserInterfaceIdiom idiom) { write(&DeviceState::idiom, idiom); }
void Device::setModelIdentifier(const std::string& model) { write(&DeviceState::model, model); }
void Device::setSystemVersion(const std::string& version) { write(&DeviceState::system, version); }

bool Device::applyProfile(const std::string& name) {
    struct Profile {
        const char* name;
        double width, height, scale;
        UserInterfaceIdiom idiom;
    };
    static const Profile profiles[] = {
        {"phone", 320, 480, 2, UserInterfaceIdiom::Phone},
        {"phone-tall", 320, 568, 2, UserInterfaceIdiom::Phone},
        {"phone-6", 375, 667, 2, UserInterfaceIdiom::Phone},
        {"phone-plus", 414, 736, 3, UserInterfaceIdiom::Phone},
        {"tablet", 768, 1024, 2, UserInterfaceIdiom::Pad},
    };
    for (const auto& p : profiles) {
        // Exact, case-sensitive match. An unknown name leaves the state untouched and returns
        // false.
        if (name != p.name) continue;
        // One lock for all four fields, so a reader never sees half a profile; model and system
        // are kept.
        std::lock_guard lock(deviceMutex());
        device().width = p.width;
        device().height = p.height;
        device().scale = p.scale;
        device().idiom = p.idiom;
        return true;
    }
    return false;
}

void Device::reset() {
    std::lock_guard lock(deviceMutex());
    // Runs uname again, so a set model or version is dropped too.
    device() = defaults();
}

}  // namespace platform
