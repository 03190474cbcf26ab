/*
 * Puts a thin SQLite file system in front of the default one and forwards each operation to it.
 * Writes, truncations and syncs on counted files, and deletions of journals, first pass through
 * next_call(), which numbers them and may kill the process or return an error instead.
 * install_fault_vfs() must run before a database is opened, and arm_faults() then picks the call
 * to hit. The settings and counters are plain globals without locks, shared by all connections
 * that use the shim.
 */
#include "fault_vfs.h"

#include <sqlite3.h>

#include <csignal>
#include <cstring>

namespace tw::test {
namespace {

FaultMode mode = FaultMode::Count;
std::int64_t fault_at = 0;
bool disk_full = false;
std::int64_t calls = 0;
std::int64_t injected = 0;
bool pass_syncs = true;

sqlite3_vfs* real_vfs = nullptr;
sqlite3_vfs shim_vfs;

// The real file follows this header in the same allocation.
struct ShimFile {
    // Must stay the first member: SQLite hands back a sqlite3_file pointer, and shim() casts it
    // straight to ShimFile.
    sqlite3_file base;
    bool counted;  // the data file or its journal: the writes that must be durable
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

ShimFile* shim(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f); }

// One durable call: counted, then killed, failed or let through. Returns SQLITE_OK to go on.
int next_call(int io_error) {
    ++calls;
    // With fault_at 3, FailFrom hits calls 3, 4, 5 and on, while the other modes match call 3
    // alone. A fault_at of 0 hits nothing, even though FailFrom's comparison is then true; the
    // next line sees to that.
    const bool hit = mode == FaultMode::FailFrom ? calls >= fault_at : calls == fault_at;
    if (!hit || fault_at <= 0) return SQLITE_OK;
    // The kill comes before the real operation, so with fault_at 3 the first two calls were passed
    // on and the third never happens.
    if (mode == FaultMode::Kill) std::raise(SIGKILL);
    if (mode == FaultMode::Count) return SQLITE_OK;
    ++injected;
    // Only a write can report a full disk; a failing sync, truncation or deletion keeps its own
    // I/O error code.
    return disk_full && io_error == SQLITE_IOERR_WRITE ? SQLITE_FULL : io_error;
}

int x_close(sqlite3_file* f) {
    ShimFile* s = shim(f);
    // The real file has no methods if its open failed, and then there is nothing to close.
    int rc = s->real()->pMethods ? s->real()->pMethods->xClose(s->real()) : SQLITE_OK;
    s->base.pMethods = nullptr;
    return rc;
}
int x_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return shim(f)->real()->pMethods->xRead(shim(f)->real(), buf, n, off);
}
int x_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    // Files that are not counted, such as temporary ones, skip the numbering, so they do not shift
    // the call a test aims at.
    if (shim(f)->counted)
        if (int rc = next_call(SQLITE_IOERR_WRITE); rc != SQLITE_OK) return rc;
    return shim(f)->real()->pMethods->xWrite(shim(f)->real(), buf, n, off);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (shim(f)->counted)
        if (int rc = next_call(SQLITE_IOERR_TRUNCATE); rc != SQLITE_OK) return rc;
    return shim(f)->real()->pMethods->xTruncate(shim(f)->real(), size);
}
int x_sync(sqlite3_file* f, int flags) {
    if (shim(f)->counted)
        if (int rc = next_call(SQLITE_IOERR_FSYNC); rc != SQLITE_OK) return rc;
    // Checked after the counting, so call numbers do not depend on whether syncs reach the disk.
    if (!pass_syncs) return SQLITE_OK;
    return shim(f)->real()->pMethods->xSync(shim(f)->real(), flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
    return shim(f)->real()->pMethods->xFileSize(shim(f)->real(), size);
}
// Locks go to the real file uncounted, so locking between connections works as it does without the
// shim.
int x_lock(sqlite3_file* f, int level) {
    return shim(f)->real()->pMethods->xLock(shim(f)->real(), level);
}
int x_unlock(sqlite3_file* f, int level) {
    return shim(f)->real()->pMethods->xUnlock(shim(f)->real(), level);
}
int x_check_reserved_lock(sqlite3_file* f, int* out) {
    return shim(f)->real()->pMethods->xCheckReservedLock(shim(f)->real(), out);
}
int x_file_control(sqlite3_file* f, int op, void* arg) {
    return shim(f)->real()->pMethods->xFileControl(shim(f)->real(), op, arg);
}
int x_sector_size(sqlite3_file* f) {
    return shim(f)->real()->pMethods->xSectorSize(shim(f)->real());
}
int x_device_characteristics(sqlite3_file* f) {
    return shim(f)->real()->pMethods->xDeviceCharacteristics(shim(f)->real());
}
// The shared-memory methods exist from version 2 of the method table and the fetch pair from
// version 3; methods_for() keeps SQLite from calling them on an older real file.
int x_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return shim(f)->real()->pMethods->xShmMap(shim(f)->real(), page, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return shim(f)->real()->pMethods->xShmLock(shim(f)->real(), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) { shim(f)->real()->pMethods->xShmBarrier(shim(f)->real()); }
int x_shm_unmap(sqlite3_file* f, int delete_flag) {
    return shim(f)->real()->pMethods->xShmUnmap(shim(f)->real(), delete_flag);
}
int x_fetch(sqlite3_file* f, sqlite3_int64 off, int amount, void** out) {
    return shim(f)->real()->pMethods->xFetch(shim(f)->real(), off, amount, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    return shim(f)->real()->pMethods->xUnfetch(shim(f)->real(), off, p);
}

sqlite3_io_methods shim_methods = {3,
                                   x_close,
                                   x_read,
                                   x_write,
                                   x_truncate,
                                   x_sync,
                                   x_file_size,
                                   x_lock,
                                   x_unlock,
                                   x_check_reserved_lock,
                                   x_file_control,
                                   x_sector_size,
                                   x_device_characteristics,
                                   x_shm_map,
                                   x_shm_lock,
                                   x_shm_barrier,
                                   x_shm_unmap,
                                   x_fetch,
                                   x_unfetch};
// The same methods at the real file's version, so SQLite never calls what it lacks.
sqlite3_io_methods shim_methods_v1;
sqlite3_io_methods shim_methods_v2;

// Versions above 3 get the version 3 table, the highest the shim forwards.
const sqlite3_io_methods* methods_for(int version) {
    if (version >= 3) return &shim_methods;
    return version == 2 ? &shim_methods_v2 : &shim_methods_v1;
}

int x_open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags) {
    ShimFile* s = shim(f);
    // Cleared before the real open, since SQLite calls xClose after a failed open if the methods
    // are set.
    s->base.pMethods = nullptr;
    s->counted = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) != 0;
    int rc = real_vfs->xOpen(real_vfs, name, s->real(), flags, out_flags);
    if (rc == SQLITE_OK && s->real()->pMethods)
        s->base.pMethods = methods_for(s->real()->pMethods->iVersion);
    return rc;
}

// The length test comes first, so a name shorter than the tail never yields a pointer before its
// start.
bool ends_with(const char* s, const char* tail) {
    const size_t n = std::strlen(s), m = std::strlen(tail);
    return n >= m && std::strcmp(s + n - m, tail) == 0;
}

// Deleting the journal is the commit of a rollback-journal transaction.
int x_delete(sqlite3_vfs*, const char* name, int sync_dir) {
    // A delete call carries no open flags, so the journal is known by its suffix: "x.db-journal"
    // is counted, "x.db" is not.
    if (name && (ends_with(name, "-journal") || ends_with(name, "-wal")))
        if (int rc = next_call(SQLITE_IOERR_DELETE); rc != SQLITE_OK) return rc;
    // With syncs off, the directory sync that may follow a deletion is dropped too.
    return real_vfs->xDelete(real_vfs, name, pass_syncs ? sync_dir : 0);
}
int x_access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return real_vfs->xAccess(real_vfs, name, flags, out);
}
int x_full_pathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return real_vfs->xFullPathname(real_vfs, name, n, out);
}
void* x_dl_open(sqlite3_vfs*, const char* name) { return real_vfs->xDlOpen(real_vfs, name); }
void x_dl_error(sqlite3_vfs*, int n, char* out) { real_vfs->xDlError(real_vfs, n, out); }
// The declarator reads as a function that takes a handle and a symbol and returns a pointer to a
// function, the shape SQLite asks for.
void (*x_dl_sym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return real_vfs->xDlSym(real_vfs, handle, symbol);
}
void x_dl_close(sqlite3_vfs*, void* handle) { real_vfs->xDlClose(real_vfs, handle); }
int x_randomness(sqlite3_vfs*, int n, char* out) { return real_vfs->xRandomness(real_vfs, n, out); }
int x_sleep(sqlite3_vfs*, int micro) { return real_vfs->xSleep(real_vfs, micro); }
int x_current_time(sqlite3_vfs*, double* out) { return real_vfs->xCurrentTime(real_vfs, out); }
int x_get_last_error(sqlite3_vfs*, int n, char* out) {
    return real_vfs->xGetLastError ? real_vfs->xGetLastError(real_vfs, n, out) : 0;
}
// This method begins with version 2 of the file system interface, so the default one must be at
// least that.
int x_current_time_int64(sqlite3_vfs*, sqlite3_int64* out) {
    return real_vfs->xCurrentTimeInt64(real_vfs, out);
}

}  // namespace

