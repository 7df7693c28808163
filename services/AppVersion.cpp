/*
 * Chooses the settings store: a named suite when a container identifier exists, and the standard
 * store otherwise.
 */
#include "services/AppVersion.h"

std::shared_ptr<platform::UserDefaults> AppVersion::userDefaults() {
    if (auto container = dataContainerIdentifier()) return platform::UserDefaults::suite(*container);
    return platform::UserDefaults::standard();
}
