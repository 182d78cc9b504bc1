// The program itself, started by the benchmark: it prints "shown" once its main window is on
// the screen and ends there.
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "app/umenu.h"
#include "app/vintrelomain.h"

int main(int argc, char* argv[]) {
    return vintreloMain(argc, argv, [](TMainForm&) {
        std::printf("shown\n");
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QApplication::quit);
    });
}
