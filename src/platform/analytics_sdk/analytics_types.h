#pragma once
// Plain value types of the stand-in analytics and crash-reporting SDK.

#include <string>
#include <string_view>

namespace fs::analytics {

// The outcome of the dependency check. Everything but Available is a failure.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};

[[nodiscard]] std::string_view DependencyStatusName(DependencyStatus status);

// The SDK's default app. Valid once a dependency check has reported
// Available; an invalid handle is what the game holds before that.
struct App {
  std::string name;
  bool valid = false;
  explicit operator bool() const { return valid; }
};

// One logged event as kept in memory and handed to the listener.
struct LoggedEvent {
  double t = 0.0;
  std::string name;
};

}  // namespace fs::analytics
