/*
 * Turns a dependency status into a fixed lowercase name. The views point at string literals, so
 * they stay valid for the whole run.
 */
#include "platform/analytics_sdk/analytics_types.h"

namespace fs::analytics {

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "available";
    case DependencyStatus::UnavailableDisabled: return "unavailable_disabled";
    case DependencyStatus::UnavailableInvalid: return "unavailable_invalid";
    case DependencyStatus::UnavailableMissing: return "unavailable_missing";
    case DependencyStatus::UnavailablePermission: return "unavailable_permission";
    case DependencyStatus::UnavailableUpdateRequired: return "unavailable_update_required";
    case DependencyStatus::UnavailableUpdating: return "unavailable_updating";
    case DependencyStatus::UnavailableOther: return "unavailable_other";
  }
  // Reached only by a value outside the enumerators, such as a cast integer; with no default case,
  // compilers can warn about an unhandled new status.
  return "unknown";
}

}  // namespace fs::analytics
