// SDL, opened the first time the game calls one of its functions rather than
// when the program starts. SDL brings some fifty libraries with it (X11,
// Wayland, PulseAudio, ALSA, their codecs); mapping and relocating them took
// most of a headless run's start, and a headless run never opens a window or
// a sound device. So the program does not link SDL: this file defines each
// SDL function the game and ImGui's SDL backend call, with SDL's own
// declaration (a mismatch does not compile), and forwards it to the library
// opened with dlopen. All of them are looked up at the first call of any, so
// a library lacking one is found before anything runs.
//
// Without the library (or with one lacking a function) SDL_InitSubSystem
// fails and SDL_GetError says why, so the window and the sound device report
// it as they report any SDL failure; every other function does nothing and
// returns zero (no window, no device, no event), as SDL does before it is
// initialised.

#include "platform/render/sdl_library.h"

#include <SDL.h>
#include <dlfcn.h>

#include <array>
#include <string>
#include <type_traits>

namespace fs {
namespace {

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

// The functions that tell of a missing library themselves (defined below).
#define FS_SDL_REPORTING(X)                            \
  X(int, SDL_InitSubSystem, (Uint32 flags), (flags)) \
  X(const char*, SDL_GetError, (void), ())

// The functions forwarded as they are: result, name, parameters, arguments.
#define FS_SDL_FORWARDED(X) \
  X(int, SDL_CaptureMouse, (SDL_bool enabled), (enabled)) \
  X(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev)) \
  X(SDL_Cursor*, SDL_CreateSystemCursor, (SDL_SystemCursor id), (id)) \
  X(SDL_Window*, SDL_CreateWindow, (const char *title, int x, int y, int w, int h, Uint32 flags), (title, x, y, w, h, flags)) \
  X(void, SDL_DestroyWindow, (SDL_Window* window), (window)) \
  X(void, SDL_FreeCursor, (SDL_Cursor* cursor), (cursor)) \
  X(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window* window), (window)) \
  X(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context)) \
  X(void, SDL_GL_GetDrawableSize, (SDL_Window* window, int *w, int *h), (window, w, h)) \
  X(int, SDL_GL_MakeCurrent, (SDL_Window* window, SDL_GLContext context), (window, context)) \
  X(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value)) \
  X(int, SDL_GL_SetSwapInterval, (int interval), (interval)) \
  X(void, SDL_GL_SwapWindow, (SDL_Window* window), (window)) \
  X(void, SDL_GameControllerClose, (SDL_GameController *gamecontroller), (gamecontroller)) \
  X(Sint16, SDL_GameControllerGetAxis, (SDL_GameController *gamecontroller, SDL_GameControllerAxis axis), (gamecontroller, axis)) \
  X(Uint8, SDL_GameControllerGetButton, (SDL_GameController *gamecontroller, SDL_GameControllerButton button), (gamecontroller, button)) \
  X(SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController *gamecontroller), (gamecontroller)) \
  X(SDL_bool, SDL_GameControllerHasSensor, (SDL_GameController *gamecontroller, SDL_SensorType type), (gamecontroller, type)) \
  X(SDL_GameController*, SDL_GameControllerOpen, (int joystick_index), (joystick_index)) \
  X(int, SDL_GameControllerRumble, (SDL_GameController *gamecontroller, Uint16 low_frequency_rumble, Uint16 high_frequency_rumble, Uint32 duration_ms), (gamecontroller, low_frequency_rumble, high_frequency_rumble, duration_ms)) \
  X(int, SDL_GameControllerSetSensorEnabled, (SDL_GameController *gamecontroller, SDL_SensorType type, SDL_bool enabled), (gamecontroller, type, enabled)) \
  X(char*, SDL_GetClipboardText, (void), ()) \
  X(const char*, SDL_GetCurrentAudioDriver, (void), ()) \
  X(const char*, SDL_GetCurrentVideoDriver, (void), ()) \
  X(int, SDL_GetDisplayBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect)) \
  X(Uint32, SDL_GetGlobalMouseState, (int *x, int *y), (x, y)) \
  X(const char*, SDL_GetHint, (const char *name), (name)) \
  X(SDL_Keycode, SDL_GetKeyFromScancode, (SDL_Scancode scancode), (scancode)) \
  X(SDL_Window*, SDL_GetKeyboardFocus, (void), ()) \
  X(SDL_Keymod, SDL_GetModState, (void), ()) \
  X(SDL_Window*, SDL_GetMouseFocus, (void), ()) \
  X(Uint32, SDL_GetMouseState, (int *x, int *y), (x, y)) \
  X(int, SDL_GetNumVideoDisplays, (void), ()) \
  X(Uint64, SDL_GetPerformanceCounter, (void), ()) \
  X(Uint64, SDL_GetPerformanceFrequency, (void), ()) \
  X(SDL_Scancode, SDL_GetScancodeFromName, (const char *name), (name)) \
  X(Uint32, SDL_GetWindowFlags, (SDL_Window* window), (window)) \
  X(Uint32, SDL_GetWindowID, (SDL_Window* window), (window)) \
  X(void, SDL_GetWindowPosition, (SDL_Window* window, int *x, int *y), (window, x, y)) \
  X(void, SDL_GetWindowSize, (SDL_Window* window, int *w, int *h), (window, w, h)) \
  X(SDL_bool, SDL_IsGameController, (int joystick_index), (joystick_index)) \
  X(int, SDL_JoystickAttachVirtualEx, (const SDL_VirtualJoystickDesc *desc), (desc)) \
  X(void, SDL_JoystickClose, (SDL_Joystick *joystick), (joystick)) \
  X(int, SDL_JoystickDetachVirtual, (int device_index), (device_index)) \
  X(SDL_JoystickID, SDL_JoystickGetDeviceInstanceID, (int device_index), (device_index)) \
  X(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick *joystick), (joystick)) \
  X(SDL_Joystick*, SDL_JoystickOpen, (int device_index), (device_index)) \
  X(int, SDL_JoystickSetVirtualAxis, (SDL_Joystick *joystick, int axis, Sint16 value), (joystick, axis, value)) \
  X(int, SDL_JoystickSetVirtualButton, (SDL_Joystick *joystick, int button, Uint8 value), (joystick, button, value)) \
  X(int, SDL_NumJoysticks, (void), ()) \
  X(int, SDL_NumSensors, (void), ()) \
  X(SDL_AudioDeviceID, SDL_OpenAudioDevice, (const char *device, int iscapture, const SDL_AudioSpec *desired, SDL_AudioSpec *obtained, int allowed_changes), (device, iscapture, desired, obtained, allowed_changes)) \
  X(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on)) \
  X(int, SDL_PollEvent, (SDL_Event* event), (event)) \
  X(int, SDL_PushEvent, (SDL_Event* event), (event)) \
  X(void, SDL_QuitSubSystem, (Uint32 flags), (flags)) \
  X(SDL_bool, SDL_ResetHint, (const char *name), (name)) \
  X(void, SDL_SensorClose, (SDL_Sensor *sensor), (sensor)) \
  X(SDL_SensorType, SDL_SensorGetDeviceType, (int device_index), (device_index)) \
  X(SDL_Sensor*, SDL_SensorOpen, (int device_index), (device_index)) \
  X(int, SDL_SetClipboardText, (const char *text), (text)) \
  X(void, SDL_SetCursor, (SDL_Cursor* cursor), (cursor)) \
  X(SDL_bool, SDL_SetHint, (const char *name, const char *value), (name, value)) \
  X(SDL_bool, SDL_SetHintWithPriority, (const char *name, const char *value, SDL_HintPriority priority), (name, value, priority)) \
  X(int, SDL_SetWindowFullscreen, (SDL_Window* window, Uint32 flags), (window, flags)) \
  X(int, SDL_ShowCursor, (int toggle), (toggle)) \
  X(void, SDL_StartTextInput, (void), ()) \
  X(void, SDL_StopTextInput, (void), ()) \
  X(void, SDL_WarpMouseInWindow, (SDL_Window* window, int x, int y), (window, x, y)) \
  X(void, SDL_free, (void *mem), (mem))

