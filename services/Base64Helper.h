#pragma once
// Base64 (RFC 4648, standard alphabet, padded) for bytes and images.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

class Base64Helper {
public:
    static constexpr uint8_t kNotBase64 = 0xFF;

    static std::string base64StringFromData(const std::vector<uint8_t>& data);
    // The bytes the text stands for; empty for "". nullopt for text that is not valid Base64
    // (a character outside the alphabet, a length not a multiple of four, "=" inside the text).
    static std::optional<std::vector<uint8_t>> dataFromBase64String(const std::string& text);
    // The 6-bit value of an alphabet character; kNotBase64 for any other character.
    static uint8_t indexOfBase64Char(char c);
    // The Base64 text of the image's PNG encoding ("" when it cannot be encoded).
    static std::string imageToBase64(const platform::Image& image);
    static std::shared_ptr<platform::Image> imageFromBase64(const std::string& text);
};
