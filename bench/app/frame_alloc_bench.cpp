// Heap allocations per frame of a level in play, counted by replacing the
// program's operator new: city level 15 and parking level 26 from the game's
// data with the autopilot driving, after their first second in play. Each
// frame is the window's main-thread work: the engine frame, the render frame
// built from the scene and handed to the renderer, the scene's UI collected
// and painted through the UI frame with its overlays (as the window runner
// does) and the window's audio mixer, plus the headless trace writer
// listening. Counted on the main
// thread only, per part, and the frames that allocated at all (listed on the
// standard error with their counts). Bullet's memory (bullet_memory.h) takes
// its blocks from operator new, so Bullet's own allocations count too.
//
// With a display (run it under xvfb-run), the renderer and the painter are
// the real ones in a hidden window: GL and ImGui. Without one, their null
// twins; the counters say which ran.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/trace_writer.h"
#include "level_run.h"
#include "platform/audio/mixer_audio_output.h"
#include "platform/physics/bullet_memory.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/null_renderer.h"
#include "platform/render/scene_frame.h"
#include "platform/render/window.h"
#include "platform/ui/ad_placeholders.h"
#include "platform/ui/imgui_ui_painter.h"
#include "platform/ui/ui_frame.h"
#include "platform/ui/ui_scale.h"
#include "scenes/driving_controls.h"

namespace {

thread_local bool t_counting = false;
thread_local long t_allocations = 0;

// Every counted allocation passes here: a breakpoint on it (gdb) shows where
// each one comes from.
[[gnu::noinline]] void CountedAllocation(std::size_t size) {
  ++t_allocations;
  asm volatile("" : : "r"(size) : "memory");
}

void* Allocate(std::size_t size, std::size_t align) {
  if (t_counting) CountedAllocation(size);
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                              : std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size) { return Allocate(size, alignof(std::max_align_t)); }
void* operator new(std::size_t size, std::align_val_t align) { return Allocate(size, std::size_t(align)); }
void* operator new[](std::size_t size, std::align_val_t align) { return Allocate(size, std::size_t(align)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace fs::bench {
namespace {

// Allocations made inside `fn` on this thread.
template <class Fn>
long Count(Fn&& fn) {
  const long before = t_allocations;
  t_counting = true;
  fn();
  t_counting = false;
  return t_allocations - before;
}

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void BM_AllocationsPerLevelFrame(benchmark::State& state) {
  // The first second in play: caches and buffers reach their size.
  // The window's audio output (its mixer, on a device that plays nothing).
  auto run = std::make_unique<LevelRun>(int(state.range(0)), int(state.range(1)), /*warmFrames=*/60,
                                        std::make_unique<MixerAudioOutput>(/*openDevice=*/false));
  if (!run->ok) {
    state.SkipWithError("the level did not come into play");
    return;
  }
  app::TraceWriter trace(run->engine);
  std::string error;
  if (!trace.OpenOutput("/dev/null", error)) {
    state.SkipWithError(error.c_str());
    return;
  }

  std::string warning;
  WindowSettings settings;
  settings.hidden = true;
  settings.widthPx = 320;
  settings.heightPx = 180;
  settings.vsync = false;
  std::unique_ptr<Window> window = std::getenv("DISPLAY") ? Window::Open(settings, error) : nullptr;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<UiPainter> painter;
  if (window) renderer = GlRenderer::Create(error);
  if (renderer) painter = ImGuiUiPainter::Create(window->NativeWindow(), window->GlContext(), kFontPath, error, warning);
  const bool real = painter != nullptr;
  if (!real) {
    renderer = std::make_unique<NullRenderer>();
    painter = std::make_unique<NullUiPainter>();
  }
  AdPlaceholders adPlaceholders;
  scenes::DrivingControls drivingControls;
  UiFrame uiFrame(run->engine);
  uiFrame.AddOverlay(&adPlaceholders);
  uiFrame.AddOverlay(&drivingControls);
  InputState input;
  input.widthPx = settings.widthPx;
  input.heightPx = settings.heightPx;
  const Vec2 windowPx{float(settings.widthPx), float(settings.heightPx)};
  const Vec2 canvas = UiScale::ForWindow(settings.widthPx, settings.heightPx).CanvasSize();
  RenderFrame renderFrame;
  auto draw = [&] {
    BuildRenderFrame(run->engine, renderFrame);
    renderer->Render(renderFrame, settings.widthPx, settings.heightPx);
    painter->Draw(uiFrame.Compose(canvas), input, uiFrame.DrawnInteraction());
  };
  // One untimed frame through the window path, so its buffers exist too.
  uiFrame.SetInput(input, windowPx);
  run->Frames(1);
  draw();

  struct AllocatingFrame {
    long frame, engine, drawn, bullet;
  };
  std::vector<AllocatingFrame> allocating;
  allocating.reserve(size_t(state.max_iterations));
  long engineAllocs = 0, drawAllocs = 0, bulletAllocs = 0, frames = 0;
  for (auto _ : state) {
    uiFrame.SetInput(input, windowPx);
    // Bullet's memory takes its blocks through operator new; how many it took.
    const long bulletBefore = long(bullet_memory::HeapTakes());
    const long engine = Count([&] { run->Frames(1); });
    const long drawn = Count(draw);
    const long bullet = long(bullet_memory::HeapTakes()) - bulletBefore;
    engineAllocs += engine;
    drawAllocs += drawn;
    bulletAllocs += bullet;
    if (engine + drawn > 0) allocating.push_back({frames, engine, drawn, bullet});
    trace.ClearRecent();
    ++frames;
  }
  const long allocatingFrames = long(allocating.size());
  // Which frames of the window (from 0, a frame being 1/60 s), and how many
  // allocations each made in the engine's frame and in drawing, and how many
  // of them Bullet made (after a 'b'): a frame number leads to the event (a
  // car shown, a cone hit) that caused them.
  std::string list;
  for (const AllocatingFrame& f : allocating) {
    list += " " + std::to_string(f.frame) + ":" + std::to_string(f.engine) + "+" + std::to_string(f.drawn);
    if (f.bullet > 0) list += "b" + std::to_string(f.bullet);
  }
  std::fprintf(stderr, "mode %d level %d, %ld of %ld frames allocated (frame:engine+draw, b: Bullet's):%s\n", int(state.range(0)),
               int(state.range(1)), allocatingFrames, frames, list.empty() ? " none" : list.c_str());
  state.counters["allocs_per_frame"] = double(engineAllocs + drawAllocs) / double(frames);
  state.counters["engine_allocs_per_frame"] = double(engineAllocs) / double(frames);
  state.counters["draw_allocs_per_frame"] = double(drawAllocs) / double(frames);
  state.counters["bullet_allocs_per_frame"] = double(bulletAllocs) / double(frames);
  // Frames that allocated at all: those where something happened (an object
  // shown or hidden, a sound, a trace line), not the steady ones.
  state.counters["frames_allocating"] = double(allocatingFrames);
  state.counters["gl_and_imgui"] = real ? 1 : 0;
}
// 20 s of the level in play after its first second: city 15 (traffic and
// people on foot, at night), city 12 (rain), parking 26 and parking 10 (the
// bus backs into its bay: the parking sensor looks every frame).
BENCHMARK(BM_AllocationsPerLevelFrame)
    ->Args({1, 15})
    ->Args({1, 12})
    ->Args({2, 26})
    ->Args({2, 10})
    ->Iterations(1200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fs::bench
