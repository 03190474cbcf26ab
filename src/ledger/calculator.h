#pragma once
// Starts the desktop's calculator without waiting for it.
namespace tw {
/// The `tools/calculator` setting, else the first calculator found on the PATH.
/// False when none could be started.
bool start_calculator();
}  // namespace tw
