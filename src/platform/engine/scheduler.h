#pragma once
// Runs timed sequences and delayed calls for one engine. Sleeping work costs
// nothing per frame: timer waits sit in two heaps (game and real time) and
// are only touched when due; condition waits are tested once per frame.
// Work registered while the due work of a frame runs waits for the next frame.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "platform/engine/sequence.h"

namespace fs {

class Behaviour;
class Engine;

enum class TimeKind { Game, Real };

class Scheduler {
 public:
  // frameCounter: the engine's frame number, read on every wait.
  Scheduler(Engine& engine, const uint64_t& frameCounter);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  SequenceHandle Start(Sequence::Handle h, Behaviour* owner);
  void Stop(uint32_t slot, uint32_t generation);
  bool IsRunning(uint32_t slot, uint32_t generation) const;
  // Ends every sequence of the owner (its object was hidden or destroyed).
  void StopSequencesOf(const Behaviour* owner);

  CallHandle Invoke(Behaviour* owner, std::function<void()> fn, double delay, double period, TimeKind kind);
  void Cancel(uint32_t slot, uint32_t generation);
  bool IsPending(uint32_t slot, uint32_t generation) const;
  void CancelCallsOf(const Behaviour* owner);

  // Resumes every sequence and runs every call that is due this frame.
  void RunDue();

  // Used by WaitUntil's awaiter. Timer and next-frame waits are only asked
  // for in the sequence's frame (promise_type::asked) and filed here once
  // the step has returned (ResumeInline).
  void WaitCondition(uint32_t slot, std::function<bool()> condition);
  // Starts child under the parent's owner; false when the child is already done.
  bool WaitChild(uint32_t parentSlot, Sequence::Handle child);

  size_t RunningCount() const { return m_runningCount; }
  size_t PendingCallCount() const { return m_pendingCalls; }

 private:
  enum class Wait : uint8_t { None, Timer, Condition, NextFrame, Child };
  // What a resume reads and writes, kept small so that many sequences share
  // few cache lines; the rest of a slot is in SeqLinks.
  struct SeqSlot {
    Sequence::Handle handle;
    uint64_t waitFrame = 0;     // frame in which the wait began
    uint32_t generation = 0;
    Wait wait = Wait::None;
    bool running = false;       // on the call stack right now
    bool stopRequested = false;
  };
  struct SeqLinks {
    Behaviour* owner = nullptr;
    uint32_t parentSlot = UINT32_MAX;  // a parent waiting for this one
    uint32_t parentGeneration = 0;
  };
  struct CallSlot {
    std::function<void()> fn;
    Behaviour* owner = nullptr;
    uint32_t generation = 0;
    double period = 0;
    TimeKind kind = TimeKind::Game;
    bool live = false;
  };
  struct TimerEntry {
    double deadline;
    uint64_t order;  // FIFO among equal deadlines
    uint32_t slot;
    uint32_t generation;
    bool isCall;
    bool operator>(const TimerEntry& o) const {
      return deadline != o.deadline ? deadline > o.deadline : order > o.order;
    }
  };
  using TimerHeap = std::priority_queue<TimerEntry, std::vector<TimerEntry>, std::greater<TimerEntry>>;

  void WaitDeadline(uint32_t slot, TimeKind kind, double seconds);
  // Files the wait a step asked for as it suspended.
  void FileAskedWait(uint32_t slot, SeqSlot& s, Sequence::promise_type& promise);
  [[gnu::noinline]] void GrowNextFrameWaits(uint32_t slot);
  uint32_t AllocSeq();
  uint32_t Prepare(Sequence::Handle h, Behaviour* owner);
  uint32_t AllocCall();
  void Resume(uint32_t slot);
  void ResumeInline(uint32_t slot);
  void Finish(uint32_t slot);
  void ScheduleCall(uint32_t slot, double deadline);
  double Now(TimeKind kind) const;
  TimerHeap& Heap(TimeKind kind) { return kind == TimeKind::Game ? m_gameTimers : m_realTimers; }
  void OwnerSequenceCount(Behaviour* owner, int delta);

  Engine& m_engine;
  const uint64_t& m_frame;
  std::vector<SeqSlot> m_seqs;
  std::vector<SeqLinks> m_links;  // by sequence slot
  // Conditions by sequence slot, apart from the hot slot data.
  std::vector<std::function<bool()>> m_conditions;
  std::vector<uint32_t> m_freeSeqs;
  std::vector<CallSlot> m_calls;
  std::vector<uint32_t> m_freeCalls;
  TimerHeap m_gameTimers, m_realTimers;
  std::vector<uint32_t> m_conditionWaits;
  std::vector<uint32_t> m_nextFrameWaits;
  // RunDue's working lists, kept so that a steady frame allocates nothing.
  std::vector<TimerEntry> m_due;
  std::vector<uint32_t> m_nextFrameRun, m_conditionRun;
  uint64_t m_order = 0;
  size_t m_runningCount = 0;
  size_t m_pendingCalls = 0;
};

}  // namespace fs
