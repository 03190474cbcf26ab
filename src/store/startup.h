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

/// Runs the whole sequence; `store` is left connected when the data file (or the server of
/// this run) opens.
StartupResult run_startup(RecordStore& store);

/// Makes the server at `url` the store of this run and gives its empty database every table
/// by the same schema steps as a data file (a database of this program is brought up to
/// date). A database holding other tables is refused and left as it is. `done` says what
/// was done.
Result init_server(const QString& url, QString& done);

}  // namespace tw
