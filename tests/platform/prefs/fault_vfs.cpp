/*
 * Wraps SQLite's default file system and passes its calls on, except that a planned write or sync
 * returns an error instead of reaching the disk. Arming registers the wrapper as the new default,
 * so files opened afterwards carry its method table and their writes and syncs run through one
 * counter. The plan and the counts are shared by the whole process under one mutex. Arm before
 * opening the database, because a file opened earlier keeps the real methods.
 */
#include "fault_vfs.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>

namespace fs::testing {
namespace {

struct State {
  std::mutex mutex;
  FaultPlan plan;
  bool armed = false;
  FaultCounts counts;
};

State& Shared() {
  static State state;
  return state;
}

// True when this operation is the one (or one of those) the plan fails.
bool Fails(FaultPlan::Op op) {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  // Counting comes before the armed check, so operations are still numbered when no failure is
  // planned; a clean run can thus tell how many there are to fail.
  uint32_t& n = op == FaultPlan::Op::Write ? s.counts.writes : s.counts.syncs;
  ++n;
  if (!s.armed || s.plan.op != op || s.plan.failAt == 0) return false;
  // With failAt 3, a plan that is not persistent fails operation 3 alone, while a persistent one
  // fails 3, 4, 5 and so on.
  const bool fail = s.plan.persistent ? n >= s.plan.failAt : n == s.plan.failAt;
  if (fail) ++s.counts.failed;
  return fail;
}

sqlite3_vfs* g_real = nullptr;
// SQLite keeps a pointer to this object and links it into its list, so it must have static
// lifetime.
sqlite3_vfs g_vfs;

// Our file, followed in the same allocation by the real file system's.
struct FaultFile {
  // Must stay the first member: SQLite only knows the sqlite3_file pointer, and Of() casts it back
  // to the whole struct.
  sqlite3_file base;
  // The real file starts right behind this struct, in the extra bytes that szOsFile asks SQLite to
  // allocate.
  sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

FaultFile* Of(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f); }
sqlite3_file* RealOf(sqlite3_file* f) { return Of(f)->Real(); }

int Close(sqlite3_file* f) { return RealOf(f)->pMethods->xClose(RealOf(f)); }
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
  return RealOf(f)->pMethods->xRead(RealOf(f), buf, n, at);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  // Returns before the real xWrite, so a failed write leaves no bytes in the file, not even part
  // of them.
  if (Fails(FaultPlan::Op::Write)) return SQLITE_FULL;
  return RealOf(f)->pMethods->xWrite(RealOf(f), buf, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return RealOf(f)->pMethods->xTruncate(RealOf(f), size); }
int Sync(sqlite3_file* f, int flags) {
  if (Fails(FaultPlan::Op::Sync)) return SQLITE_IOERR_FSYNC;
  return RealOf(f)->pMethods->xSync(RealOf(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return RealOf(f)->pMethods->xFileSize(RealOf(f), size); }
int Lock(sqlite3_file* f, int level) { return RealOf(f)->pMethods->xLock(RealOf(f), level); }
int Unlock(sqlite3_file* f, int level) { return RealOf(f)->pMethods->xUnlock(RealOf(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return RealOf(f)->pMethods->xCheckReservedLock(RealOf(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return RealOf(f)->pMethods->xFileControl(RealOf(f), op, arg); }
int SectorSize(sqlite3_file* f) { return RealOf(f)->pMethods->xSectorSize(RealOf(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return RealOf(f)->pMethods->xDeviceCharacteristics(RealOf(f)); }
// Write-ahead logging needs these shared-memory calls. What SQLite stores in the mapped region
// goes straight to memory and is not counted as a write.
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return RealOf(f)->pMethods->xShmMap(RealOf(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return RealOf(f)->pMethods->xShmLock(RealOf(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { RealOf(f)->pMethods->xShmBarrier(RealOf(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return RealOf(f)->pMethods->xShmUnmap(RealOf(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  return RealOf(f)->pMethods->xFetch(RealOf(f), at, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return RealOf(f)->pMethods->xUnfetch(RealOf(f), at, p); }

// Version 3, as the unix file system's own methods; a real file with fewer
// methods would never be asked for the missing ones by SQLite either.
const sqlite3_io_methods kMethods = {3,        Close,         Read,         Write,    Truncate,
                                     Sync,     FileSize,      Lock,         Unlock,   CheckReservedLock,
                                     FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock,
                                     ShmBarrier, ShmUnmap,    Fetch,        Unfetch};

// The real xOpen gets g_real, not the wrapper, since it may read its own fields from that
// argument.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  FaultFile* file = Of(f);
  int rc = g_real->xOpen(g_real, name, file->Real(), flags, outFlags);
  // SQLite calls xClose only when pMethods is set.
  file->base.pMethods = file->Real()->pMethods ? &kMethods : nullptr;
  return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_real->xFullPathname(g_real, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void DlError(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_real->xDlSym(g_real, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int Sleep(sqlite3_vfs*, int micros) { return g_real->xSleep(g_real, micros); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

void Register() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_initialize();
    // Must run before the registration below: afterwards a null name would find this wrapper, and
    // each forwarded call would recurse into itself.
    g_real = sqlite3_vfs_find(nullptr);
    std::memset(&g_vfs, 0, sizeof g_vfs);
    // Version 2 is the one that adds xCurrentTimeInt64; the system-call hooks of version 3 stay
    // null and are not offered.
    g_vfs.iVersion = 2;
    // Room for both parts of the allocation, the wrapper's struct and then the real file's.
    g_vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "farestage-faults";
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    sqlite3_vfs_register(&g_vfs, /*makeDflt=*/1);
  });
}

}  // namespace

void ArmFaults(const FaultPlan& plan) {
  // Runs before the lock is taken; only the first call registers, later ones just replace the
  // plan.
  Register();
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  s.plan = plan;
  // failAt counts from here, so a file still open from an earlier run would use up numbers of the
  // new plan.
  s.counts = {};
  s.armed = true;
}

void DisarmFaults() {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  // The wrapper stays registered as the default, so later writes and syncs pass through but still
  // raise their counts; only the failed count stands still.
  s.armed = false;
}

FaultCounts CurrentFaultCounts() {
  State& s = Shared();
  std::lock_guard lock(s.mutex);
  return s.counts;
}

}  // namespace fs::testing
