#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context, event
// polling into InputState and game controllers opened on hot-plug.
// Implements: resizable window, fullscreen (desktop) toggle, touch fingers
// (SDL's mouse made up from them is ignored), rumble, the accelerometer of
// the active pad and of the machine itself, a starting
// corner checked against the displays, the geometry to remember, vsync setting,
// the first connected controller as the active one. Does not: multiple
// windows, high-DPI scaling, audio.
// Owned by the front end; one per process. Headless runs never create it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/input_tracker.h"
#include "platform/render/window_settings_file.h"

struct SDL_Window;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace fs {

struct WindowSettings {
  std::string title = "Farestage";
  int widthPx = 1280;
  int heightPx = 720;
  bool resizable = true;
  bool fullscreen = false;
  // Top-left corner on the desktop; none, or one that would leave the
  // window's top edge off every display: centred.
  std::optional<int> xPx;
  std::optional<int> yPx;
  bool vsync = true;
  // Hidden windows still render and read back; used by tests and screenshots.
  bool hidden = false;
};

class Window {
 public:
  // Returns null and fills `error` when SDL video or the GL context is missing.
  [[nodiscard]] static std::unique_ptr<Window> Open(const WindowSettings& settings,
                                                    std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Drains the SDL queue; the returned state holds this poll's edges.
  const InputState& PollEvents();
  [[nodiscard]] const InputState& Input() const { return m_tracker.State(); }

  void SwapBuffers();
  void SetFullscreen(bool fullscreen);
  [[nodiscard]] bool IsFullscreen() const { return m_fullscreen; }
  // Size and position as the player left them out of full screen, and
  // whether it is full screen now: what the next start restores.
  [[nodiscard]] WindowGeometry Geometry();
  // Adaptive vsync first, then plain; false when the driver refuses both.
  bool SetVsync(bool on);
  // Queues a left-button press or release at a window pixel, as the mouse
  // would; the next PollEvents reads it (scripted clicks of window tests).
  void PushMouseButton(int xPx, int yPx, bool down);
  // Rumbles the active game controller, if it has a motor: `strength` 0..1
  // for `milliseconds`. Nothing happens without one.
  void Rumble(float strength, int milliseconds);
  void StartTextInput();
  void StopTextInput();

  // Size of the GL drawable in pixels.
  [[nodiscard]] int WidthPx() const;
  [[nodiscard]] int HeightPx() const;

  // For adapters that need the native objects (the ImGui backend).
  [[nodiscard]] SDL_Window* NativeWindow() const { return m_window; }
  [[nodiscard]] void* GlContext() const { return m_context; }

 private:
  Window() = default;
  void OpenController(int deviceIndex);
  void CloseController(int instanceId);
  void ChooseActiveController();

  SDL_Window* m_window = nullptr;
  void* m_context = nullptr;
  bool m_fullscreen = false;
  // The last geometry seen out of full screen.
  WindowGeometry m_windowed;
  InputTracker m_tracker;
  struct Controller {
    _SDL_GameController* handle;
    int instanceId;
  };
  std::vector<Controller> m_controllers;
  _SDL_Sensor* m_sensor = nullptr;
};

}  // namespace fs
