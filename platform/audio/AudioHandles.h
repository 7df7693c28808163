#pragma once
// Owned libsndfile and SDL2_mixer handles (see platform/foundation/OwnedHandle.h).
#include <SDL_mixer.h>
#include <sndfile.h>

#include "platform/foundation/OwnedHandle.h"

namespace platform {

using SoundFilePtr = OwnedHandle<SNDFILE, sf_close>;
using MixChunkPtr = OwnedHandle<Mix_Chunk, Mix_FreeChunk>;

}  // namespace platform