void install_fault_vfs(bool sync_to_disk) {
    // Set before the early return, so a repeated call can still switch syncs on or off.
    pass_syncs = sync_to_disk;
    // Once registered, the shim is itself the default; looking it up again would make it forward
    // to itself without end.
    if (real_vfs) return;
    real_vfs = sqlite3_vfs_find(nullptr);
    shim_methods_v1 = shim_methods;
    shim_methods_v1.iVersion = 1;
    shim_methods_v2 = shim_methods;
    shim_methods_v2.iVersion = 2;
    std::memset(&shim_vfs, 0, sizeof shim_vfs);
    // Version 2 ends at xCurrentTimeInt64. The system-call hooks of version 3 stay null from the
    // memset, and SQLite does not look for them.
    shim_vfs.iVersion = 2;
    // SQLite allocates this many bytes per open file: the header, then room for the real file that
    // real() finds right behind it.
    shim_vfs.szOsFile = int(sizeof(ShimFile)) + real_vfs->szOsFile;
    shim_vfs.mxPathname = real_vfs->mxPathname;
    shim_vfs.zName = "tallowick-faults";
    shim_vfs.xOpen = x_open;
    shim_vfs.xDelete = x_delete;
    shim_vfs.xAccess = x_access;
    shim_vfs.xFullPathname = x_full_pathname;
    shim_vfs.xDlOpen = x_dl_open;
    shim_vfs.xDlError = x_dl_error;
    shim_vfs.xDlSym = x_dl_sym;
    shim_vfs.xDlClose = x_dl_close;
    shim_vfs.xRandomness = x_randomness;
    shim_vfs.xSleep = x_sleep;
    shim_vfs.xCurrentTime = x_current_time;
    shim_vfs.xGetLastError = x_get_last_error;
    shim_vfs.xCurrentTimeInt64 = x_current_time_int64;
    // The 1 makes it the default. SQLite keeps the pointer, which is why shim_vfs has static
    // storage.
    sqlite3_vfs_register(&shim_vfs, 1);
}

void arm_faults(FaultMode m, std::int64_t at, bool full_disk) {
    mode = m;
    fault_at = at;
    disk_full = full_disk;
    // Counting restarts here, so a test can arm with Count, run once to learn the total from
    // fault_calls(), then arm again for each number up to it.
    calls = 0;
    injected = 0;
}

// fault_at and both counters keep their values, so they can still be read afterwards; in Count
// mode next_call() lets a matching call through.
void disarm_faults() { mode = FaultMode::Count; }

std::int64_t fault_calls() { return calls; }
std::int64_t faults_injected() { return injected; }

}  // namespace tw::test
