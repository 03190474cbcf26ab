// A 10,000-row WeChat Pay bill (UTF-8 with a BOM, the usual preamble): reading it into the
// preview (header search, rows judged, rules, duplicates against the ledger) and importing
// every row in one transaction, next to the bare work: the file read and split into cells,
// then one prepared insert per row in one transaction.
// Counters: rows, bare_ms, ratio = ours / bare.
#include <benchmark/benchmark.h>

#include <QFile>
#include <chrono>

#include "books/app_state.h"
#include "ledger_data.h"
#include "store/startup.h"
#include "store/text.h"
#include "workbook/bill_import.h"

using namespace tw;
using bench::ms_since;

namespace {

constexpr int kRows = 10000;

// Writes seven lines before the data, six of preamble and one of column names, and bare_import_ms
// relies on that count when it starts at row 7.
QString write_bill(const test::TempHome& home) {
    QString text = QStringLiteral(
        "微信支付账单明细,,,,,,,,,,\n微信昵称：[基准],,,,,,,,,,\n起始时间：[2020-01-01 00:00:00] "
        "终止时间：[2026-12-31 23:59:59],,,,,,,,,,\n导出类型：[全部],,,,,,,,,,\n,,,,,,,,,,\n"
        "----------------------微信支付账单明细列表--------------------,,,,,,,,,,\n"
        "交易时间,交易类型,交易对方,商品,收/"
        "支,金额(元),支付方式,当前状态,交易单号,商户单号,备注\n");
    const QDateTime first(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < kRows; ++i) {
        const bool income = i % 10 == 0;
        // Each arg call fills the lowest-numbered markers still left, so the calls must stay in
        // marker order. The product cell holds a comma inside quotes, so a reader that ignores
        // quoting would shift the later columns. Row 1 is an expense of 1 + 0.37 + 1000 = 1001.37,
        // and no amount falls below 1. Times are 3271 seconds apart, so no two rows share one, and
        // the last falls in January 2025, inside the stated period.
        text +=
            QStringLiteral("%1,%2,商户%3,\"商品%4, 规格%5\",%6,\"¥%7\",零钱,%8,%9\t,%10\t,/\n")
                .arg(
                    first.addSecs(qint64(i) * 3271).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                    income ? QStringLiteral("微信红包") : QStringLiteral("商户消费"))
                .arg(i % 300)
                .arg(i)
                .arg(i % 7)
                .arg(income ? QStringLiteral("收入") : QStringLiteral("支出"),
                     number_text(1 + (i * 37 % 200000) / 100.0 + (i % 3 ? 1000 : 0)),
                     income ? QStringLiteral("已存入零钱") : QStringLiteral("支付成功"))
                .arg(4200000000LL + i)
                .arg(100000 + i);
    }
    const QString path = home.file(QStringLiteral("bill.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the bill");
    file.write("\xEF\xBB\xBF" + text.toUtf8());
    return path;
}

// Run before both passes. Without it the import would find the rows the bare pass has just
// inserted when it looks for duplicates.
void reset(sqlite3* db) {
    sqlite3_exec(db,
                 "delete from aa_quorvindel; delete from zd_quorvindel; "
                 "delete from bb_quorvindel where name='家'",
                 nullptr, nullptr, nullptr);
}

// The file read and split into cells, then each row inserted with one prepared statement.
double bare_import_ms(sqlite3* db, const QString& path, int* rows) {
    // The clock starts before the file is opened and stops after the commit, so reading, splitting
    // and writing to disk all count.
    const auto start = std::chrono::steady_clock::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read the bill");
    const SheetRows sheet = read_csv(file.readAll());
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into aa_quorvindel (fl,qqqq,ttime,bs,name,lc) values "
                       "(?,?,?,?,'家','其他')",
                       -1, &insert, nullptr);
    sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
    int n = 0;
    for (size_t r = 7; r < sheet.size(); ++r) {
        const QStringList& c = sheet[r];
        // The cells used go up to index 5. A shorter row is passed over and not counted, which the
        // row check in the benchmark would show.
        if (c.size() < 11) continue;
        // SQLITE_STATIC makes SQLite keep only the pointers, so these arrays must be named and
        // live until the step is done.
        const QByteArray side = c[4].toUtf8(), when = c[0].toUtf8(),
                         note = (c[2] + u' ' + c[3]).toUtf8();
        QString amount = c[5];
        amount.remove(QChar(0x00A5));
        sqlite3_bind_text(insert, 1, side.constData(), int(side.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert, 2, to_currency(amount.toDouble()));
        sqlite3_bind_text(insert, 3, when.constData(), int(when.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, note.constData(), int(note.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        ++n;
    }
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    *rows = n;
    return ms_since(start);
}

// Times the preview and the import together as one figure. The bare pass runs in the same
// iteration on its own connection but stays out of the reported time.
void BM_TenThousandRowBill(benchmark::State& state) {
    // Declared before the store, so the store is destroyed before the home it was opened in.
    test::TempHome home;
    test::RecordingMessenger quiet;
    RecordStore store;
    if (!run_startup(store).store_open) qFatal("no data file");
    // The same name is fixed in the bare insert and in reset.
    app_state().book_name = QStringLiteral("家");
    const QString path = write_bill(home);
    sqlite3* db = bench::open_raw();
    double bare_total = 0, ours_total = 0, preview_total = 0;
    int rows = 0;
    for (auto _ : state) {
        reset(db);
        int bare_rows = 0;
        bare_total += bare_import_ms(db, path, &bare_rows);
        reset(db);
        const auto start = std::chrono::steady_clock::now();
        // The steps depend on each other in this order, and the first failure skips those after it
        // through the short-circuit of ok.
        BillImportForm form;
        bool ok = load_bill_import(form).ok();
        form.path = path;
        ok = ok && load_bill(form).ok();
        // Taken from the same start as the full time, so the preview is a part of ours_total and
        // not an addition to it.
        preview_total += ms_since(start);
        BillOutcome done;
        ok = ok && import_bill(form, done).ok();
        const double ms = ms_since(start);
        ours_total += ms;
        state.SetIterationTime(ms / 1000.0);
        rows = done.added;
        // The ratio means something only if both sides stored the same rows, so all 10,000 must
        // arrive in each.
        if (!ok || rows != bare_rows || rows != kRows)
            state.SkipWithError("the import and the bare work differ");
    }
    sqlite3_close(db);
    state.counters["rows"] = rows;
    state.counters["preview_ms"] = preview_total / double(state.iterations());
    state.counters["bare_ms"] = bare_total / double(state.iterations());
    state.counters["ratio"] = ours_total / bare_total;
}

}  // namespace

BENCHMARK(BM_TenThousandRowBill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
