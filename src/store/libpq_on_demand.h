#pragma once
// libpq loads on its first call (libpq_on_demand.cpp defines the functions the program calls).

extern "C" {
/// libpq's own function `name`, libpq loaded if need be; null when it does not load.
void* tw_libpq_function(const char* name);
}