enum Function : size_t {
#define FS_SDL_INDEX(result, name, parameters, arguments) k_##name,
  FS_SDL_REPORTING(FS_SDL_INDEX) FS_SDL_FORWARDED(FS_SDL_INDEX)
#undef FS_SDL_INDEX
  kFunctionCount
};

constexpr std::array<const char*, kFunctionCount> kNames = {
#define FS_SDL_NAME(result, name, parameters, arguments) #name,
    FS_SDL_REPORTING(FS_SDL_NAME) FS_SDL_FORWARDED(FS_SDL_NAME)
#undef FS_SDL_NAME
};

struct Library {
  std::array<void*, kFunctionCount> functions{};
  std::string error;
};

// Opens soname and finds every function in it; the handle is null, and the
// error says why, when either fails.
Library Open(const char* soname, void*& handle) {
  Library library;
  handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    library.error = why ? why : std::string(soname) + ": cannot be opened";
    return library;
  }
  for (size_t i = 0; i < kFunctionCount; ++i) {
    library.functions[i] = dlsym(handle, kNames[i]);
    if (!library.functions[i]) {
      library.error = std::string(soname) + " has no " + kNames[i] + " (a newer SDL 2 is needed)";
      library.functions.fill(nullptr);
      dlclose(handle);
      handle = nullptr;
      return library;
    }
  }
  return library;
}

const Library& Sdl() {
  // Kept open for the rest of the run: SDL's own threads and exit handlers
  // outlive any owner here.
  static void* handle = nullptr;
  static const Library library = Open(kSdlLibrary, handle);
  return library;
}

template <class Result>
Result Nothing() {
  if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace

const std::string& SdlLibraryError() { return Sdl().error; }

std::string SdlLibraryProblem(const char* soname) {
  void* handle = nullptr;
  Library library = Open(soname, handle);
  if (handle) dlclose(handle);
  return library.error;
}

}  // namespace fs

// Outside any namespace, with SDL's C linkage from its header.
int SDL_InitSubSystem(Uint32 flags) {
  if (void* f = fs::Sdl().functions[fs::k_SDL_InitSubSystem]) return reinterpret_cast<decltype(&SDL_InitSubSystem)>(f)(flags);
  return -1;
}

const char* SDL_GetError(void) {
  if (void* f = fs::Sdl().functions[fs::k_SDL_GetError]) return reinterpret_cast<decltype(&SDL_GetError)>(f)();
  return fs::Sdl().error.c_str();
}

#define FS_SDL_FORWARD(result, name, parameters, arguments)                                       \
  result name parameters {                                                                         \
    if (void* f = fs::Sdl().functions[fs::k_##name]) return reinterpret_cast<decltype(&name)>(f) arguments; \
    return fs::Nothing<result>();                                                                 \
  }

FS_SDL_FORWARDED(FS_SDL_FORWARD)
#undef FS_SDL_FORWARD
