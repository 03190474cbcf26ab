#pragma once
// Test support: a SQLite file system over the default one that counts the writes, syncs,
// truncations and journal deletions made on data files and their journals, and at a chosen
// one kills the process (a power cut) or fails it (a bad or full disk).
#include <cstdint>

namespace tw::test {

enum class FaultMode {
    Count,     // only count
    Kill,      // SIGKILL at call number `at`
    FailOnce,  // call number `at` fails, the rest succeed
    FailFrom,  // every call from number `at` on fails (a full disk)
};

/// Registers the shim as the default file system; only handles opened afterwards use it.
/// Repeating it is harmless. Without `sync_to_disk` syncs are counted but not passed on: a
/// killed process loses nothing the kernel holds, so only a power cut would need them.
void install_fault_vfs(bool sync_to_disk = true);

/// Starts counting from zero with the given mode. `full_disk` makes failing writes report
/// SQLITE_FULL rather than an I/O error.
void arm_faults(FaultMode mode, std::int64_t at = 0, bool full_disk = false);
/// Back to counting only (calls are still counted).
void disarm_faults();
/// Calls counted since the last arm_faults.
std::int64_t fault_calls();
/// Calls that were made to fail since the last arm_faults.
std::int64_t faults_injected();

}  // namespace tw::test
