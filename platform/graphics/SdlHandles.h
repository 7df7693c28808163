#pragma once
// Owned SDL2 and SDL2_ttf handles (see platform/foundation/OwnedHandle.h).
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include "platform/foundation/OwnedHandle.h"

namespace platform {

using SdlSurfacePtr = OwnedHandle<SDL_Surface, SDL_FreeSurface>;
using SdlTexturePtr = OwnedHandle<SDL_Texture, SDL_DestroyTexture>;
using SdlRendererPtr = OwnedHandle<SDL_Renderer, SDL_DestroyRenderer>;
using SdlWindowPtr = OwnedHandle<SDL_Window, SDL_DestroyWindow>;
using SdlRWopsPtr = OwnedHandle<SDL_RWops, SDL_RWclose>;
using TtfFontPtr = OwnedHandle<TTF_Font, TTF_CloseFont>;

}  // namespace platform
