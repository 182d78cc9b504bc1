#include "maintenancecommon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "platform/registry.h"

namespace {

const QString softwareKey = QStringLiteral("Software\\Vintrelo\\Software");

QString readSoftware(const QString& name) {
    registry::Key key;
    return key.open(softwareKey, false) ? key.readString(name) : QString();
}

void paintNow() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

QString withoutTrailingSeparator(const QString& folder) {
    QString f = folder.trimmed();
    while (f.size() > 1 && (f.endsWith(u'/') || f.endsWith(u'\\')))
        f.chop(1);
    return f;
}

bool sameFolder(const QString& a, const QString& b) {
    const QString cleanA = QDir::cleanPath(QDir(withoutTrailingSeparator(a)).absolutePath());
    const QString cleanB = QDir::cleanPath(QDir(withoutTrailingSeparator(b)).absolutePath());
    if (cleanA.compare(cleanB, Qt::CaseInsensitive) == 0)
        return true;
    const QString canonicalA = QFileInfo(cleanA).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(cleanB).canonicalFilePath();
}

bool checkBackupFolder(const QString& folder, int sameFolderMessage, bool mustExist) {
    const QString f = withoutTrailingSeparator(folder);
    if (f.isEmpty()) {
        err(QStringLiteral("Vous n'avez pas indiqué de répertoire"), 54);
        return false;
    }
    if (sameFolder(f, database_path)) {
        err(sameFolderMessage == 56
                ? QStringLiteral(
                      "La restauration ne peut pas être située au même endroit que les bases")
                : QStringLiteral(
                      "La sauvegarde ne peut pas être copiée au même endroit que les bases"),
            sameFolderMessage);
        return false;
    }
    if (mustExist && !QFileInfo(f).isDir()) {
        err(QStringLiteral("Le répertoire de destination n'existe pas"), 69);
        return false;
    }
    return true;
}

QString lastSaveShown() {
    const QString value = readSoftware(QStringLiteral("Lastsave"));
    if (value.isEmpty() || value == QLatin1String("None") || value == QLatin1String("Aucune"))
        return anglais == 1 ? QStringLiteral("None") : QStringLiteral("Aucune");
    return value;
}

QString lastSaveFolder() {
    const QString value = readSoftware(QStringLiteral("Lastsavepath"));
    if (value.isEmpty() || value == QLatin1String("None"))
        return path_cur;
    return value;
}

void showProgress(QLabel* label, const QString& text) {
    label->setText(text);
    label->repaint();
    paintNow();
}

void showProgress(QProgressBar* bar, int value) {
    bar->setValue(value);
    bar->repaint();
    paintNow();
}
