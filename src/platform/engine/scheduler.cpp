#include "platform/engine/scheduler.h"

#include <cassert>

#include "platform/engine/engine.h"

namespace fs {

namespace {
// Deadlines compare with a tolerance: a wait of 1 s started at 0 must be due
// after sixty steps of 1/60, whose sum falls a hair short of 1.
constexpr double kDeadlineEpsilon = 1e-6;
}  // namespace

Scheduler::Scheduler(Engine& engine, const uint64_t& frameCounter) : m_engine(engine), m_frame(frameCounter) {
  // Room for what a level keeps going at once, so that the first time a few
  // more sequences or calls than ever before are waiting (or end) in play
  // does not grow a list mid-frame.
  constexpr size_t kRoom = 64;
  m_seqs.reserve(kRoom);
  m_links.reserve(kRoom);
  m_conditions.reserve(kRoom);
  m_freeSeqs.reserve(kRoom);
  m_calls.reserve(kRoom);
  m_freeCalls.reserve(kRoom);
  for (TimerHeap* heap : {&m_gameTimers, &m_realTimers}) {
    std::vector<TimerEntry> room;
    room.reserve(kRoom);
    *heap = TimerHeap(std::greater<TimerEntry>(), std::move(room));
  }
  m_conditionWaits.reserve(kRoom);
  m_nextFrameWaits.reserve(kRoom);
  m_due.reserve(kRoom);
  m_nextFrameRun.reserve(kRoom);
  m_conditionRun.reserve(kRoom);
}

Scheduler::~Scheduler() {
  for (SeqSlot& s : m_seqs)
    if (s.handle) {
      s.handle.destroy();
      s.handle = {};
    }
}

double Scheduler::Now(TimeKind kind) const {
  return kind == TimeKind::Game ? m_engine.GetTime().GameTime() : m_engine.GetTime().RealTime();
}

uint32_t Scheduler::AllocSeq() {
  if (!m_freeSeqs.empty()) {
    uint32_t s = m_freeSeqs.back();
    m_freeSeqs.pop_back();
    return s;
  }
  m_seqs.emplace_back();
  m_links.emplace_back();
  m_conditions.emplace_back();
  return uint32_t(m_seqs.size() - 1);
}

uint32_t Scheduler::AllocCall() {
  if (!m_freeCalls.empty()) {
    uint32_t s = m_freeCalls.back();
    m_freeCalls.pop_back();
    return s;
  }
  m_calls.emplace_back();
  return uint32_t(m_calls.size() - 1);
}

void Scheduler::OwnerSequenceCount(Behaviour* owner, int delta) {
  if (owner) owner->m_liveSequences += delta;
}

uint32_t Scheduler::Prepare(Sequence::Handle h, Behaviour* owner) {
  uint32_t slot = AllocSeq();
  SeqSlot& s = m_seqs[slot];
  s.handle = h;
  s.wait = Wait::None;
  s.stopRequested = false;
  s.running = false;
  m_links[slot] = SeqLinks{owner, UINT32_MAX, 0};
  h.promise().scheduler = this;
  h.promise().slot = slot;
  ++m_runningCount;
  OwnerSequenceCount(owner, +1);
  return slot;
}

SequenceHandle Scheduler::Start(Sequence::Handle h, Behaviour* owner) {
  if (!h) return {};
  uint32_t slot = Prepare(h, owner);
  uint32_t generation = m_seqs[slot].generation;
  Resume(slot);
  return SequenceHandle(this, slot, generation);
}

// Inline into the passes of RunDue, where nearly every resume happens; only
// the ends of a sequence leave this path.
inline void Scheduler::ResumeInline(uint32_t slot) {
  SeqSlot* s = &m_seqs[slot];
  // Owners that are hidden or destroyed have had their sequences stopped
  // already, so there is no need to look at the owner here.
  if (s->stopRequested) {
    Finish(slot);
    return;
  }
  if (s->wait == Wait::Condition) m_conditions[slot] = nullptr;
  s->wait = Wait::None;
  s->running = true;
  Sequence::Handle h = s->handle;
  h.resume();
  // The slot vector may have grown while the sequence ran.
  s = &m_seqs[slot];
  // Nothing ran between the awaiter and here, so the wait is filed just
  // where the awaiter filed it itself before.
  Sequence::promise_type& promise = h.promise();
  if (promise.asked != Sequence::promise_type::Asked::None) [[likely]] {
    // Suspended at a wait, so not at its end.
    FileAskedWait(slot, *s, promise);
    s->running = false;
    if (s->stopRequested) [[unlikely]]
      Finish(slot);
    return;
  }
  s->running = false;
  if (h.done() || s->stopRequested) [[unlikely]] {
    if (h.done() && h.promise().error) m_engine.Log("A timed sequence ended with an uncaught exception");
    Finish(slot);
  }
}

inline void Scheduler::FileAskedWait(uint32_t slot, SeqSlot& s, Sequence::promise_type& promise) {
  using Asked = Sequence::promise_type::Asked;
  const Asked asked = promise.asked;
  promise.asked = Asked::None;
  if (asked == Asked::NextFrame) {
    s.wait = Wait::NextFrame;
    s.waitFrame = m_frame;
    // The list keeps its room between frames; growing it stays out of line.
    if (m_nextFrameWaits.size() < m_nextFrameWaits.capacity()) [[likely]]
      m_nextFrameWaits.push_back(slot);
    else
      GrowNextFrameWaits(slot);
    return;
  }
  WaitDeadline(slot, asked == Asked::GameTimer ? TimeKind::Game : TimeKind::Real, promise.askedSeconds);
}

void Scheduler::Resume(uint32_t slot) { ResumeInline(slot); }

void Scheduler::Finish(uint32_t slot) {
  SeqSlot& s = m_seqs[slot];
  if (!s.handle) return;
  Sequence::Handle h = s.handle;
  SeqLinks& links = m_links[slot];
  Behaviour* owner = links.owner;
  uint32_t parent = links.parentSlot;
  uint32_t parentGen = links.parentGeneration;
  s.handle = {};
  links = SeqLinks{};
  if (s.wait == Wait::Condition) m_conditions[slot] = nullptr;
  s.wait = Wait::None;
  ++s.generation;
  m_freeSeqs.push_back(slot);
  --m_runningCount;
  OwnerSequenceCount(owner, -1);
  h.destroy();
  // A parent awaiting this child goes on now, within the same step.
  if (parent != UINT32_MAX) {
    SeqSlot& p = m_seqs[parent];
    if (p.handle && p.generation == parentGen && p.wait == Wait::Child && !p.running) Resume(parent);
  }
}

void Scheduler::Stop(uint32_t slot, uint32_t generation) {
  if (slot >= m_seqs.size()) return;
  SeqSlot& s = m_seqs[slot];
  if (!s.handle || s.generation != generation) return;
  if (s.running) {
    // It is on the call stack (it stopped itself, or a callee stopped it):
    // end it when it next suspends.
    s.stopRequested = true;
    return;
  }
  m_links[slot].parentSlot = UINT32_MAX;  // a stopped child does not wake its parent
  Finish(slot);
}

bool Scheduler::IsRunning(uint32_t slot, uint32_t generation) const {
  return slot < m_seqs.size() && m_seqs[slot].handle && m_seqs[slot].generation == generation &&
         !m_seqs[slot].stopRequested;
}

void Scheduler::StopSequencesOf(const Behaviour* owner) {
  if (!owner || owner->m_liveSequences == 0) return;
  for (uint32_t i = 0; i < m_seqs.size(); ++i) {
    SeqSlot& s = m_seqs[i];
    if (!s.handle || m_links[i].owner != owner) continue;
    if (s.running) {
      s.stopRequested = true;
    } else {
      m_links[i].parentSlot = UINT32_MAX;
      Finish(i);
    }
  }
}

void Scheduler::GrowNextFrameWaits(uint32_t slot) { m_nextFrameWaits.push_back(slot); }

void Scheduler::WaitDeadline(uint32_t slot, TimeKind kind, double seconds) {
  SeqSlot& s = m_seqs[slot];
  s.wait = Wait::Timer;
  s.waitFrame = m_frame;
  double deadline = Now(kind) + seconds;
  Heap(kind).push(TimerEntry{deadline, m_order++, slot, s.generation, false});
}

void Scheduler::WaitCondition(uint32_t slot, std::function<bool()> condition) {
  SeqSlot& s = m_seqs[slot];
  s.wait = Wait::Condition;
  s.waitFrame = m_frame;
  m_conditions[slot] = std::move(condition);
  m_conditionWaits.push_back(slot);
}

bool Scheduler::WaitChild(uint32_t parentSlot, Sequence::Handle child) {
  Behaviour* owner = m_links[parentSlot].owner;
  uint32_t childSlot = Prepare(child, owner);
  uint32_t childGen = m_seqs[childSlot].generation;
  m_links[childSlot].parentSlot = parentSlot;
  m_links[childSlot].parentGeneration = m_seqs[parentSlot].generation;
  m_seqs[parentSlot].wait = Wait::Child;
  // The parent is still marked running here, so a child that ends in its
  // first step does not resume it re-entrantly; the false return does.
  Resume(childSlot);
  bool childAlive = m_seqs[childSlot].handle && m_seqs[childSlot].generation == childGen;
  if (!childAlive) {
    m_seqs[parentSlot].wait = Wait::None;
    return false;
  }
  return true;
}

CallHandle Scheduler::Invoke(Behaviour* owner, std::function<void()> fn, double delay, double period,
                             TimeKind kind) {
  uint32_t slot = AllocCall();
  CallSlot& c = m_calls[slot];
  c.fn = std::move(fn);
  c.owner = owner;
  c.period = period;
  c.kind = kind;
  c.live = true;
  ++m_pendingCalls;
  ScheduleCall(slot, Now(kind) + (delay > 0 ? delay : 0));
  return CallHandle(this, slot, c.generation);
}

void Scheduler::ScheduleCall(uint32_t slot, double deadline) {
  CallSlot& c = m_calls[slot];
  Heap(c.kind).push(TimerEntry{deadline, m_order++, slot, c.generation, true});
}

void Scheduler::Cancel(uint32_t slot, uint32_t generation) {
  if (slot >= m_calls.size()) return;
  CallSlot& c = m_calls[slot];
  if (!c.live || c.generation != generation) return;
  c.live = false;
  c.fn = nullptr;
  ++c.generation;
  m_freeCalls.push_back(slot);
  --m_pendingCalls;
}

bool Scheduler::IsPending(uint32_t slot, uint32_t generation) const {
  return slot < m_calls.size() && m_calls[slot].live && m_calls[slot].generation == generation;
}

void Scheduler::CancelCallsOf(const Behaviour* owner) {
  if (!owner || m_pendingCalls == 0) return;
  for (uint32_t i = 0; i < m_calls.size(); ++i)
    if (m_calls[i].live && m_calls[i].owner == owner) Cancel(i, m_calls[i].generation);
}

void Scheduler::RunDue() {
  const uint64_t frame = m_frame;
  // Gather first, then run: whatever the due work registers waits for the
  // next frame, so a zero wait never spins within one frame.
  std::vector<TimerEntry>& due = m_due;
  due.clear();
  for (TimeKind kind : {TimeKind::Game, TimeKind::Real}) {
    TimerHeap& heap = Heap(kind);
    double now = Now(kind);
    while (!heap.empty() && heap.top().deadline <= now + kDeadlineEpsilon) {
      due.push_back(heap.top());
      heap.pop();
    }
  }
  // The waiting lists change places with last frame's emptied working lists,
  // so both keep their room.
  std::vector<uint32_t>& nextFrame = m_nextFrameRun;
  nextFrame.clear();
  nextFrame.swap(m_nextFrameWaits);
  std::vector<uint32_t>& conditions = m_conditionRun;
  conditions.clear();
  conditions.swap(m_conditionWaits);

  for (const TimerEntry& e : due) {
    if (e.isCall) {
      CallSlot& c = m_calls[e.slot];
      if (!c.live || c.generation != e.generation) continue;
      if (c.owner) {
        const SceneObject owner = c.owner->Object();
        if (!owner.IsAlive() || owner.IsPendingDestroy()) {
          Cancel(e.slot, e.generation);
          continue;
        }
      }
      // Taken out while it runs (it may cancel its own call); a repeating
      // call gets it back unless it was cancelled meanwhile.
      std::function<void()> fn;
      fn.swap(c.fn);
      const bool repeats = c.period > 0;
      if (repeats) {
        ScheduleCall(e.slot, e.deadline + c.period);
      } else {
        Cancel(e.slot, e.generation);
      }
      if (fn) fn();
      if (repeats) {
        CallSlot& again = m_calls[e.slot];
        if (again.live && again.generation == e.generation && !again.fn) again.fn.swap(fn);
      }
      continue;
    }
    SeqSlot& s = m_seqs[e.slot];
    if (!s.handle || s.generation != e.generation || s.wait != Wait::Timer) continue;
    ResumeInline(e.slot);
  }
  for (uint32_t slot : nextFrame) {
    SeqSlot& s = m_seqs[slot];
    if (!s.handle || s.wait != Wait::NextFrame || s.waitFrame >= frame) {
      if (s.handle && s.wait == Wait::NextFrame) m_nextFrameWaits.push_back(slot);
      continue;
    }
    ResumeInline(slot);
  }
  for (uint32_t slot : conditions) {
    SeqSlot& s = m_seqs[slot];
    if (!s.handle || s.wait != Wait::Condition) continue;
    std::function<bool()>& condition = m_conditions[slot];
    if (s.waitFrame >= frame || !condition || !condition()) {
      // Still waiting (the condition may have resumed or stopped others).
      SeqSlot& again = m_seqs[slot];
      if (again.handle && again.wait == Wait::Condition) m_conditionWaits.push_back(slot);
      continue;
    }
    ResumeInline(slot);
  }
}

}  // namespace fs
