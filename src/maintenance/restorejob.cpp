#include "restorejob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/database.h"
#include "database/fbclient.h"
#include "database/schema.h"
#include "platform/fileops.h"

QString besideTheDatabase(const QString& what) {
    return QDir(working_database_folder())
        .filePath(QStringLiteral(".vintrelo-%1-%2.fdb")
                      .arg(what, QUuid::createUuid().toString(QUuid::Id128)));
}

TemporaryFile::~TemporaryFile() {
    if (!path.isEmpty())
        QFile::remove(path);
}

namespace {

RestoreResult failed(const QString& error) {
    return RestoreResult{false, error};
}

void closeQuietly() {
    try {
        ferme_database();
    } catch (const fb::Error&) {
        // Already failing; the connection is dropped.
    }
}

// After a failure, the live file as it was, open again when it was open; the first failure is
// the one reported.
void reopenQuietly(bool wasOpen) {
    if (!wasOpen)
        return;
    try {
        ouvre_database();
    } catch (const fb::Error&) {
    }
}

} // namespace

bool looksLikeDatabaseFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(20);
    if (head.size() < 20 || head[0] != 1)
        return false;
    // The header page: its page size, and an on-disk structure version marked as this engine's.
    const int pageSize = quint8(head[16]) | quint8(head[17]) << 8;
    const int ods = quint8(head[18]) | quint8(head[19]) << 8;
    const bool knownSize = pageSize == 1024 || pageSize == 2048 || pageSize == 4096 ||
                           pageSize == 8192 || pageSize == 16384 || pageSize == 32768;
    return knownSize && (ods & 0x8000) != 0;
}

QString checkCellarDatabase(const QString& path) {
    try {
        fb::ConnectionParams p;
        p.path = path;
        p.user = database_user;
        p.password = database_password;
        fb::Attachment attachment = fb::Attachment::attach(p);
        fb::Transaction tr(attachment);
        for (const TableDef& t : schemaTables()) {
            // Preparing a statement that names every column is enough to know they all exist.
            fb::Statement columns(tr, QStringLiteral("SELECT ") + t.columnNames().join(u',') +
                                          QStringLiteral(" FROM ") + t.name +
                                          QStringLiteral(" WHERE 1 = 0"));
            fb::Statement generator(tr, QStringLiteral("SELECT GEN_ID(") + t.generator +
                                            QStringLiteral(", 0) FROM RDB$DATABASE"));
            if (!generator.fetch())
                return byLanguage(QStringLiteral("le générateur %1 ne peut pas être lu"),
                                  QStringLiteral("the generator %1 cannot be read"))
                    .arg(t.generator);
        }
        tr.commit();
        attachment.detach();
    } catch (const fb::Error& e) {
        return e.text();
    }
    return {};
}

namespace {

// Files being removed in the background. Never destroyed: a removal may still run while the
// program ends.
struct Removals {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
};

Removals& removals() {
    static auto* r = new Removals;
    return *r;
}

// Freeing the blocks of a large file can take longer than the restore's own swap; the user does
// not wait for it.
void removeInTheBackground(const QString& path) {
    Removals& r = removals();
    {
        std::lock_guard lock(r.mutex);
        ++r.running;
    }
    std::thread([file = QFile::encodeName(path), &r] {
        ::unlink(file.constData());
        std::lock_guard lock(r.mutex);
        --r.running;
        r.done.notify_all();
    }).detach();
}

} // namespace

void waitForBackgroundRemovals() {
    Removals& r = removals();
    std::unique_lock lock(r.mutex);
    r.done.wait(lock, [&r] { return r.running == 0; });
}

void removeWorkLeftovers() {
    waitForBackgroundRemovals();
    // What a backup or a restore that was killed left beside the database. A file kept aside
    // before a restore is not among them: it may be the only copy of the user's cellar.
    QDir dir(working_database_folder());
    for (const QString& name :
         dir.entryList({QStringLiteral(".vintrelo-copy-*"), QStringLiteral(".vintrelo-restore-*"),
                        QStringLiteral(".vintrelo-extract-*")},
                       QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        DelDir(dir.filePath(name)); // a link itself, never what it points to
}

RestoreResult replaceDatabase(const QString& source, SetDatabase kind,
                              const JobProgress& progress) {
    if (!QFileInfo(source).isFile())
        return failed(
            byLanguage(QStringLiteral("%1 n'existe pas"), QStringLiteral("%1 does not exist"))
                .arg(source));
    TemporaryFile fresh{besideTheDatabase(QStringLiteral("restore"))};
    QString error;
    if (kind == SetDatabase::ExtractedMember && looksLikeDatabaseFile(source)) {
        if (!fileops::renameOver(source, fresh.path) &&
            !fileops::copyFile(source, fresh.path, &error))
            return failed(error);
    } else {
        try {
            fb::restoreDatabase({database_user, database_password}, source, fresh.path, false,
                                progress.serviceLine);
        } catch (const fb::Error& e) {
            return failed(e.text());
        }
    }
    error = checkCellarDatabase(fresh.path);
    if (!error.isEmpty())
        return failed(error);

    // The swap. The live file is kept aside until the new one has opened.
    const QString live = working_database_file();
    const bool wasOpen = Datamodule1 && Datamodule1->connected();
    try {
        if (wasOpen)
            ferme_database();
    } catch (const fb::Error& e) {
        reopenQuietly(wasOpen);
        return failed(databaseErrorText(e));
    }
    // The live file gets a second name first, so that its own name never goes missing: the new
    // file then replaces it in one step. Where the file system has no second names, the live file
    // is renamed aside instead, for the moment of the swap.
    const QString aside = besideTheDatabase(QStringLiteral("before-restore"));
    const bool hadLive = QFileInfo::exists(live);
    if (hadLive && !fileops::link(live, aside) && !fileops::renameOver(live, aside, &error)) {
        reopenQuietly(wasOpen);
        return failed(error);
    }
    if (!fileops::renameOver(fresh.path, live, &error)) {
        if (hadLive)
            fileops::renameOver(aside, live);
        reopenQuietly(wasOpen);
        return failed(error);
    }
    fresh.path.clear();
    try {
        ouvre_database();
        if (!wasOpen)
            ferme_database();
    } catch (const fb::Error& e) {
        error = databaseErrorText(e);
        closeQuietly();
        if (hadLive)
            fileops::renameOver(aside, live);
        else
            QFile::remove(live);
        reopenQuietly(wasOpen);
        return failed(error);
    }
    if (hadLive)
        removeInTheBackground(aside);
    return RestoreResult{true, {}};
}
