// The server crash test's child: runs every operation once, in an order drawn from the seed, on
// a server database, and kills itself at the given statement (0: never), either before it goes
// out or once the server has answered it (so a commit may have been made). Prints the number
// of statements when it gets to the end.
//   server_crash_worker RUN_DIR SERVER_URL SEED KILL_AT before|after
#include <libpq-fe.h>

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

#include "books/app_state.h"
#include "operations.h"
#include "store/libpq_on_demand.h"
#include "store/messenger.h"
#include "store/settings.h"
#include "store/store_choice.h"
#include "temp_home.h"

namespace {

long long statements = 0;
long long kill_at = 0;
bool kill_after = false;

}  // namespace

// Every statement of the store goes through one of these on its way to libpq's own: a kill
// lands before it is sent or right after the server answered it.
template <typename Real, typename... Args>
PGresult* counted(const char* name, Args... args) {
    static const Real real = reinterpret_cast<Real>(tw_libpq_function(name));
    const bool here = ++statements == kill_at;
    if (here && !kill_after) raise(SIGKILL);
    PGresult* result = real(args...);
    if (here) raise(SIGKILL);
    return result;
}

extern "C" PGresult* PQexecParams(PGconn* conn, const char* command, int n, const Oid* types,
                                  const char* const* values, const int* lengths, const int* formats,
                                  int result_format) {
    return counted<decltype(&PQexecParams)>("PQexecParams", conn, command, n, types, values,
                                            lengths, formats, result_format);
}

extern "C" PGresult* PQexecPrepared(PGconn* conn, const char* name, int n,
                                    const char* const* values, const int* lengths,
                                    const int* formats, int result_format) {
    return counted<decltype(&PQexecPrepared)>("PQexecPrepared", conn, name, n, values, lengths,
                                              formats, result_format);
}

extern "C" PGresult* PQexec(PGconn* conn, const char* command) {
    return counted<decltype(&PQexec)>("PQexec", conn, command);
}

int main(int argc, char** argv) {
    using namespace tw;
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: server_crash_worker RUN_DIR SERVER_URL SEED KILL_AT "
                     "before|after\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    set_run_dir(QString::fromLocal8Bit(argv[1]));
    choose_server(QString::fromLocal8Bit(argv[2]));
    kill_at = std::strtoll(argv[4], nullptr, 10);
    kill_after = std::string_view(argv[5]) == "after";
    test::RecordingMessenger messages;  // answers every question with yes
    RecordStore store;
    if (!crash::open_book(store)) {
        std::fprintf(stderr, "the server does not open: %s\n",
                     qPrintable(messages.texts().join(u'/')));
        return 3;
    }
    if (const int failed =
            crash::run_every_operation(std::uint32_t(std::strtoul(argv[3], nullptr, 10)), messages))
        return failed;
    std::printf("%lld\n", statements);
    return 0;
}
