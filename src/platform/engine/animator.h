#pragma once
// A small animation controller: boolean parameters, a list of states with
// transitions on those parameters, and hooks called when a state is entered
// or left. The renderer may read the current state and its time to pose
// models; the game only sets parameters and listens to hooks.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace fs {

class Animator;

// A hook on one state of an animation controller, called by the engine.
class StateHook {
 public:
  virtual ~StateHook() = default;
  virtual void OnStateEnter(Animator& /*animator*/) {}
  virtual void OnStateExit(Animator& /*animator*/) {}
  // Declares (Animator::DeclareBool) the parameters the hook sets, when its state
  // is added.
  virtual void DeclareParameters(Animator& /*animator*/) {}
};

struct AnimState {
  std::string name;
  // A state with a duration moves on to `next` by itself after that many
  // seconds of game time; 0 stays until a transition fires.
  float durationSeconds = 0;
  std::string next;
  std::vector<std::shared_ptr<StateHook>> hooks;
};

struct AnimTransition {
  std::string from;  // empty: from any state
  std::string to;
  std::string parameter;
  bool value = true;
};

class Animator : public Behaviour {
 public:
  std::string_view TypeName() const override { return "Animator"; }

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  const std::map<std::string, bool, std::less<>>& Parameters() const { return m_params; }

  // A parameter that starts unset (false), as one never set reads: its first
  // SetBool in play then finds its place made.
  void DeclareBool(std::string_view name) {
    if (m_params.find(name) == m_params.end()) m_params.emplace(std::string(name), false);
  }
  void AddState(AnimState state);
  // The parameter it reads is declared.
  void AddTransition(AnimTransition t) {
    DeclareBool(t.parameter);
    m_transitions.push_back(std::move(t));
  }
  std::string_view CurrentState() const;
  float StateTime() const { return m_stateTime; }

  void Update() override;
  void OnEnable() override;

 private:
  void EnterState(int index);
  void Evaluate();
  std::map<std::string, bool, std::less<>> m_params;
  std::vector<AnimState> m_states;
  std::vector<AnimTransition> m_transitions;
  int m_current = -1;
  float m_stateTime = 0;
  // Hooks that set parameters while they run must not re-enter a state
  // change from inside it: their changes are evaluated once they return.
  int m_inHooks = 0;
  bool m_evaluatePending = false;
};

}  // namespace fs
