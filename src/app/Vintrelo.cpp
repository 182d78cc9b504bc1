#include <QApplication>

#include "Uglobale.h"
#include "umenu.h"

int main(int argc, char* argv[]) {
    debut_prog = true;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vintrelo"));
    Getinfo();
    TMainForm mainForm;
    MainForm = &mainForm;
    mainForm.showMaximized();
    return app.exec();
}
