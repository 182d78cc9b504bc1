/*
 * The restore window's OK action reads a backup set's identity, either from a chosen .id file or
 * from the id member extracted out of a chosen .zip archive, asks for confirmation, then hands the
 * data step to restoreData. restoreData either migrates a set of an earlier generation, extracting
 * its tables first when compressed, or replaces the database from an extracted archive member or
 * from the backup folder. The set's options are applied only after the data step succeeded. Every
 * failure is reported through restoreFailed or archiveError, whose message says the database was
 * left as it was, and the window's controls are then put back.
 */
#include "Urestore.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "backupset.h"
#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "database/database.h"
#include "maintenancecommon.h"
#include "migration.h"
#include "pathfield.h"
#include "platform/filechooser.h"
#include "platform/inifile.h"
#include "platform/waitcursor.h"
#include "platform/ziparchive.h"
#include "restorejob.h"

TForm_restore* Form_restore = nullptr;

namespace {

constexpr QSize designedSize(500, 330);

// Caps on what an archive may hold once extracted.
constexpr qint64 idCap = 64 * 1024;
// qint64(64) makes the arithmetic 64-bit: 64*1024*1024*1024 is 2^36, which would overflow a 32-bit
// int.
constexpr qint64 databaseCap = qint64(64) * 1024 * 1024 * 1024;
// Per-table cap for earlier-generation sets; 4*2^30 is 2^32, again past int range, hence the cast.
constexpr qint64 tableCap = qint64(4) * 1024 * 1024 * 1024;
// Cap for earlier-generation members whose names end in .dbf; 16 MiB fits in an int, so no cast is
// needed.
constexpr qint64 listCap = 16 * 1024 * 1024;

// Each row is keyed by a control's object name, followed by a French and English caption, then a
// French and English description; nullptr marks a text the control does not get.
const ControlText texts[] = {
    {"TForm_restore", "Restauration des bases", "Databases Restoration", nullptr, nullptr},
    {"LMDShapeButton1", "&OK", "&OK", "Retour au menu", "Return to main menu"},
    {"LMDShapeButton2", "A&nnuler", "&Cancel", "Annuler", "Cancel"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
    {"avance", nullptr, nullptr, "Etat d'avancement de la sauvegarde", "Backup status"},
    {"Last_save_label", "Dernière sauvegarde :", "Last backup :", "Date de la dernière sauvegarde",
     "Last backup date"},
    {"Last_save", nullptr, nullptr, "Date de la dernière sauvegarde", "Last backup date"},
    {"repertoire", nullptr, nullptr, "Répertoire qui contient la sauvegarde", "Backup Directory"},
};

// The bilingual prefix is followed by the specific error and shown through err with code 0.
void restoreFailed(const QString& error) {
    err(byLanguage(QStringLiteral("La restauration a échoué ; la base de données est restée "
                                  "telle qu'elle était.\n\n"),
                   QStringLiteral("The restoration failed; the database was left as it "
                                  "was.\n\n")) +
            error,
        0);
}

// A CannotWrite error gets wording about extracting beside the database; every other error is
// worded as an unreadable archive.
void archiveError(const ziparchive::Extraction& e) {
    const QString what =
        e.error() == ziparchive::ExtractError::CannotWrite
            ? byLanguage(QStringLiteral("L'archive de sauvegarde ne peut pas être extraite à côté "
                                        "de la base de données : "),
                         QStringLiteral("The backup archive cannot be extracted beside the "
                                        "database: "))
            : byLanguage(QStringLiteral("L'archive de sauvegarde ne peut pas être lue : "),
                         QStringLiteral("The backup archive cannot be read: "));
    restoreFailed(what + e.errorText());
}

} // namespace

// OpenFile mode makes the path field pick a backup file rather than a folder; the two lambdas
// route the window's accept and cancel keys to OK and Cancel.
TForm_restore::TForm_restore(QWidget* parent) : BackupSetWindow(parent) {
    setObjectName(QStringLiteral("TForm_restore"));
    Form_restore = this;
    buildControls(PathField::Mode::OpenFile);
    FormCreate();
    styleWindow(
        this, designedSize, [this] { LMDShapeButton1Click(); }, [this] { LMDShapeButton2Click(); },
        true);
}

// The global is cleared only while it still points at this window, so a newer window's pointer
// survives.
TForm_restore::~TForm_restore() {
    if (Form_restore == this)
        Form_restore = nullptr;
}

// The filter puts the kind matching the zip_backup option first; each "label|pattern" pair is
// split by filterList.
void TForm_restore::FormCreate() {
    applyControlTexts(this, texts, MissingControls::Forbidden);
    Label1->setText(
        byLanguage("Sélectionnez le fichier de sauvegarde (*.id ou *.zip) puis pressez OK",
                   "Select the backup file (*.id or *.zip) and press OK"));
    Last_save->setText(lastSaveShown());
    repertoire->initialFolder = lastSaveFolder();
    repertoire->browseTitle = byLanguage("Fichier de sauvegarde", "Backup file");
    const QString filter =
        zip_backup ? byLanguage("Sauvegarde compressée|*.zip|Sauvegarde non compressée|*.id",
                                "Zip backup|*.zip|Normal backup|*.id")
                   : byLanguage("Sauvegarde non compressée|*.id|Sauvegarde compressée|*.zip",
                                "Normal backup|*.id|Zip backup|*.zip");
    repertoire->filters = filterList(filter);
    avance->setValue(0);
}

void TForm_restore::LMDShapeButton1Click() {
    const QString chosen = repertoire->text().trimmed();
    // The folder is the chosen file's directory without a trailing separator, and is empty when
    // nothing is typed, which checkBackupFolder then rejects.
    const QString folder =
        chosen.isEmpty() ? QString()
                         : withoutTrailingSeparator(QFileInfo(chosen).absolutePath().trimmed());
    if (!checkBackupFolder(folder, 56, false))
        return;
    // Archive mode depends only on the suffix, compared case-insensitively, so "set.ZIP" counts as
    // an archive.
    const bool archiveChosen =
        QFileInfo(chosen).suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0;
    removeWorkLeftovers();

    IniFile id;
    backupset::Identity identity;
    bool compressed = false;
    QString archive;
    if (!archiveChosen) {
        id.load(chosen);
        identity = backupset::readIdentity(id);
        compressed = identity.compress == QLatin1String("Yes");
        // Both the English and the French sentinel mean that no backup is recorded in this
        // identity.
        if (identity.idsave == QLatin1String("None") ||
            identity.idsave == QLatin1String("Aucune")) {
            err(QStringLiteral("Le répertoire indiqué ne contient aucune sauvegarde pour Vintrelo"),
                57);
            return;
        }
        if (confirm(byLanguage(QStringLiteral("La restauration du "),
                               QStringLiteral("The restoration of the ")) +
                    identity.idsave +
                    byLanguage(QStringLiteral(" va écrasez les bases actuelles ?"),
                               QStringLiteral(" will delete the databases on your disk ?"))) !=
            confirm_yes)
            return;
        // A compressed .id set names its archive, which must sit in the same folder as the .id
        // file; a missing name or file stops here.
        if (compressed) {
            const QString name = backupset::archiveNameOf(identity);
            archive = name.isEmpty() ? QString() : QDir(folder).filePath(name);
            if (archive.isEmpty() || !QFileInfo(archive).isFile()) {
                err(QStringLiteral("Le fichier de sauvegarde compressé n'existe pas"), 75);
                return;
            }
        }
    } else {
        // Only the id member is extracted, capped at idCap, into the working database folder;
        // anglais selects the language of the extraction messages.
        archive = chosen;
        compressed = true;
        const ziparchive::Extraction e =
            ziparchive::extract(archive, {{QString::fromLatin1(backupset::idName), idCap}},
                                working_database_folder(), {}, anglais != 0);
        // An empty archive and a readable archive lacking the id member both get the "not found"
        // message; this is tested before the generic failure branch so they never reach
        // archiveError.
        if (e.error() == ziparchive::ExtractError::Empty ||
            (e.ok() && !e.contains(QString::fromLatin1(backupset::idName)))) {
            err(QStringLiteral("Le fichier vintrelo.id est introuvable dans la sauvegarde"), 82);
            return;
        }
        if (!e.ok()) {
            archiveError(e);
            return;
        }
        id.load(e.path(QString::fromLatin1(backupset::idName)));
        identity = backupset::readIdentity(id);
    }

    const QString before = Label1->text();
    bool restored = false;
    {
        // Both buttons stay disabled for the whole scope, so the window cannot be cancelled or
        // rerun mid-restore; the wait cursor ends with the scope.
        WaitCursor busy;
        repertoire->hide();
        okButton->setEnabled(false);
        cancelButton->setEnabled(false);
        showStep(byLanguage("Restauration en cours...", "Restoration in progress..."));
        restored =
            restoreData(folder, archive, compressed, backupset::isEarlierGeneration(identity));
        okButton->setEnabled(true);
        cancelButton->setEnabled(true);
        // Options are applied only after restoreData succeeded, with the gauge moving to step 1
        // and then step 2.
        if (restored) {
            showProgress(avance, 1);
            showStep(byLanguage("Restauration en cours...\nInformations de configuration",
                                "Restoration in progress...\nConfiguration data"));
            backupset::applyOptions(id);
            showProgress(avance, 2);
        }
    }
    // restoreData has already shown its message, so this branch only restores the path field,
    // label and gauge.
    if (!restored) {
        repertoire->show();
        Label1->setText(before);
        avance->setValue(0);
        return;
    }
    accept();
}

bool TForm_restore::restoreData(const QString& folder, const QString& archive, bool compressed,
                                bool earlierGeneration) {
    // An uncompressed earlier-generation set is migrated straight from the backup folder. A
    // compressed set first has every expected file extracted, .dbf names capped at listCap and
    // others at tableCap, and the extraction folder becomes the source.
    if (earlierGeneration) {
        ziparchive::Extraction tables;
        QString source = folder;
        if (compressed) {
            QList<ziparchive::Expected> expected;
            for (const QString& name : earlierGenerationFiles())
                expected << ziparchive::Expected{
                    name, name.endsWith(QLatin1String(".dbf")) ? listCap : tableCap};
            tables =
                ziparchive::extract(archive, expected, working_database_folder(), {}, anglais != 0);
            if (!tables.ok()) {
                archiveError(tables);
                return false;
            }
            source = tables.folder();
        }
        const MigrationResult m = migration5(source, [this](const QString& name) {
            showStep(byLanguage("Migration en cours...\nBase : ",
                                "Migration in progress...\nDatabase : ") +
                     name);
        });
        // post_database runs whatever the migration returned; if it throws, its error is shown
        // instead of the migration's.
        try {
            post_database();
        } catch (const fb::Error& e) {
            showDatabaseError(e);
            return false;
        }
        if (!m.ok) {
            restoreFailed(m.error);
            return false;
        }
        return true;
    }

    const QString database = byLanguage("Restauration en cours...\nBase de données",
                                        "Restoration in progress...\nDatabase");
    showStep(database);
    // Each service line reported during the replacement is trimmed and shown under the restoring
    // heading.
    JobProgress progress;
    progress.serviceLine = [this](const QString& line) {
        showStep(byLanguage("Restauration en cours...\n", "Restoration in progress...\n") +
                 line.trimmed());
    };
    RestoreResult r;
    if (compressed) {
        // Only the database member is extracted, up to databaseCap, with the fraction done
        // appended to the step text as a percentage.
        const ziparchive::Extraction e = ziparchive::extract(
            archive, {{QString::fromLatin1(backupset::databaseMember), databaseCap}},
            working_database_folder(),
            [this, database](double done) { showStep(database + percentage(done)); }, anglais != 0);
        if (!e.ok()) {
            archiveError(e);
            return false;
        }
        if (!e.contains(QString::fromLatin1(backupset::databaseMember))) {
            restoreFailed(byLanguage(QStringLiteral("L'archive ne contient pas vintrelo.fdb."),
                                     QStringLiteral("The archive holds no vintrelo.fdb.")));
            return false;
        }
        // The two modes tell replaceDatabase whether its source is an extracted member or the
        // backup stream kept in the folder.
        r = replaceDatabase(e.path(QString::fromLatin1(backupset::databaseMember)),
                            SetDatabase::ExtractedMember, progress);
    } else {
        r = replaceDatabase(QDir(folder).filePath(QString::fromLatin1(backupset::databaseMember)),
                            SetDatabase::BackupStream, progress);
    }
    if (!r.ok) {
        restoreFailed(r.error);
        return false;
    }
    return true;
}
