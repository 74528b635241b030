/*
 * Keeps the process-wide table of handlers callable by name; registration fills it, and lookups
 * scan it in order, comparing class and method exactly.
 */
#include "state/handler_registry.h"

#include <deque>

namespace shared {

namespace {
// A deque keeps the entries' addresses stable while more are added.
std::deque<HandlerEntry>& Table() {
  // Built on first use, so registering during another file's static initialisation is fine.
  static std::deque<HandlerEntry> table;
  return table;
}
}  // namespace

void RegisterHandler(std::string className, std::string method, bool takesInt,
                     std::function<bool(fs::Component&, std::optional<int>)> invoke) {
  for (HandlerEntry& e : Table()) {
    // Overwriting in place keeps the entry's position and avoids a duplicate that FindHandler,
    // returning the first match, would not reach.
    if (e.className == className && e.method == method) {
      e.takesInt = takesInt;
      e.invoke = std::move(invoke);
      return;
    }
  }
  Table().push_back({std::move(className), std::move(method), takesInt, std::move(invoke)});
}

const HandlerEntry* FindHandler(std::string_view className, std::string_view method) {
  for (const HandlerEntry& e : Table())
    if (e.className == className && e.method == method) return &e;
  return nullptr;
}

std::vector<const HandlerEntry*> AllHandlers() {
  std::vector<const HandlerEntry*> out;
  for (const HandlerEntry& e : Table()) out.push_back(&e);
  return out;
}

}  // namespace shared
