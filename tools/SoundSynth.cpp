/*
 * Builds each effect in a float buffer of fixed length by adding simple sounds at chosen start
 * times: decaying sine modes, bells made of four modes, harmonic horn notes and band-passed noise
 * bursts. finish then scales the buffer to a peak and fades its ends. synthesise maps an effect
 * name to its builder, and writeCaf turns the samples into 16-bit PCM through libsndfile. All
 * noise comes from a seeded Sequence, so every run gives the same samples.
 */
#include "tools/SoundSynth.h"

#include "tools/Shapes.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>

namespace assets {

namespace {

using Buffer = std::vector<float>;

// The length is truncated to whole samples: 0.22 s gives 9702.
Buffer silence(float seconds) { return Buffer(size_t(seconds * kSampleRate), 0.0f); }

// A struck resonance: a sine that starts at once and dies away exponentially.
void mode(Buffer& b, float at, float freq, float amp, float tau, float attack = 0.001f) {
    // A mode that starts past the buffer's end adds nothing, and any tail is cut at the buffer's
    // end.
    size_t start = size_t(at * kSampleRate);
    for (size_t i = start; i < b.size(); ++i) {
        float t = float(i - start) / kSampleRate;
        // The envelope rises linearly over attack and then decays with time constant tau. The loop
        // stops once it falls under 1e-5: amp 1 with tau 0.045 stops near 0.045 * ln(1e5) ≈ 0.52
        // s.
        float env = amp * std::exp(-t / tau) * std::min(1.0f, t / attack);
        if (env < 1e-5f && t > attack) break;
        b[i] += env * std::sin(2 * kPi * freq * t);
    }
}

// A bell: a few inharmonic partials, the higher ones dying sooner.
void bell(Buffer& b, float at, float freq, float amp, float length) {
    const float ratio[] = {1.0f, 2.0f, 3.01f, 4.2f}, level[] = {1.0f, 0.35f, 0.16f, 0.08f};
    // Partial k decays with length / (1 + 1.5k); length 0.45 gives 0.45, 0.18, 0.1125 and 0.081 s.
    for (int k = 0; k < 4; ++k) mode(b, at, freq * ratio[k], amp * level[k], length / (1 + k * 1.5f), 0.003f);
}

// A brass-like note: harmonics with a soft attack and release and a little vibrato.
void horn(Buffer& b, float at, float freq, float amp, float length, float vibrato = 0.0f) {
    size_t start = size_t(at * kSampleRate), n = size_t(length * kSampleRate);
    // For a 0.13 s note, attack is 0.0195 s and release is 0.039 s; the caps only matter for long
    // notes.
    float attack = std::min(0.025f, length * 0.15f), release = std::min(0.09f, length * 0.3f);
    double phase = 0;
    for (size_t i = 0; i < n && start + i < b.size(); ++i) {
        float t = float(i) / kSampleRate;
        // The release factor (length - t) / release reaches 0 at the note's last sample, so the
        // note ends silent.
        float env = std::min(1.0f, t / attack) * std::min(1.0f, (length - t) / release);
        // The level starts 15% higher and falls back over about 0.08 s, which gives an accented
        // onset.
        env *= 0.85f + 0.15f * std::exp(-t / 0.08f);
        float f = freq * (1.0f + vibrato * std::sin(2 * kPi * 5.0f * t) * std::min(1.0f, t / 0.2f));
        // Phase is accumulated sample by sample rather than computed from t, so vibrato changes
        // the frequency without jumps in the wave.
        phase += 2 * kPi * f / kSampleRate;
        float v = 0;
        // Seven harmonics are summed at 1 / h^1.15, which gives the brass-like brightness.
        for (int h = 1; h <= 7; ++h) v += std::sin(float(phase) * h) / std::pow(float(h), 1.15f);
        b[start + i] += amp * env * v * 0.5f;
    }
}

// Noise through a two-pole band-pass, shaped by an envelope.
void noiseBurst(Buffer& b, float at, float length, float amp, float centre, uint32_t seed) {
    Sequence rnd(seed);
    size_t start = size_t(at * kSampleRate), n = size_t(length * kSampleRate);
    // A resonator with pole radius 0.82 at the centre frequency; the input is scaled by (1 - r) to
    // keep its gain in check.
    float w = 2 * kPi * centre / kSampleRate, r = 0.82f;
    float a1 = 2 * r * std::cos(w), a2 = -r * r;
    float y1 = 0, y2 = 0;
    for (size_t i = 0; i < n && start + i < b.size(); ++i) {
        // t runs 0..1 over the burst, and the squared sine envelope starts and ends at zero.
        float t = float(i) / n;
        float env = std::sin(kPi * t);
        env *= env;
        float x = rnd.signedUnit();
        float y = x * (1 - r) + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        b[start + i] += amp * env * y;
    }
}

// Peak to `peak`, short fades at both ends so nothing clicks.
void finish(Buffer& b, float peak) {
    float top = 0;
    for (float v : b) top = std::max(top, std::fabs(v));
    // A silent buffer is left at zero instead of being divided by zero.
    if (top > 0)
        for (float& v : b) v *= peak / top;
    // A short fade in, and a raised-cosine fade out over the tail of ringing notes.
    size_t in = kSampleRate / 500, out = std::min(size_t(kSampleRate * 0.12f), b.size() / 4);
    for (size_t i = 0; i < in && i < b.size(); ++i) b[i] *= float(i) / in;
    for (size_t i = 0; i < out && i < b.size(); ++i)
        b[b.size() - 1 - i] *= 0.5f - 0.5f * std::cos(kPi * float(i) / out);
}

Buffer drop() {
    Buffer b = silence(0.22f);
    // Four modes whose decay gets shorter as their frequency rises; the 6 ms noise burst adds the
    // attack of the click.
    const float f[] = {310, 720, 1330, 2450}, a[] = {1.0f, 0.6f, 0.35f, 0.2f}, tau[] = {0.045f, 0.03f, 0.018f, 0.01f};
    for (int k = 0; k < 4; ++k) mode(b, 0, f[k], a[k], tau[k]);
    noiseBurst(b, 0, 0.006f, 1.6f, 3000, 5);
    finish(b, 0.75f);
    return b;
}

Buffer select() {
    Buffer b = silence(0.07f);
    const float f[] = {1900, 3100, 4800}, a[] = {1.0f, 0.5f, 0.3f}, tau[] = {0.012f, 0.008f, 0.005f};
    for (int k = 0; k < 3; ++k) mode(b, 0, f[k], a[k], tau[k]);
    finish(b, 0.5f);
    return b;
}

Buffer paperShift() {
    Buffer b = silence(0.45f);
    const float at[] = {0.0f, 0.05f, 0.12f, 0.2f, 0.29f}, len[] = {0.09f, 0.1f, 0.12f, 0.1f, 0.14f};
    const float amp[] = {0.6f, 1.0f, 0.7f, 0.9f, 0.5f}, centre[] = {3200, 4200, 2800, 3800, 3000};
    for (int k = 0; k < 5; ++k) noiseBurst(b, at[k], len[k], amp[k], centre[k], 100 + k);
    // Crackle of the fibres: sparse soft clicks.
    Sequence rnd(9);
    for (int k = 0; k < 14; ++k) {
        // next() is drawn twice per click, first for the time and then for the pitch, so the order
        // fixes the result. Times fall between 0.02 and about 0.40 s, and frequencies between 2500
        // and 5499 Hz.
        float t = 0.02f + (rnd.next() % 1000) / 1000.0f * 0.38f;
        mode(b, t, 2500 + (rnd.next() % 3000), 0.12f, 0.002f);
    }
    finish(b, 0.45f);
    return b;
}

Buffer queen() {
    Buffer b = silence(1.1f);
    const float notes[] = {1046.5f, 1318.5f, 1568.0f, 2093.0f};
    // Four bells start 0.09 s apart, and the last one is louder.
    for (int k = 0; k < 4; ++k) bell(b, 0.09f * k, notes[k], k == 3 ? 1.0f : 0.8f, 0.45f);
    finish(b, 0.6f);
    return b;
}

Buffer draw() {
    Buffer b = silence(1.0f);
    bell(b, 0.0f, 659.25f, 1.0f, 0.5f);
    bell(b, 0.28f, 523.25f, 1.0f, 0.6f);
    finish(b, 0.6f);
    return b;
}

Buffer win() {
    Buffer b = silence(1.2f);
    horn(b, 0.00f, 392.0f, 0.8f, 0.13f);
    horn(b, 0.14f, 523.25f, 0.8f, 0.13f);
    horn(b, 0.28f, 659.25f, 0.8f, 0.13f);
    horn(b, 0.42f, 784.0f, 1.0f, 0.7f, 0.004f);
    horn(b, 0.42f, 659.25f, 0.5f, 0.7f, 0.004f);
    horn(b, 0.42f, 523.25f, 0.4f, 0.7f, 0.004f);
    finish(b, 0.7f);
    return b;
}

Buffer lost() {
    Buffer b = silence(1.35f);
    const float notes[] = {392.0f, 311.13f, 261.63f}, at[] = {0.0f, 0.3f, 0.6f}, len[] = {0.3f, 0.3f, 0.72f};
    for (int k = 0; k < 3; ++k) {
        size_t start = size_t(at[k] * kSampleRate), n = size_t(len[k] * kSampleRate);
        for (size_t i = 0; i < n && start + i < b.size(); ++i) {
            float t = float(i) / kSampleRate;
            // Each note rises over 30 ms, decays exponentially (more slowly for the last), and
            // falls to zero over its final 50 ms.
            float env = std::min(1.0f, t / 0.03f) * std::exp(-t / (k == 2 ? 0.35f : 0.2f)) *
                        std::min(1.0f, (len[k] - t) / 0.05f);
            float p = 2 * kPi * notes[k] * t;
            // A second and a third harmonic are added at 0.3 and 0.12 of the fundamental.
            b[start + i] += env * (std::sin(p) + 0.3f * std::sin(2 * p) + 0.12f * std::sin(3 * p));
        }
    }
    finish(b, 0.6f);
    return b;
}

}  // namespace

const std::vector<std::string>& soundNames() {
    static const std::vector<std::string> names = {"Select", "Drop", "PaperShift", "Queen", "Draw", "Win", "Lost"};
    return names;
}

std::vector<float> synthesise(const std::string& name) {
    if (name == "Select") return select();
    if (name == "Drop") return drop();
    if (name == "PaperShift") return paperShift();
    if (name == "Queen") return queen();
    if (name == "Draw") return draw();
    if (name == "Win") return win();
    if (name == "Lost") return lost();
    // An unknown name gives an empty vector.
    return {};
}

bool writeCaf(const std::string& path, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 1;
    // Mono, 16-bit PCM, CAF, at kSampleRate.
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    // Our own rounding to 16 bits, so the file carries no peak chunk and is the same every run.
    std::vector<short> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = short(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    bool ok = sf_write_short(f, pcm.data(), sf_count_t(pcm.size())) == sf_count_t(pcm.size());
    // The file is closed even when the write fails, and the function succeeds only if both the
    // write and the close do.
    return sf_close(f) == 0 && ok;
}

}  // namespace assets
