#pragma once
// Writes a mono 16-bit ".caf" clip of `seconds` at `rate` Hz holding one steady sample value.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

inline void writeClip(const std::string& path, double seconds, int rate = 8000, short value = 1000) {
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<short> samples(static_cast<size_t>(seconds * rate), value);
    sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}
