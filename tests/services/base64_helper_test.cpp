/*
 * Checks Base64Helper both ways: the standard short vectors, round trips of every byte value,
 * malformed text that must decode to nothing, the character-to-index table, and images encoded and
 * decoded back to the same pixels.
 */
#include "services/Base64Helper.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Copies the string's chars byte for byte; an empty string gives an empty vector.
std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
}  // namespace

TEST(Base64Helper, EncodesAndDecodesTheStandardVectors) {
    // One input byte encodes to two characters plus "==", two bytes to three plus "=", and three
    // bytes to four characters with no padding.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Base64Helper::base64StringFromData(bytes(plain)), encoded);
        EXPECT_EQ(Base64Helper::dataFromBase64String(encoded), bytes(plain));
    }
}

TEST(Base64Helper, EveryByteValueRoundTripsAtEveryLength) {
    std::vector<uint8_t> all(256);
    // The bytes run from 255 down to 0, so every value appears once.
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(255 - i);
    // Lengths 250 to 256 leave remainders 1, 2 and 0 when divided by 3, covering every padding
    // case. For example, 250 bytes make 84 groups and 336 characters, a multiple of 4.
    for (size_t n = 250; n <= 256; ++n) {
        std::vector<uint8_t> data(all.begin(), all.begin() + static_cast<long>(n));
        std::string text = Base64Helper::base64StringFromData(data);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(Base64Helper::dataFromBase64String(text), data);
    }
}

TEST(Base64Helper, InvalidTextGivesNothing) {
    // These cover a length that is not a multiple of 4, a stray character, padding in the middle
    // or at the start, padding alone, a newline, a space, two padded blocks joined, and the '-'
    // and '_' alphabet.
    const char* bad[] = {"Zm9", "Zm9v!", "Zm=v", "Z===", "====", "=AAA", "Zm9v\n", "Zg==Zg==", "Zm 9v", "Zm9v-A_A"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Base64Helper::dataFromBase64String(text), std::nullopt);
    }
    EXPECT_EQ(Base64Helper::imageFromBase64("Zm9v!"), nullptr);
    // This text decodes to six valid bytes, which are not a picture, so the image is null.
    EXPECT_EQ(Base64Helper::imageFromBase64("Zm9vYmFy"), nullptr);  // valid text, not a picture
}

TEST(Base64Helper, AlphabetIndexes) {
    const std::pair<char, uint8_t> cases[] = {{'A', 0}, {'Z', 25}, {'a', 26}, {'z', 51}, {'0', 52},
                                              {'9', 61}, {'+', 62}, {'/', 63}, {'=', Base64Helper::kNotBase64},
                                              {'-', Base64Helper::kNotBase64}, {'\0', Base64Helper::kNotBase64}};
    for (const auto& [c, value] : cases) EXPECT_EQ(Base64Helper::indexOfBase64Char(c), value) << c;
}

TEST(Base64Helper, ImagesRoundTripWithTheSamePixels) {
    auto image = platform::Image::create(3, 2);
    // A 3 by 2 image has 4 bytes per pixel, 24 in all, filled with 0, 10, ... 230 so that every
    // byte differs and memcmp can catch any moved byte.
    for (int i = 0; i < 3 * 2 * 4; ++i) image->data()[i] = static_cast<uint8_t>(i * 10);
    std::string text = Base64Helper::imageToBase64(*image);
    ASSERT_FALSE(text.empty());
    auto back = Base64Helper::imageFromBase64(text);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->pixelWidth(), 3);
    ASSERT_EQ(back->pixelHeight(), 2);
    EXPECT_EQ(0, std::memcmp(back->data(), image->data(), 3 * 2 * 4));
}
