// Behaviour of the engine's own data components: animation states, audio
// sources, buttons, cameras and colliders.

#include <algorithm>
#include <limits>

#include "platform/engine/animator.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics_components.h"
#include "platform/engine/render_components.h"
#include "platform/engine/ui_components.h"

namespace fs {

// ---------------------------------------------------------------- Animator

void Animator::SetBool(std::string_view name, bool value) {
  // The string key is built only for a new name.
  auto it = m_params.find(name);
  if (it == m_params.end())
    m_params.emplace(std::string(name), value);
  else
    it->second = value;
  // Evaluating here would enter another state in the middle of EnterState. The new value is
  // already stored, and OnEnable, Update and Evaluate look at the transitions after EnterState
  // returns, within the hop limit.
  if (m_inHooks > 0) {
    m_evaluatePending = true;
    return;
  }
  if (IsActiveAndEnabled()) Evaluate();
}

// A parameter that was never set reads as false, so a transition waiting for false can fire on it.
bool Animator::GetBool(std::string_view name) const {
  auto it = m_params.find(name);
  return it != m_params.end() && it->second;
}

void Animator::AddState(AnimState state) {
  for (const std::shared_ptr<StateHook>& hook : state.hooks)
    if (hook) hook->DeclareParameters(*this);
  m_states.push_back(std::move(state));
}

std::string_view Animator::CurrentState() const {
  return m_current >= 0 ? std::string_view(m_states[size_t(m_current)].name) : std::string_view();
}

// Only the first enabling enters state 0; later ones keep the current state and the time spent in
// it.
void Animator::OnEnable() {
  if (m_current < 0 && !m_states.empty()) EnterState(0);
  Evaluate();
}

// Exit hooks run while m_current still names the state being left, and enter hooks once it names
// the new one, so CurrentState fits in both.
void Animator::EnterState(int index) {
  // Hooks may set parameters; those changes wait until the hooks are done.
  ++m_inHooks;
  // A state's hooks never change once it is added, but a hook may add a
  // state and so move the list of states: each hook is looked up afresh,
  // and held while it runs.
  if (const int left = m_current; left >= 0)
    for (size_t i = 0, n = m_states[size_t(left)].hooks.size(); i < n; ++i) {
      const std::shared_ptr<StateHook> h = m_states[size_t(left)].hooks[i];
      h->OnStateExit(*this);
    }
  m_current = index;
  m_stateTime = 0;
  for (size_t i = 0, n = m_states[size_t(index)].hooks.size(); i < n; ++i) {
    const std::shared_ptr<StateHook> h = m_states[size_t(index)].hooks[i];
    h->OnStateEnter(*this);
  }
  --m_inHooks;
}

void Animator::Evaluate() {
  // A few hops at most per evaluation, so two transitions that undo each
  // other cannot loop forever.
  m_evaluatePending = false;
  for (int hop = 0; hop < 4; ++hop) {
    bool moved = false;
    for (const AnimTransition& t : m_transitions) {
      // An empty from matches every state. The test of t.to below keeps such a transition from
      // entering its own target again and again.
      if (!t.from.empty() && t.from != CurrentState()) continue;
      if (GetBool(t.parameter) != t.value || t.to == CurrentState()) continue;
      for (size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i].name == t.to) {
          EnterState(int(i));
          moved = true;
          m_evaluatePending = false;
          break;
        }
      // The next hop scans from the first transition again, so earlier transitions take precedence
      // in the new state too.
      if (moved) break;
    }
    if (!moved) return;
  }
}

void Animator::Update() {
  if (m_current < 0) return;
  m_stateTime += GetEngine().GetTime().DeltaTime();
  // This reference must not be used after EnterState, whose hooks may add a state and move the
  // list.
  const AnimState& s = m_states[size_t(m_current)];
  // A state of 0.5 seconds with frames of 0.2 is left on the third, at 0.6; the extra 0.1 is
  // dropped, as EnterState starts from 0. If next names no known state, the current one stays.
  if (s.durationSeconds > 0 && m_stateTime >= s.durationSeconds && !s.next.empty()) {
    for (size_t i = 0; i < m_states.size(); ++i)
      if (m_states[i].name == s.next) {
        EnterState(int(i));
        break;
      }
  }
  Evaluate();
}

