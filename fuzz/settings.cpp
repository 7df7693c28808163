// A settings file as it lies in the config folder, read by the settings store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/foundation/UserDefaults.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto values = platform::UserDefaults::parse(text);
    if (!values) return 0;
    // Whatever is read is written back at the next save: the writer must take it, and what it
    // writes must read back as the same values.
    const std::string written = values->dump(2);
    auto again = platform::UserDefaults::parse(written);
    if (!again || *again != *values) std::abort();
    return 0;
}
