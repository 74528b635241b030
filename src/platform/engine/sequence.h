#pragma once
// Timed sequences: C++20 coroutines that the engine resumes between frames.
//
//   Sequence PlayerHandler_VX::Loading() {
//     co_await WaitReal(0.5f);
//     co_await WaitUntil([this] { return ads.MoveOnAfterAd(); });
//   }
//   StartSequence(Loading());
//
// A sequence runs its first step at once, inside StartSequence, and is then
// owned by the behaviour that started it: it ends when that behaviour's object
// is hidden or destroyed, or its scene unloads, or through its handle.
// Waits say their clock: WaitGame (scaled; stands still at time scale 0),
// WaitReal (unscaled), WaitUntil (predicate tested once per frame, whatever the
// time scale) and NextFrame. `co_await OtherSequence()` runs the other one
// under the same owner and goes on when it has finished.
//
// Member-function coroutines keep their behaviour alive while they exist, so a
// frame never points at a freed object. Avoid immediately invoked capturing
// lambda coroutines: the lambda dies before the frame does.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace fs {

class Scheduler;
class Component;

class Sequence {
 public:
  struct promise_type {
    promise_type() = default;
    // Member coroutines of a component: hold the component alive.
    template <class Self, class... Args>
      requires std::is_base_of_v<Component, std::remove_cvref_t<Self>>
    explicit promise_type(Self& self, Args&&...) : keepAlive(KeepAliveOf(self)) {}

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    // Coroutine frames come from per-size free lists of this thread: a game
    // starts the same sequences over and over, and a started one then costs
    // no trip to the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    // The timer or next-frame wait the step asks for as it suspends. The
    // awaiter only writes it here, in the frame it is already running in;
    // the scheduler files it once the step has returned, with its own lists
    // at hand (the common waits are most of what a resume costs).
    enum class Asked : uint8_t { None, NextFrame, GameTimer, RealTimer };
    Asked asked = Asked::None;
    float askedSeconds = 0;
    Scheduler* scheduler = nullptr;
    uint32_t slot = 0;
    std::shared_ptr<const void> keepAlive;
    std::exception_ptr error;

   private:
    static std::shared_ptr<const void> KeepAliveOf(const Component& c);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : m_handle(h) {}
  Sequence(Sequence&& o) noexcept : m_handle(o.m_handle) { o.m_handle = {}; }
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      Reset();
      m_handle = o.m_handle;
      o.m_handle = {};
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { Reset(); }

  // Hands the coroutine to the scheduler, which owns it from then on.
  Handle Release() {
    Handle h = m_handle;
    m_handle = {};
    return h;
  }
  bool Valid() const { return static_cast<bool>(m_handle); }

  // co_await child: runs the child under the same owner until it finishes.
  struct ChildAwaiter {
    Handle child;
    uint32_t childSlot = 0;
    uint32_t childGeneration = 0;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

 private:
  void Reset() {
    if (m_handle) m_handle.destroy();
    m_handle = {};
  }
  Handle m_handle;
};

// A handle to a running sequence; safe to keep after the sequence ended.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  SequenceHandle(Scheduler* s, uint32_t slot, uint32_t generation)
      : m_scheduler(s), m_slot(slot), m_generation(generation) {}
  bool IsRunning() const;
  void Stop() const;

 private:
  Scheduler* m_scheduler = nullptr;
  uint32_t m_slot = 0;
  uint32_t m_generation = 0;
};

// A handle to a delayed or repeating call.
class CallHandle {
 public:
  CallHandle() = default;
  CallHandle(Scheduler* s, uint32_t slot, uint32_t generation)
      : m_scheduler(s), m_slot(slot), m_generation(generation) {}
  bool IsPending() const;
  void Cancel() const;

 private:
  Scheduler* m_scheduler = nullptr;
  uint32_t m_slot = 0;
  uint32_t m_generation = 0;
};

// A wait of no time (or less) is a wait for the next frame.
struct WaitGame {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept {
    h.promise().asked = seconds > 0 ? Sequence::promise_type::Asked::GameTimer : Sequence::promise_type::Asked::NextFrame;
    h.promise().askedSeconds = seconds;
  }
  void await_resume() const noexcept {}
};

struct WaitReal {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept {
    h.promise().asked = seconds > 0 ? Sequence::promise_type::Asked::RealTimer : Sequence::promise_type::Asked::NextFrame;
    h.promise().askedSeconds = seconds;
  }
  void await_resume() const noexcept {}
};

// GCC 12 destroys the temporaries of a co_await expression twice. So the
// condition lives on the heap behind a plain pointer, keeping the awaiter
// trivially destructible, and a condition written in place may capture only
// trivially destructible things (this, pointers, numbers): name a condition
// that owns more before the co_await. The scheduler takes the condition over
// when the wait begins.
struct WaitUntil {
  template <class F>
  WaitUntil(F&& condition) : m_condition(new std::function<bool()>(std::forward<F>(condition))) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "A condition written inside co_await must capture only trivially destructible values "
                  "(GCC 12 destroys it twice): name it first, then co_await WaitUntil(name)");
  }
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h);
  void await_resume() const noexcept {}

 private:
  std::function<bool()>* m_condition;
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept { h.promise().asked = Sequence::promise_type::Asked::NextFrame; }
  void await_resume() const noexcept {}
};

}  // namespace fs