// ---------------------------------------------------------------- AudioSource

AudioSource::~AudioSource() = default;

void AudioSource::Play() {
  if (!IsActiveAndEnabled() || !clip) return;
  GetEngine().Audio().Play(*this, *clip, loop);
  GetEngine().NotifySound(clip->name);
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot) {
  if (!IsActiveAndEnabled() || !oneShot) return;
  GetEngine().Audio().PlayOneShot(*this, *oneShot);
  GetEngine().NotifySound(oneShot->name);
}

void AudioSource::Stop() {
  if (HasEngine()) GetEngine().Audio().Stop(*this);
}

bool AudioSource::IsPlaying() const { return HasEngine() && IsAlive() && GetEngine().Audio().IsPlaying(*this); }

// With playOnAwake the clip starts each time the source becomes active, not just the first time.
void AudioSource::OnActiveAndEnabledChanged(bool now) {
  if (!HasEngine()) return;
  if (!now) {
    GetEngine().Audio().Stop(*this);
    return;
  }
  if (playOnAwake && clip) Play();
}

// Runs on real time, so sounds also end while game time stands still.
void AudioSourceTracker::FrameStep(float, float) { m_engine.Audio().Update(m_engine.GetTime().RealTime()); }

void AudioSourceTracker::OnComponentDestroyed(Component& component) {
  // Voices hold plain pointers to their sources, so the output must hear when a source ends.
  if (auto* source = dynamic_cast<AudioSource*>(&component)) m_engine.Audio().SourceGone(*source);
}

// A source has one main voice, which a new Play replaces, while its one-shots go on. A 2 second
// clip played at 10 ends at 12; a looping one never reaches its end and needs Stop or another
// Play.
void RecordingAudioOutput::Play(AudioSource& source, const AudioClipAsset& clip, bool loop) {
  std::erase_if(m_voices, [&](const Voice& v) { return v.source == &source && !v.oneShot; });
  double end = loop ? std::numeric_limits<double>::infinity() : m_now + clip.lengthSeconds;
  m_voices.push_back({&source, clip.name, end, false});
  m_history.push_back(clip.name);
}

void RecordingAudioOutput::PlayOneShot(AudioSource& source, const AudioClipAsset& clip) {
  m_voices.push_back({&source, clip.name, m_now + clip.lengthSeconds, true});
  m_history.push_back(clip.name);
}

void RecordingAudioOutput::Stop(AudioSource& source) {
  std::erase_if(m_voices, [&](const Voice& v) { return v.source == &source; });
}

bool RecordingAudioOutput::IsPlaying(const AudioSource& source) const { return VoiceCount(source) > 0; }

size_t RecordingAudioOutput::VoiceCount(const AudioSource& source) const {
  // A clip of zero length ends at m_now and so never counts as playing, even before Update removes
  // it.
  return size_t(std::count_if(m_voices.begin(), m_voices.end(),
                              [&](const Voice& v) { return v.source == &source && v.endsAt > m_now; }));
}

void RecordingAudioOutput::Update(double realNowSeconds) {
  m_now = realNowSeconds;
  std::erase_if(m_voices, [&](const Voice& v) { return v.endsAt <= m_now; });
}

// ---------------------------------------------------------------- Button, Camera, Collider

bool Button::Click() {
  if (!interactable || !IsActiveAndEnabled()) return false;
  // A listener may load a scene or destroy this button: run a copy.
  auto listeners = m_listeners;
  // Holds the button until the last listener has run, even if an earlier one destroys it.
  auto keep = shared_from_this();
  for (auto& l : listeners) l();
  return true;
}

// The camera enabled last has the highest number. The counter is shared by all engines in the
// process.
void Camera::OnEnable() {
  static uint64_t s_shown = 0;
  m_shownSerial = ++s_shown;
}

// Looked up on each call, so moving the object to another parent needs no update here.
PhysicsBody* Collider::AttachedBody() const { return Object().GetComponentInParent<PhysicsBody>(); }

}  // namespace fs
