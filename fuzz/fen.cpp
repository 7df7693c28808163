// FEN and EPD text as a user or a test file gives it to the engine.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Fen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fen(reinterpret_cast<const char*>(data), size);  // stops at an embedded 0
    EpdMoves epd;
    bool accepted = false;
    EnginePosition* pos = position_from_fen(fen.c_str(), &epd, &accepted);
    position_free(pos);
    if (accepted) {
        std::vector<int> moves;
        engine_legal_moves(moves, fen.c_str());
        (void)engine_is_check(fen.c_str());
    }
    return 0;
}
