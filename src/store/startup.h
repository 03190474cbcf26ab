#pragma once
// The start-up sequence: settings files created or repaired, the skin applied, the data file
// created or brought up to date by every schema step, and the book names read for the login
// window.
#include <QStringList>

#include "store/record_store.h"

namespace tw {

struct StartupResult {
    bool store_open = false;
    QStringList books;  // in table order
    /// What went wrong with the data file, empty when nothing did. It has been shown to the
    /// user and written to standard error.
    QString problem;
};

/// Runs the whole sequence; `store` is left connected when the data file opens.
StartupResult run_startup(RecordStore& store);

}  // namespace tw
