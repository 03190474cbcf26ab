#pragma once
// The schema steps of the subsystems above the store, registered for start-up.

namespace tw {

/// Registers every subsystem's steps; repeating it is harmless. Runs before the first start-up.
void register_schema_steps();

}  // namespace tw
