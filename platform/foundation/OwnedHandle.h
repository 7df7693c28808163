#pragma once
// A C library's handle with one owner: a std::unique_ptr whose deleter is the library's own
// release call, so every way out of a scope (early returns included) gives the handle back once.
// Header-only, so the asset generator, which is built apart from the platform libraries, uses it
// too. The aliases for each library sit beside the code that uses it: platform/graphics/SdlHandles.h,
// platform/audio/AudioHandles.h, platform/data/SqliteHandles.h.
#include <memory>

namespace platform {

template <auto Release>
struct ReleaseWith {
    template <class T>
    void operator()(T* handle) const noexcept {
        Release(handle);
    }
};

template <class T, auto Release>
using OwnedHandle = std::unique_ptr<T, ReleaseWith<Release>>;

}  // namespace platform
