/*
 * Encodes bytes as padded standard Base64 and decodes it back, returning nullopt for invalid text;
 * the image helpers pass PNG bytes through these two.
 */
#include "services/Base64Helper.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string Base64Helper::base64StringFromData(const std::vector<uint8_t>& data) {
    std::string out;
    // (n + 2) / 3 * 4 is the exact padded length: 4 bytes make 8 characters.
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        // Three bytes form one 24-bit group, read as four 6-bit indices from the top: bytes 1, 2,
        // 3 give 0x010203 and the indices 0, 16, 8, 3.
        uint32_t group = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(group >> shift) & 63];
    }
    // One leftover byte gives two characters and "=="; two leftover bytes give three characters
    // and "=".
    size_t rest = data.size() - i;
    if (rest > 0) {
        uint32_t group = data[i] << 16;
        if (rest == 2) group |= data[i + 1] << 8;
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Values follow the alphabet's order: 'A' is 0, 'a' is 26 and '0' is 52.
uint8_t Base64Helper::indexOfBase64Char(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    return kNotBase64;
}

std::optional<std::vector<uint8_t>> Base64Helper::dataFromBase64String(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        // Padding may only close the final group: "xx==" or "xxx=".
        int padding = 0;
        // Padded places read as 0 unchecked; "ab=c" counts no padding and then fails on the "=".
        if (last && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
        uint32_t group = 0;
        for (int k = 0; k < 4; ++k) {
            uint8_t value = 0;
            if (k < 4 - padding) {
                value = indexOfBase64Char(text[i + k]);
                if (value == kNotBase64) return std::nullopt;
            }
            group = (group << 6) | value;
        }
        // Each group gives three bytes, one fewer for each "=".
        out.push_back(static_cast<uint8_t>(group >> 16));
        if (padding < 2) out.push_back(static_cast<uint8_t>(group >> 8));
        if (padding < 1) out.push_back(static_cast<uint8_t>(group));
    }
    return out;
}

std::string Base64Helper::imageToBase64(const platform::Image& image) {
    auto png = image.encodePNG();
    // An image that encodes to no bytes gives empty text rather than an error.
    return png.empty() ? std::string{} : base64StringFromData(png);
}

std::shared_ptr<platform::Image> Base64Helper::imageFromBase64(const std::string& text) {
    auto bytes = dataFromBase64String(text);
    // Invalid or empty text gives null without calling decode.
    if (!bytes || bytes->empty()) return nullptr;
    return platform::Image::decode(bytes->data(), bytes->size());
}
