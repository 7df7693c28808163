/*
 * Builds a GameKitError whose description puts its code before the text.
 */
#include "platform/gamekit/GameKitTypes.h"

namespace platform {

GameKitError MakeGameKitError(int code, const std::string& text) {
    return GameKitError{code, text, "GameKitError(" + std::to_string(code) + "): " + text};
}

}  // namespace platform
