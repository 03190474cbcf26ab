#pragma once
// What a data file must satisfy after any number of interrupted operations, read from its
// rows alone: each holds only if every operation was stored whole or not at all.
#include <QStringList>

#include "store/record_store.h"

namespace tw::crash {

struct InvariantReport {
    QStringList violations;
    int checks = 0;  // individual facts checked
};

InvariantReport check_invariants(RecordStore& store);

}  // namespace tw::crash
