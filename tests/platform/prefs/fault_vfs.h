#pragma once
// A SQLite file system over the normal one that fails chosen writes or
// syncs, as SQLite's own I/O error tests do. Installed as the default, so a
// store opened while it is armed runs on it without knowing. Counts every
// write and sync on every file SQLite opens (database, log, journal).
//
// One process-wide plan; tests that arm it must run one at a time.

#include <cstdint>

namespace fs::testing {

struct FaultPlan {
  enum class Op { Write, Sync };
  Op op = Op::Write;
  // The 1-based number of the write (or sync) that fails; 0 fails none.
  uint32_t failAt = 0;
  // Every later one of that kind fails too, as on a full disk.
  bool persistent = false;
};

struct FaultCounts {
  uint32_t writes = 0;
  uint32_t syncs = 0;
  uint32_t failed = 0;
};

// Registers the file system (once) as SQLite's default and starts counting
// afresh under plan.
void ArmFaults(const FaultPlan& plan);
// Stops failing; the counts stay readable.
void DisarmFaults();
[[nodiscard]] FaultCounts CurrentFaultCounts();

}  // namespace fs::testing
