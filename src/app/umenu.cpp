#include "umenu.h"

#include "Uglobale.h"

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    FormCreate();
}

void TMainForm::FormCreate() {
    setWindowTitle(QStringLiteral("Vintrelo ") + version_num + QLatin1Char('.') + release_num);
}
