/*
 * Keeps a rotation of automatic backup sets. run checks path_saveauto and removes what a killed
 * run left. It writes a new set under the temporary name with makeBackupSet: archives go straight
 * into the folder, plain sets into the subfolder named by temporaryName(false). rotate then
 * renames the set to the number rotationTarget picks. When writing or rotating fails, the
 * temporaries are removed again, and because the rename is the last step the kept sets are as
 * before. exists and age look at the kept sets under the names keptName gives.
 */
#include "autobackup.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <optional>

#include "backupset.h"
#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "database/database.h"
#include "maintenancecommon.h"
#include "platform/fileops.h"

namespace autobackup {

namespace {

const QString base = QString::fromLatin1(backupset::automaticBase);

// The age of kept set i; none when it cannot be dated.
std::optional<QDateTime> age(const QString& folder, int number, bool archives) {
    // An archive is dated by its own file; a plain set is dated by the identification file inside
    // its folder.
    const QString path = QDir(folder).filePath(keptName(number, archives));
    const QFileInfo info(archives ? path
                                  : QDir(path).filePath(QString::fromLatin1(backupset::idName)));
    if (!info.exists() || !info.lastModified().isValid())
        return std::nullopt;
    return info.lastModified();
}

bool exists(const QString& folder, int number, bool archives) {
    // A link counts as a set, even one that points nowhere: it is replaced, never followed.
    const QFileInfo info(QDir(folder).filePath(keptName(number, archives)));
    // exists() is false for a link that points nowhere, so isSymLink is checked as well.
    return info.exists() || info.isSymLink();
}

} // namespace

int keptSets() {
    // An option of 0 gives 1 kept set, and 150 gives 99.
    return std::clamp(select_saveautonb, 1, 99);
}

QString temporaryName(bool archives) {
    return archives ? base + QStringLiteral(".zip") : base;
}

QString keptName(int number, bool archives) {
    // keptName(3, true) gives "auto_bck3.zip", and keptName(3, false) gives "auto_bck3".
    return base + QString::number(number) + (archives ? QStringLiteral(".zip") : QString());
}

int rotationTarget(const QString& folder, int n, bool archives) {
    // Free numbers below n come first. With n = 3 and only set 2 present, the result is 1.
    for (int i = 1; i < n; ++i) {
        if (!exists(folder, i, archives))
            return i;
    }
    if (!exists(folder, n, archives))
        return n;
    // All n sets exist, so the oldest dated one is chosen. The strict < keeps the lowest number
    // among equal dates, and oldest == 0 means no set could be dated, which gives n.
    int oldest = 0;
    QDateTime oldestAge;
    for (int i = 1; i <= n; ++i) {
        const auto a = age(folder, i, archives);
        if (a && (oldest == 0 || *a < oldestAge)) {
            oldest = i;
            oldestAge = *a;
        }
    }
    return oldest == 0 ? n : oldest;
}

bool rotate(const QString& folder, int n, bool archives, QString* error) {
    const QDir dir(folder);
    const QString fresh = dir.filePath(temporaryName(archives));
    const QString target = dir.filePath(keptName(rotationTarget(folder, n, archives), archives));
    const QFileInfo existing(target);
    // An archive, or a target that is not there yet, needs only the single renameOver.
    if (archives || (!existing.exists() && !existing.isSymLink()))
        return fileops::renameOver(fresh, target, error);
    // A folder cannot replace another in one step: the old one is set aside first, and removed
    // only once the new one is in its place.
    const QString aside =
        target + QStringLiteral(".old-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!fileops::renameOver(target, aside, error))
        return false;
    // When the new set cannot take its place, the old one is moved back from beside it; the result
    // of that move is not checked.
    if (!fileops::renameOver(fresh, target, error)) {
        fileops::renameOver(aside, target);
        return false;
    }
    // The old set is removed only now, once the new one holds its name.
    DelDir(aside);
    return true;
}

void removeLeftovers(const QString& folder) {
    const QDir dir(folder);
    // Both kinds are removed whatever the current option says, because a killed run may have been
    // of the other kind.
    DelDir(dir.filePath(temporaryName(true)));
    DelDir(dir.filePath(temporaryName(false)));
    ::removeLeftovers(folder, base);
    // Folders set aside by a rotation that was killed.
    for (const QString& name : dir.entryList({base + QStringLiteral("*.old-*")},
                                             QDir::AllEntries | QDir::System | QDir::Hidden))
        DelDir(dir.filePath(name));
}

Outcome run(const JobProgress& progress) {
    Outcome outcome;
    const QString folder = withoutTrailingSeparator(path_saveauto.trimmed());
    outcome.messageNumber =
        path_saveauto == QLatin1String("None") ? 54 : backupFolderProblem(folder);
    if (outcome.messageNumber != 0)
        return outcome;
    const bool archives = zip_backup;
    const int n = keptSets();
    // Cleared before writing, so parts of a killed run do not end up in the new set.
    removeLeftovers(folder);
    // A leftover identification file of the design's own way of writing archives.
    efface(QDir(working_database_folder()).filePath(QString::fromLatin1(backupset::idName)));

    // A plain set has two files, so it needs its own temporary folder. An archive is a single file
    // written straight into the folder.
    const QString setFolder = archives ? folder : QDir(folder).filePath(temporaryName(false));
    if (!archives && !QDir().mkpath(setFolder)) {
        outcome.error = byLanguage(QStringLiteral("%1 ne peut pas être créé"),
                                   QStringLiteral("%1 cannot be created"))
                            .arg(setFolder);
        return outcome;
    }
    const BackupResult made = makeBackupSet(setFolder, archives, base, progress);
    if (!made.ok) {
        // The kept sets were not touched yet; only the partial temporary set is cleared.
        removeLeftovers(folder);
        outcome.error = made.error;
        return outcome;
    }
    if (!rotate(folder, n, archives, &outcome.error)) {
        removeLeftovers(folder);
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

} // namespace autobackup
