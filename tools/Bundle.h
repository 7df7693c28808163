#pragma once
// The folder the generator fills, and the record of what went into it for the contact sheet.
// Safe to call from several threads at once: every call writes its own files.
#include "tools/Canvas.h"
#include "tools/FontBook.h"

#include <mutex>
#include <string>
#include <vector>

namespace assets {

class Bundle {
public:
    Bundle(std::string dir, const FontBook& fonts) : dir_(std::move(dir)), fonts_(fonts) {}

    // A picture drawn at twice its size in points: written as "name@2x.png" and, halved, as
    // "name.png". A name may carry its ".png" already ("MessageBox.png").
    void image(const std::string& name, const Canvas& at2x);
    // A picture that has no size in points, written once.
    void jpeg(const std::string& file, const Canvas& picture, int quality);
    void sound(const std::string& name, const std::vector<float>& samples);
    void copy(const std::string& source, const std::string& file);

    std::vector<std::string> failures() const;
    size_t imageCount() const;
    // Every picture with its name and size, in name order.
    bool writeContactSheet(const std::string& path) const;

private:
    struct Entry {
        std::string name;
        std::string size;
        Canvas thumb;
    };
    void record(const std::string& name, const std::string& size, const Canvas& picture);
    void fail(const std::string& what);

    std::string dir_;
    const FontBook& fonts_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::vector<std::string> failures_;
};

}  // namespace assets
