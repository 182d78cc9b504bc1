/*
 * Runs the cellar book's import and export. The import asks for a file, checks that it opens and
 * passes its path to importfile. The export passes the cellar's column description and the
 * proposed name to the shared table export.
 */
#include "cellarexchange.h"

#include <QDir>
#include <QFile>

#include "base/helpers.h"
#include "base/vocabulary.h"
#include "cellarexport.h"
#include "cellarimport.h"
#include "platform/filechooser.h"

bool livreImporter(QWidget* parent) {
    const QString folder = QDir::currentPath();
    const QString path =
        fileChooser().openFile(parent,
                               byLanguage(QStringLiteral("Import d'un fichier dans la cave"),
                                          QStringLiteral("Import cellar book")),
                               filterList(byLanguage(QStringLiteral("Fichier Texte|*.txt|Tous|*"),
                                                     QStringLiteral("Text files|*.txt|All|*"))));
    QDir::setCurrent(folder);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err(byLanguage(QStringLiteral("Fichier non trouvé"), QStringLiteral("File not found")), 40);
        return false;
    }
    file.close();
    // True only when at least one line was accepted; an import whose lines were all refused
    // returns false.
    return importfile(path).accepted > 0;
}

void livreExporter(QWidget* parent, QString& lastName) {
    exportTable(parent, cellarExport(), lastName);
}
