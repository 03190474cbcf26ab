#pragma once
// The start-up sequence: settings files created or repaired, the skin applied, the data file
// created or brought up to date, and the book names read for the login window.
#include <QStringList>

#include "store/record_store.h"

namespace tw {

struct StartupResult {
    bool store_open = false;
    QStringList books;  // in table order
};

/// Runs the whole sequence; `store` is left connected when the data file opens.
StartupResult run_startup(RecordStore& store);

}  // namespace tw
