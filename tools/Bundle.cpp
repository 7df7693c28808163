/*
 * Writes the generated assets into dir_: each picture as an @2x PNG plus its halved copy, as a
 * JPEG, as a CAF sound, or as a copied file. A write that fails is noted by name in failures_
 * rather than stopping the run. Each picture also gets a thumbnail entry, and writeContactSheet
 * lays these out in a grid sorted by name. failures_ and entries_ change only while mutex_ is
 * held.
 */
#include "tools/Bundle.h"

#include "tools/SoundSynth.h"

#include <algorithm>
#include <fstream>

namespace assets {

namespace {

// Each tile is 176x196: the 150-pixel thumbnail box with room below it for two label lines, in 10
// columns.
constexpr int kThumb = 150, kTileW = 176, kTileH = 196, kColumns = 10;

// Strips one trailing ".png": "wKnight.png" gives "wKnight", and "wKnight" is kept as it is. A
// bare ".png" is also kept, since the name must be longer than the extension.
std::string stem(const std::string& name) {
    const std::string ext = ".png";
    if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
        return name.substr(0, name.size() - ext.size());
    return name;
}

}  // namespace

void Bundle::fail(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.push_back(what);
}

void Bundle::record(const std::string& name, const std::string& size, const Canvas& picture) {
    // Small pictures are enlarged up to four times so their detail can be judged.
    float k = std::min(4.0f, float(kThumb) / std::max(picture.width(), picture.height()));
    int w = std::max(1, int(picture.width() * k)), h = std::max(1, int(picture.height() * k));
    // Scaling happens before the lock is taken, so the lock covers only the append.
    Canvas thumb = picture.scaledTo(w, h);
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back({name, size, std::move(thumb)});
}

// The given picture is saved as the @2x file and its halved copy under the plain name. The label
// gives the halved size in points, while the thumbnail is made from the @2x picture.
void Bundle::image(const std::string& name, const Canvas& at2x) {
    std::string base = stem(name);
    if (!at2x.savePNG(dir_ + "/" + base + "@2x.png")) fail(base + "@2x.png");
    Canvas oneX = at2x.halved();
    if (!oneX.savePNG(dir_ + "/" + base + ".png")) fail(base + ".png");
    record(name, std::to_string(oneX.width()) + "x" + std::to_string(oneX.height()) + " pt", at2x);
}

void Bundle::jpeg(const std::string& file, const Canvas& picture, int quality) {
    if (!picture.saveJPG(dir_ + "/" + file, quality)) fail(file);
    // The file name is used as given, and the label is in pixels.
    record(file, std::to_string(picture.width()) + "x" + std::to_string(picture.height()) + " px", picture);
}

void Bundle::sound(const std::string& name, const std::vector<float>& samples) {
    // An empty sound counts as a failure, and nothing is written for it.
    if (samples.empty() || !writeCaf(dir_ + "/" + name + ".caf", samples)) fail(name + ".caf");
}

void Bundle::copy(const std::string& source, const std::string& file) {
    std::ifstream in(source, std::ios::binary);
    std::ofstream out(dir_ + "/" + file, std::ios::binary | std::ios::trunc);
    // Inserting a streambuf that yields no characters sets failbit, so an empty source file is
    // also noted as a failure.
    if (!in || !out || !(out << in.rdbuf())) fail(file);
}

std::vector<std::string> Bundle::failures() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failures_;
}

size_t Bundle::imageCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

bool Bundle::writeContactSheet(const std::string& path) const {
    std::vector<const Entry*> sorted;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Entry& e : entries_) sorted.push_back(&e);
    }
    std::sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->name < b->name; });
    // Rounds up: 23 entries need (23 + 9) / 10 = 3 rows, which makes a sheet of 1760 by 40 + 3 ×
    // 196 = 628 pixels.
    int rows = int((sorted.size() + kColumns - 1) / kColumns);
    int header = 40;
    Canvas sheet(kColumns * kTileW, header + rows * kTileH);
    sheet.clear(rgb(48, 48, 52));
    Mask title = fonts_.text("DejaVu Sans", "Generated bundle: " + std::to_string(sorted.size()) + " pictures", 20);
    sheet.fillMask(title, 12, 8, rgb(240, 240, 240));
    for (size_t i = 0; i < sorted.size(); ++i) {
        const Entry& e = *sorted[i];
        // Entry 23 lies in column 3 of row 2, so tx = 528 and ty = 40 + 392 = 432.
        int tx = int(i % kColumns) * kTileW, ty = header + int(i / kColumns) * kTileH;
        // The 150-pixel box is centred in the 176-pixel tile, 13 pixels in from its left edge.
        int bx = tx + (kTileW - kThumb) / 2, by = ty + 6;
        // A checkerboard behind each picture shows what is transparent.
        for (int y = 0; y < kThumb; ++y)
            for (int x = 0; x < kThumb; ++x)
                sheet.blend(bx + x, by + y, ((x / 10 + y / 10) & 1) ? rgb(150, 150, 150) : rgb(110, 110, 110), 1.0f);
        sheet.draw(e.thumb, bx + (kThumb - e.thumb.width()) / 2, by + (kThumb - e.thumb.height()) / 2);
        Mask name = fonts_.text("DejaVu Sans", e.name, 11);
        Mask size = fonts_.text("DejaVu Sans", e.size, 10);
        // The name never starts less than 2 pixels inside the tile, so a name wider than the tile
        // runs off to the right. The size label below it has no such limit.
        sheet.fillMask(name, tx + std::max(2, (kTileW - name.width()) / 2), by + kThumb + 4, rgb(255, 255, 255));
        sheet.fillMask(size, tx + (kTileW - size.width()) / 2, by + kThumb + 20, rgb(180, 180, 180));
    }
    return sheet.savePNG(path);
}

}  // namespace assets
