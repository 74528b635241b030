#pragma once
// SDL is opened on its first use, not when the program starts (see
// sdl_library.cpp): a headless run never maps it or the libraries it needs.

#include <string>

namespace fs {

// Opens SDL if that has not been tried yet. Empty once it is open with every
// function the game calls; otherwise why not (SDL_GetError() then says the same).
[[nodiscard]] const std::string& SdlLibraryError();

// What would keep the library soname from serving as SDL, as above, without
// touching the one the game uses (the checks of the failure messages).
[[nodiscard]] std::string SdlLibraryProblem(const char* soname);

}  // namespace fs
