// Moving a book of 100,000 entries (ten years, with its categories) from the data file into a
// new data file through copy_books, next to the whole-file backup of the same data file
// (sqlcipher_export, what 数据备份 writes) in the same run.
// Counters: rows = rows copied, backup_ms, ratio = copy / backup.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ledger_data.h"
#include "prefs/book_transfer.h"
#include "store/data_file_copy.h"

using namespace tw;
using bench::ms_since;

namespace {

const QDate kToday(2026, 12, 14);
constexpr int kEntries = 100000;

void BM_CopyBooksToDataFile(benchmark::State& state) {
    test::TempHome& home = bench::ledger_home(kToday, {kEntries});
    {
        RecordStore store;
        if (!store.connect() ||
            !store.execute("insert into cc_quorvindel (name,pass,gx,wk) values (?,'','','')",
                           {bench::book_of(kEntries)}))
            qFatal("no book row");
    }
    int n = 0;
    double backup = 0, copying = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        const QString copy = home.file(QStringLiteral("copy%1.mdb").arg(n));
        const QString whole = home.file(QStringLiteral("whole%1.mdb").arg(n++));
        const auto start = std::chrono::steady_clock::now();
        BookCopyReport report;
        const Result copied = write_data_file(copy, "bench", [&](RecordStore& target) {
            RecordStore source;
            if (Result r = source.connect(); !r) return r;
            return copy_books(source, target, &report);
        });
        const double took = ms_since(start);
        copying += took;
        state.SetIterationTime(took / 1000);
        if (!copied) qFatal("copy failed: %s", qPrintable(copied.error()));
        rows = report.rows;
        const auto backup_start = std::chrono::steady_clock::now();
        if (Result r = copy_data_file(data_file_path(), database_password(), whole); !r)
            qFatal("backup failed: %s", qPrintable(r.error()));
        backup += ms_since(backup_start);
    }
    state.counters["rows"] = double(rows);
    state.counters["backup_ms"] = backup / n;
    state.counters["ratio"] = copying / backup;
}

}  // namespace

BENCHMARK(BM_CopyBooksToDataFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tw::bench::release_ledger_home();
}
