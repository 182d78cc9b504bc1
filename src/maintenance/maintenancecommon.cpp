/*
 * Checks a backup's target folder, reads and records the last backup in the settings key, and
 * paints progress texts and bar values while the calling work holds the event loop. The folder
 * checks run in a fixed order through backupFolderProblem, and checkBackupFolder swaps the
 * same-folder result for the caller's message number before showBackupFolderProblem shows it. The
 * progress helpers repaint and then handle pending events other than user input, so
 * showBackupSteps can show the database step, then the service lines and fractions handed to
 * `run`, then the configuration step with the bar at 1 and 2.
 */
#include "maintenancecommon.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "backupjob.h"
#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "database/database.h"
#include "platform/registry.h"

namespace {

const QString softwareKey = QStringLiteral("Software\\Vintrelo\\Software");

// An empty string comes back when the key cannot be opened for reading, and the callers treat it
// like a missing value.
QString readSoftware(const QString& name) {
    registry::Key key;
    return key.open(softwareKey, false) ? key.readString(name) : QString();
}

void paintNow() {
    // User input events are not handled here, so clicks and keys given during the work are not
    // acted on while it runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString inProgress() {
    return byLanguage("Sauvegarde en cours...", "Backup in progress...");
}

} // namespace

// `done` is clamped to [0, 1] before rounding, so 0.424 gives " 42 %" and 1.3 gives " 100 %".
QString percentage(double done) {
    return QStringLiteral(" %1 %").arg(qRound(std::clamp(done, 0.0, 1.0) * 100));
}

bool sameFolder(const QString& a, const QString& b) {
    // Spaces and the trailing separator are removed before the path is made absolute and cleaned,
    // so "C:/Caves/" and " C:/caves " pass the case-insensitive text check.
    const QString cleanA =
        QDir::cleanPath(QDir(withoutTrailingSeparator(a.trimmed())).absolutePath());
    const QString cleanB =
        QDir::cleanPath(QDir(withoutTrailingSeparator(b.trimmed())).absolutePath());
    if (cleanA.compare(cleanB, Qt::CaseInsensitive) == 0)
        return true;
    // canonicalFilePath is empty for a folder that does not exist, so two missing folders can only
    // match through the text check above.
    const QString canonicalA = QFileInfo(cleanA).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(cleanB).canonicalFilePath();
}

bool isDatabaseFolder(const QString& folder) {
    return sameFolder(folder, working_database_folder()) || sameFolder(folder, database_path);
}

int backupFolderProblem(const QString& folder, bool mustExist) {
    // The order sets which number wins: an empty folder gives 54 before the database check, and 69
    // is checked only when `mustExist`.
    const QString f = withoutTrailingSeparator(folder.trimmed());
    if (f.isEmpty())
        return 54;
    if (isDatabaseFolder(f))
        return 55;
    if (mustExist && !QFileInfo(f).isDir())
        return 69;
    return 0;
}

void showBackupFolderProblem(int messageNumber) {
    switch (messageNumber) {
    case 54:
        err(QStringLiteral("Vous n'avez pas indiqué de répertoire"), 54);
        break;
    case 55:
        err(QStringLiteral("La sauvegarde ne peut pas être copiée au même endroit que les bases"),
            55);
        break;
    case 56:
        err(QStringLiteral("La restauration ne peut pas être située au même endroit que les bases"),
            56);
        break;
    case 69:
        err(QStringLiteral("Le répertoire de destination n'existe pas"), 69);
        break;
    default:
        break;
    }
}

bool checkBackupFolder(const QString& folder, int sameFolderMessage, bool mustExist) {
    const int problem = backupFolderProblem(folder, mustExist);
    if (problem == 0)
        return true;
    // Only 55 is replaced, by `sameFolderMessage` (56 for a restore); any other number is shown as
    // it is.
    showBackupFolderProblem(problem == 55 ? sameFolderMessage : problem);
    return false;
}

QString lastSaveShown() {
    const QString value = readSoftware(QStringLiteral("Lastsave"));
    // A stored "None" or "Aucune" is shown in the current language, English when `anglais` is 1.
    if (value.isEmpty() || value == QLatin1String("None") || value == QLatin1String("Aucune"))
        return anglais == 1 ? QStringLiteral("None") : QStringLiteral("Aucune");
    return value;
}

QString lastSaveFolder() {
    const QString value = readSoftware(QStringLiteral("Lastsavepath"));
    // An empty value or "None" falls back to path_cur; any other text is returned without checking
    // that the folder exists.
    if (value.isEmpty() || value == QLatin1String("None"))
        return path_cur;
    return value;
}

void rememberLastSave(const QString& idsave, const QString& folder) {
    registry::WriteBatch once;
    registry::Key key;
    // When the key cannot be opened for writing, neither value is recorded.
    if (!key.open(softwareKey, true))
        return;
    key.writeString(QStringLiteral("Lastsave"), idsave);
    key.writeString(QStringLiteral("Lastsavepath"), folder);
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

QLabel* addStepLabel(QWidget* window, QBoxLayout* layout) {
    auto* label = new QLabel(window);
    label->setObjectName(QStringLiteral("Label1"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMinimumHeight(window->fontMetrics().lineSpacing() * 3);
    layout->addWidget(label, 1);
    return label;
}

QProgressBar* addStepBar(QWidget* window, QBoxLayout* layout) {
    auto* bar = new QProgressBar(window);
    bar->setObjectName(QStringLiteral("avance"));
    // Range 0 to 2 gives one value per step, the data then the configuration, as showBackupSteps
    // sets them.
    bar->setRange(0, 2);
    bar->setFormat(QStringLiteral("%p%"));
    layout->addWidget(bar);
    layout->addStretch(1);
    return bar;
}

bool showBackupSteps(QLabel* steps, QProgressBar* bar,
                     const std::function<bool(const JobProgress& progress)>& run) {
    const QString database =
        inProgress() + QLatin1Char('\n') + byLanguage("Base de données", "Database");
    showProgress(steps, database);
    JobProgress progress;
    progress.serviceLine = [steps](const QString& line) {
        showProgress(steps, inProgress() + QLatin1Char('\n') + line.trimmed());
    };
    progress.fraction = [steps, database](double done) {
        showProgress(steps, database + percentage(done));
    };
    // On failure the label keeps the last progress shown, the bar is not moved, and the
    // configuration step is not shown.
    if (!run(progress))
        return false;
    showProgress(bar, 1);
    showProgress(steps, inProgress() + QLatin1Char('\n') +
                            byLanguage("Informations de configuration", "Configuration data"));
    showProgress(bar, 2);
    return true;
}
