// The crash test's child: runs every operation once, in an order drawn from the seed, on the
// data file of a run directory, and kills itself at the given write, sync, truncation or
// journal deletion (0: never). Prints the number of those calls when it gets to the end.
//   crash_worker RUN_DIR SEED KILL_AT
#include <QCoreApplication>
#include <cstdio>

#include "books/app_state.h"
#include "fault_vfs.h"
#include "operations.h"
#include "store/messenger.h"
#include "store/settings.h"
#include "temp_home.h"

int main(int argc, char** argv) {
    using namespace tw;
    if (argc != 4) {
        std::fprintf(stderr, "usage: crash_worker RUN_DIR SEED KILL_AT\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    test::install_fault_vfs(false);
    set_run_dir(QString::fromLocal8Bit(argv[1]));
    test::RecordingMessenger messages;  // answers every question with yes
    // Armed before the data file opens: the start-up sequence and the rollback of what the
    // killed predecessor left are kill points too.
    test::arm_faults(test::FaultMode::Kill, std::strtoll(argv[3], nullptr, 10));
    RecordStore store;
    if (!crash::open_book(store)) {
        std::fprintf(stderr, "the data file does not open\n");
        return 3;
    }

    if (const int failed =
            crash::run_every_operation(std::uint32_t(std::strtoul(argv[2], nullptr, 10)), messages))
        return failed;
    std::printf("%lld\n", static_cast<long long>(test::fault_calls()));
    return 0;
}
