#pragma once
// The handlers a scenario script may call by name ("call PlayerHandler_VX.
// OnClickPause_VX"): the public, parameterless or small-integer handlers that
// the scenes bind to buttons. Game modules add theirs once (at start-up, or
// from the registration function the program calls before running a script);
// the table lives for the whole process and is read-only afterwards.
//
//   shared::Handlers<PlayerHandler_VX>("PlayerHandler_VX")
//       .Add("OnClickPause_VX", &PlayerHandler_VX::OnClickPause_VX)
//       .Add("OnLevel", &PlayerHandler_VX::OnLevel);   // void(int)
//
// An invoker receives the component the engine found under the class name and
// the script's argument; it returns false when the component is not of the
// registered class (so a wrong registration fails a call instead of crashing).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/component.h"

namespace shared {

struct HandlerEntry {
  std::string className;
  std::string method;
  // True for void(int) handlers: the script must pass an integer; false for
  // void() handlers: the script must pass none.
  bool takesInt = false;
  std::function<bool(fs::Component& target, std::optional<int> argument)> invoke;
};

// Adds or replaces the handler className.method.
void RegisterHandler(std::string className, std::string method, bool takesInt,
                     std::function<bool(fs::Component&, std::optional<int>)> invoke);

// The registered handler, or nullptr. The pointer stays valid until the
// same name is registered again.
[[nodiscard]] const HandlerEntry* FindHandler(std::string_view className, std::string_view method);

// Every registered handler, in registration order (for listings and help).
[[nodiscard]] std::vector<const HandlerEntry*> AllHandlers();

// Registration of the handlers of one class T, read as a chain of Add calls.
// Member functions of a base class of T are accepted too.
template <class T>
class Handlers {
 public:
  explicit Handlers(std::string className) : m_className(std::move(className)) {}

  template <class U>
  Handlers& Add(std::string method, void (U::*handler)()) {
    static_assert(std::is_base_of_v<U, T>, "the handler must be a member of the registered class or its base");
    RegisterHandler(m_className, std::move(method), false,
                    [handler](fs::Component& c, std::optional<int>) {
                      T* self = dynamic_cast<T*>(&c);
                      if (!self) return false;
                      (self->*handler)();
                      return true;
                    });
    return *this;
  }

  template <class U>
  Handlers& Add(std::string method, void (U::*handler)(int)) {
    static_assert(std::is_base_of_v<U, T>, "the handler must be a member of the registered class or its base");
    RegisterHandler(m_className, std::move(method), true,
                    [handler](fs::Component& c, std::optional<int> argument) {
                      T* self = dynamic_cast<T*>(&c);
                      if (!self || !argument) return false;
                      (self->*handler)(*argument);
                      return true;
                    });
    return *this;
  }

 private:
  std::string m_className;
};

}  // namespace shared
