// Start-up and login on data the benchmark makes itself. Each iteration drops the shared
// handles first, so every start pays for keying the data file as a new process would.
#include <benchmark/benchmark.h>

#include <memory>

#include "books/login.h"
#include "books/secret_answer.h"
#include "store/record_store.h"
#include "store/startup.h"
#include "temp_home.h"

using namespace tw;

namespace {

// A run directory whose data file holds `books` books (and the tables of a second start).
std::unique_ptr<test::TempHome> home_with_books(int books) {
    auto home = std::make_unique<test::TempHome>();
    RecordStore store;
    run_startup(store);
    Transaction tx(store);
    for (int i = 0; i < books; ++i)
        (void)store.execute("insert into cc_quorvindel (name,pass) values (?,?)",
                            {QStringLiteral("帐本%1").arg(i), QStringLiteral("%1").arg(i, 32, 10)});
    (void)tx.commit();
    run_startup(store);
    RecordStore::release_all();
    return home;
}

void BM_StartupInEmptyRunDirectory(benchmark::State& state) {
    test::RecordingMessenger messages;
    for (auto _ : state) {
        state.PauseTiming();
        auto home = std::make_unique<test::TempHome>();
        state.ResumeTiming();
        RecordStore store;
        benchmark::DoNotOptimize(run_startup(store).store_open);
        state.PauseTiming();
        home.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupInEmptyRunDirectory)->Unit(benchmark::kMillisecond);

void BM_StartupWithHundredBooks(benchmark::State& state) {
    test::RecordingMessenger messages;
    auto home = home_with_books(100);
    for (auto _ : state) {
        RecordStore::release_all();
        RecordStore store;
        StartupResult r = run_startup(store);
        if (r.books.size() != 100) state.SkipWithError("books missing");
    }
}
BENCHMARK(BM_StartupWithHundredBooks)->Unit(benchmark::kMillisecond);

// Key derivation alone: the first connect to the data file of a process.
void BM_KeyedConnect(benchmark::State& state) {
    auto home = home_with_books(100);
    for (auto _ : state) {
        RecordStore::release_all();
        RecordStore store;
        if (!store.connect()) state.SkipWithError("connect failed");
    }
}
BENCHMARK(BM_KeyedConnect)->Unit(benchmark::kMillisecond);

// Adds the hundredth book, "家庭" with password "pw".
void add_family_book(Login& login, benchmark::State& state) {
    login.controls.add_name = QStringLiteral("家庭");
    login.controls.add_password = login.controls.add_confirmation = QStringLiteral("pw");
    if (!login.add_book()) state.SkipWithError("adding the book failed");
}

// Chooses it and types its password.
void type_family_password(Login& login) {
    login.choose_book(QStringLiteral("家庭"));
    login.controls.login_password = QStringLiteral("pw");
    login.password_typed();
}

void BM_LoginOneOfHundredBooks(benchmark::State& state) {
    test::RecordingMessenger messages;
    auto home = home_with_books(99);
    Login login;
    add_family_book(login, state);
    for (auto _ : state) {
        type_family_password(login);
        if (!login.log_in()) state.SkipWithError("login failed");
    }
}
BENCHMARK(BM_LoginOneOfHundredBooks)->Unit(benchmark::kMillisecond);

// The same login by a remembered token: no password hash, but each login writes a new token
// (its hash in the data file, the token in db.dat), so its wall time is mostly the two syncs.
void BM_LoginOneOfHundredBooksRemembered(benchmark::State& state) {
    test::RecordingMessenger messages;
    auto home = home_with_books(99);
    Login login;
    add_family_book(login, state);
    type_family_password(login);
    login.controls.remember = true;
    if (!login.log_in()) state.SkipWithError("login failed");
    for (auto _ : state) {
        login.choose_book(QStringLiteral("家庭"));
        if (!login.log_in()) state.SkipWithError("login failed");
    }
}
BENCHMARK(BM_LoginOneOfHundredBooksRemembered)->Unit(benchmark::kMillisecond);

// The bare Argon2id check, the baseline of the typed login above (same parameters).
void BM_SecurityAnswerCheck(benchmark::State& state) {
    QString hash;
    if (!hash_answer(QStringLiteral("Robert"), hash)) state.SkipWithError("no hash");
    for (auto _ : state) benchmark::DoNotOptimize(answer_matches(QStringLiteral("robert"), hash));
}
BENCHMARK(BM_SecurityAnswerCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
