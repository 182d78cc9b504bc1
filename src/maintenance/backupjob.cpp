/*
 * Writes a backup set in either of its two forms, each through a ".part" file that is renamed onto
 * the final name only once it is complete. A compressed set first takes a copy of the database
 * file, made in snapshotDatabase while the database is closed. It then zips that copy with
 * identification bytes made in memory, lists the archive back and checks its members, and syncs
 * and renames the archive. A plain set has the engine's backup service write into the part, which
 * is checked to be non-empty, synced and renamed. The identification file is updated last.
 * makeBackupSet clears leftovers and then picks the form.
 */
#include "backupjob.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "backupset.h"
#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/fileops.h"
#include "platform/inifile.h"
#include "platform/ziparchive.h"
#include "restorejob.h"

namespace {

// Appended to the final name; removeLeftovers matches it with a trailing '*' so the archive
// library's own temporary files are caught as well.
const QString partSuffix = QStringLiteral(".part");

BackupResult failure(const QString& error) {
    BackupResult r;
    r.error = error;
    return r;
}

// A copy of the closed database file beside it. The database is closed only for the copy and is
// open again afterwards when it was open before.
bool snapshotDatabase(const QString& copy, QString& error, BackupResult& timing) {
    // Remembered so that the database is reopened only when it was open before the copy.
    const bool wasOpen = Datamodule1 && Datamodule1->connected();
    const QString live = working_database_file();
    // Started before the close, so closedMs spans the close, the copy and the reopen.
    QElapsedTimer closed;
    closed.start();
    try {
        if (wasOpen)
            ferme_database();
    } catch (const fb::Error& e) {
        error = databaseErrorText(e);
        return false;
    }
    QElapsedTimer copying;
    copying.start();
    // The database is reopened below whether or not the copy succeeded.
    const bool copied = fileops::copyFile(live, copy, &error);
    timing.copyMs = double(copying.nsecsElapsed()) / 1e6;
    try {
        if (wasOpen)
            ouvre_database();
    } catch (const fb::Error& e) {
        // When the copy failed, its error stays the one reported and the reopen error is dropped;
        // false is returned either way.
        if (copied)
            error = databaseErrorText(e);
        return false;
    }
    timing.closedMs = double(closed.nsecsElapsed()) / 1e6;
    return copied;
}

// The archive holds exactly the two members, of the sizes put in.
bool archiveIsComplete(const QString& archive, qint64 databaseSize, qint64 idSize, QString& error) {
    QList<ziparchive::Member> members;
    if (!ziparchive::listMembers(archive, members, error))
        return false;
    // The order is the one the writer used below: the database member first, then the
    // identification file. The sizes are those measured before compression.
    const bool ok =
        members.size() == 2 && members[0].name == QLatin1String(backupset::databaseMember) &&
        members[0].size == databaseSize && members[1].name == QLatin1String(backupset::idName) &&
        members[1].size == idSize;
    if (!ok)
        error = byLanguage(QStringLiteral("l'archive %1 ne contient pas la sauvegarde écrite"),
                           QStringLiteral("the archive %1 does not hold the set that was written"))
                    .arg(archive);
    return ok;
}

BackupResult compressedSet(const QString& folder, const QString& baseName,
                           const JobProgress& progress) {
    TemporaryFile snapshot{besideTheDatabase(QStringLiteral("copy"))};
    QString error;
    BackupResult timing;
    if (!snapshotDatabase(snapshot.path, error, timing)) {
        // Nothing was copied, so the path is cleared and the snapshot holds no file name to deal
        // with.
        if (!QFileInfo::exists(snapshot.path))
            snapshot.path.clear();
        return failure(error);
    }
    // Measured before zipping, to compare with the size the archive lists afterwards.
    const qint64 databaseSize = QFileInfo(snapshot.path).size();

    IniFile id;
    const QDateTime now = QDateTime::currentDateTime();
    backupset::writeIdentity(id, baseName, now);
    const QByteArray idBytes = id.toBytes();

    const QString target = archivePath(folder, baseName);
    // The archive goes to "<target>.part", so an existing set under the final name stays whole
    // until the rename.
    TemporaryFile part{target + partSuffix};
    {
        ziparchive::Writer writer(part.path);
        if (progress.fraction)
            writer.setProgress(progress.fraction);
        writer.addFile(QString::fromLatin1(backupset::databaseMember), snapshot.path);
        writer.addData(QString::fromLatin1(backupset::idName), idBytes);
        if (!writer.close())
            return failure(writer.errorText());
    }
    if (!archiveIsComplete(part.path, databaseSize, idBytes.size(), error))
        return failure(error);
    // Synced before the rename, so the earlier set is replaced only by data already written to
    // disk.
    if (!fileops::syncToDisk(part.path) || !fileops::renameOver(part.path, target, &error))
        return failure(error);
    // Cleared because the file now lives under the final name and is no longer a temporary.
    part.path.clear();
    BackupResult r = timing;
    r.ok = true;
    r.idsave = backupset::idsaveText(now);
    return r;
}

BackupResult plainSet(const QString& folder, const QString& baseName, const JobProgress& progress) {
    const QString stream = QDir(folder).filePath(QString::fromLatin1(backupset::databaseMember));
    TemporaryFile part{stream + partSuffix};
    // A part left by an earlier run is removed before the engine writes into that name.
    QFile::remove(part.path);
    try {
        fb::backupDatabase({database_user, database_password}, working_database_file(), part.path,
                           progress.serviceLine);
    } catch (const fb::Error& e) {
        return failure(e.text());
    }
    QString error;
    // A missing file also has size 0 in QFileInfo, so "nothing written" covers both cases.
    if (QFileInfo(part.path).size() <= 0)
        return failure(byLanguage(QStringLiteral("le service de sauvegarde n'a rien écrit"),
                                  QStringLiteral("the backup service wrote nothing")));
    if (!fileops::syncToDisk(part.path) || !fileops::renameOver(part.path, stream, &error))
        return failure(error);
    part.path.clear();

    // Last, so that a set whose stream could not be written keeps the identification of the
    // stream it still holds.
    const QString idPath = QDir(folder).filePath(QString::fromLatin1(backupset::idName));
    IniFile id;
    // An existing identification file is loaded first, so that keys writeIdentity does not set are
    // kept.
    if (QFileInfo::exists(idPath))
        id.load(idPath);
    const QDateTime now = QDateTime::currentDateTime();
    backupset::writeIdentity(id, baseName, now);
    if (!id.save(idPath, &error))
        return failure(error);
    BackupResult r;
    r.ok = true;
    r.idsave = backupset::idsaveText(now);
    return r;
}

} // namespace

QString archivePath(const QString& folder, const QString& baseName) {
    return QDir(folder).filePath(baseName + QStringLiteral(".zip"));
}

void removeLeftovers(const QString& folder, const QString& baseName) {
    // The parts written by a run that was killed, and the temporary files the archive library
    // writes beside them.
    QDir dir(folder);
    const QStringList names = dir.entryList(
        {baseName + QStringLiteral(".zip") + partSuffix + QLatin1Char('*'),
         QString::fromLatin1(backupset::databaseMember) + partSuffix + QLatin1Char('*')},
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        QFile::remove(dir.filePath(name));
}

BackupResult makeBackupSet(const QString& folder, bool compressed, const QString& baseName,
                           const JobProgress& progress) {
    // Both kinds of leftovers are cleared before either form of set is written.
    removeLeftovers(folder, baseName);
    removeWorkLeftovers();
    return compressed ? compressedSet(folder, baseName, progress)
                      : plainSet(folder, baseName, progress);
}
