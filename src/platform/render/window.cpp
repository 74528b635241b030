/*
 * Opens the SDL window with its GL context and turns SDL's event queue into the InputState held by
 * m_tracker. Open builds everything in order and relies on the destructor to undo a partial start.
 * PollEvents opens and closes controllers as their events pass, then hands each event to the
 * tracker. m_controllers stays in the order of connection, and its front entry is both the active
 * pad for input and the one that rumbles. m_windowed holds the last geometry outside full screen,
 * which Geometry refreshes and SetFullscreen relies on.
 */
#include "platform/render/window.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace fs {

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS | SDL_INIT_SENSOR) != 0) {
    error = std::string("SDL video init failed: ") + SDL_GetError();
    return nullptr;
  }
  // SDL reads these attributes when the window and context are created, so they must be set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // The scene is drawn into an offscreen target (its own MSAA); the window
  // surface only receives the blit and the UI.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

  // From here on an early return destroys the Window, whose destructor releases whatever was made
  // so far and shuts down the subsystems. The constructor is private, so std::make_unique cannot
  // be used.
  std::unique_ptr<Window> window(new Window());
  WindowGeometry wanted{std::max(1, settings.widthPx), std::max(1, settings.heightPx), settings.xPx, settings.yPx,
                        settings.fullscreen};
  std::vector<DisplayArea> displays;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) == 0) displays.push_back({r.x, r.y, r.w, r.h});
  }
  // The check also fails when either coordinate is missing, so the position is afterwards either
  // whole or absent. An absent one is centred by SDL.
  if (!TopEdgeOnADisplay(wanted, displays)) wanted.xPx = wanted.yPx = std::nullopt;
  // Kept even when starting in full screen, so that Geometry can report a windowed size before the
  // window has ever been windowed.
  window->m_windowed = wanted;
  window->m_window = SDL_CreateWindow(settings.title.c_str(), wanted.xPx.value_or(SDL_WINDOWPOS_CENTERED),
                                      wanted.yPx.value_or(SDL_WINDOWPOS_CENTERED), wanted.widthPx,
                                      wanted.heightPx, flags);
  if (!window->m_window) {
    error = std::string("SDL_CreateWindow failed: ") + SDL_GetError();
    return nullptr;
  }
  window->m_context = SDL_GL_CreateContext(window->m_window);
  if (!window->m_context) {
    error = std::string("OpenGL 3.3 core context failed: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(window->m_window, window->m_context);
  window->m_fullscreen = settings.fullscreen;
  // The swap interval belongs to the current context, so this must follow SDL_GL_MakeCurrent. A
  // refusal does not stop the start.
  window->SetVsync(settings.vsync);
  // Seeding the size here keeps the first PollEvents from reporting a resize when nothing has
  // changed.
  InputState& state = window->m_tracker.MutableState();
  state.widthPx = window->WidthPx();
  state.heightPx = window->HeightPx();
  // Controllers already plugged in arrive as DEVICEADDED events on the first poll.
  // The machine's own accelerometer (handhelds, tablets) tilts as a pad's would.
  for (int i = 0; i < SDL_NumSensors() && !window->m_sensor; ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) window->m_sensor = SDL_SensorOpen(i);
  return window;
}

// Handles are closed before their subsystems shut down, and the context goes before its window.
// The null checks matter because Open may give up halfway.
Window::~Window() {
  for (Controller& c : m_controllers) SDL_GameControllerClose(c.handle);
  if (m_context) SDL_GL_DeleteContext(m_context);
  if (m_window) SDL_DestroyWindow(m_window);
  if (m_sensor) SDL_SensorClose(m_sensor);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS | SDL_INIT_SENSOR);
}

void Window::PushMouseButton(int xPx, int yPx, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.windowID = SDL_GetWindowID(m_window);
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = xPx;
  event.button.y = yPx;
  SDL_PushEvent(&event);
}

