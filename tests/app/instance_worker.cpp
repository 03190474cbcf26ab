// The single-instance test's other copy of the program. Starts on RUN_DIR and prints how that
// went: "first", "handed-over", "not-answering" or "unguarded". A first copy runs on, prints
// "front" each time a later start asks it to come to the front, and ends when its standard
// input closes.
//   instance_worker RUN_DIR
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>

#include "app/single_instance.h"

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    using Start = tw::SingleInstance::Start;
    if (argc != 2) {
        std::fprintf(stderr, "usage: instance_worker RUN_DIR\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    tw::SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    switch (instance.start()) {
        case Start::First:
            break;
        case Start::HandedOver:
            say("handed-over");
            return 0;
        case Start::NotAnswering:
            say("not-answering");
            return 0;
        case Start::Unguarded:
            say("unguarded");
            return 0;
    }
    QObject::connect(&instance, &tw::SingleInstance::front_requested, [] { say("front"); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0) app.quit();
    });
    say("first");
    return app.exec();
}
