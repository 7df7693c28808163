#pragma once
// The skin table: maps an image key ("wKnight") to the image name of the current skin.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"

class Design {
public:
    using Skin = std::map<std::string, std::string>;

    // The skin at `index` (callers pass an index below designCount()).
    static const Skin& design(int64_t index);
    static int64_t designCount();
    // The current skin: the stored "DesignMode" when it is a valid index, else skin 0.
    static const Skin& design();
    // The current skin's value for the key; nullopt when it has none.
    static std::optional<std::string> designObject(const std::string& key);
    // The image for the key in the current skin, or of the key itself when the skin lacks it.
    static std::shared_ptr<platform::Image> designImage(const std::string& key);
};