const InputState& Window::PollEvents() {
  m_tracker.BeginPoll();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // `which` is a device index in an added event but an instance id in a removed one, hence the
    // two different parameters. Both are handled before Apply, so the tracker already knows the
    // new active pad when it sees the event.
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
      OpenController(event.cdevice.which);
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
      CloseController(event.cdevice.which);
    }
    m_tracker.Apply(event);
  }
  InputState& state = m_tracker.MutableState();
  // The size is compared on every poll instead of being read from window events, so a change of
  // the drawable is noticed whatever caused it.
  int w = WidthPx(), h = HeightPx();
  if (w != state.widthPx || h != state.heightPx) {
    state.resized = true;
    state.widthPx = w;
    state.heightPx = h;
  }
  return state;
}

void Window::OpenController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
  if (!handle) return;
  // The device index may change while a pad stays connected; the instance id does not, so it is
  // what gets stored and compared.
  int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
  for (const Controller& c : m_controllers)
    if (c.instanceId == id) {
      SDL_GameControllerClose(handle);  // already open: drop the extra reference
      return;
    }
  // Readings come only once asked for; a pad without the sensor refuses.
  if (SDL_GameControllerHasSensor(handle, SDL_SENSOR_ACCEL))
    (void)SDL_GameControllerSetSensorEnabled(handle, SDL_SENSOR_ACCEL, SDL_TRUE);
  m_controllers.push_back({handle, id});
  ChooseActiveController();
}

void Window::CloseController(int instanceId) {
  auto it = std::find_if(m_controllers.begin(), m_controllers.end(),
                         [&](const Controller& c) { return c.instanceId == instanceId; });
  // An id that was never stored, for example of a pad that failed to open, is ignored.
  if (it == m_controllers.end()) return;
  SDL_GameControllerClose(it->handle);
  // Erasing keeps the order of the rest, so when the active pad leaves, the one connected longest
  // takes over.
  m_controllers.erase(it);
  ChooseActiveController();
}

// An id of -1 means that no pad is active. Must run after every change to m_controllers.
void Window::ChooseActiveController() {
  m_tracker.SetActiveGamepad(m_controllers.empty() ? -1 : m_controllers.front().instanceId);
}

void Window::Rumble(float strength, int milliseconds) {
  if (m_controllers.empty() || milliseconds <= 0) return;
  // Both motors get the same level: a strength of 0.5 gives 32767, and anything above 1 gives
  // 65535.
  const auto level = Uint16(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
  // Pads without motors refuse; that is fine.
  (void)SDL_GameControllerRumble(m_controllers.front().handle, level, level, Uint32(milliseconds));
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(m_window); }

// Not const, because it refreshes m_windowed while out of full screen. In full screen the stored
// values are returned, since SDL would then report the full-screen size.
WindowGeometry Window::Geometry() {
  if (!m_fullscreen) {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    SDL_GetWindowSize(m_window, &w, &h);
    m_windowed.xPx = x;
    m_windowed.yPx = y;
    if (w > 0 && h > 0) {
      m_windowed.widthPx = w;
      m_windowed.heightPx = h;
    }
  }
  WindowGeometry g = m_windowed;
  g.fullscreen = m_fullscreen;
  return g;
}

// Geometry must run before the switch: m_fullscreen is still false at that point, so a later call
// would store the full-screen size as the windowed one. If SDL refuses, m_fullscreen keeps its old
// value.
void Window::SetFullscreen(bool fullscreen) {
  // The size to come back to is the one before full screen.
  if (fullscreen && !m_fullscreen) (void)Geometry();
  if (SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    m_fullscreen = fullscreen;
}

bool Window::SetVsync(bool on) {
  if (!on) return SDL_GL_SetSwapInterval(0) == 0;
  // An interval of -1 asks for adaptive vsync, which swaps at once when a frame is late; 1 waits
  // for the next refresh.
  return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
}

void Window::StartTextInput() { SDL_StartTextInput(); }
void Window::StopTextInput() { SDL_StopTextInput(); }

// Measures the GL drawable, which can differ from the window size that Geometry stores.
int Window::WidthPx() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_window, &w, &h);
  return w;
}

int Window::HeightPx() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_window, &w, &h);
  return h;
}

}  // namespace fs
