/*
 * Builds each window's conventions from the process-wide options, read at the moment of the call,
 * so a window styled after a language or option change gets the new look. The help document, the
 * F1 action and the centring target all come from those same globals and from MainForm.
 */
#include "windowstyle.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include "Uglobale.h"
#include "helpers.h"

WindowLook currentLook() {
    WindowLook look;
    look.scaleToScreen = scale_ecran;
    look.wideScreen = ecran169;
    look.showHints = affiche_aide;
    look.english = anglais == 1;
    look.helpDocument = helpDocumentPath();
    return look;
}

QString helpDocumentPath() {
    return QDir(program_path).filePath(anglais == 1 ? QStringLiteral("Vintrelo version 7-us.pdf")
                                                    : QStringLiteral("Vintrelo version 7-fr.pdf"));
}

void openHelp() {
    const QString path = helpDocumentPath();
    if (!QFile::exists(path) || !openDocument(path))
        err(QStringLiteral("Fichier non trouvé"), 40);
}

void styleWindow(QWidget* window, QSize designedSize, std::function<void()> onOk,
                 std::function<void()> onCancel, bool onScreen) {
    WindowConventions c;
    c.look = currentLook();
    c.designedSize = designedSize;
    // A null centreOn stands for the screen; MainForm is itself null until the main window exists,
    // so a window styled before then is centred on the screen as well.
    c.centreOn = onScreen ? nullptr : MainForm;
    c.onOk = std::move(onOk);
    c.onCancel = std::move(onCancel);
    c.onHelp = openHelp;
    applyWindowConventions(window, c);
}
