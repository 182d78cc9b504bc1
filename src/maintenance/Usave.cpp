/*
 * The backup window validates the target folder on OK and saves a changed compression choice to
 * the registry. It asks before overwriting an existing set, which earlierSet describes, and then
 * runs makeBackupSet inside showBackupSteps. On success the set's idsave and folder are remembered
 * and the window closes; on failure the controls are restored and the error is shown.
 */
#include "Usave.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

#include "backupjob.h"
#include "backupset.h"
#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "maintenancecommon.h"
#include "pathfield.h"
#include "platform/inifile.h"
#include "platform/registry.h"
#include "platform/waitcursor.h"

TForm_save* Form_save = nullptr;

namespace {

constexpr QSize designedSize(480, 330);

const ControlText texts[] = {
    {"TForm_save", "Sauvegarde des bases", "Databases Backup", nullptr, nullptr},
    {"LMDShapeButton1", "&OK", "&OK", "Retour au menu", "Return to main menu"},
    {"LMDShapeButton2", "A&nnuler", "&Cancel", "Annuler", "Cancel"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
    {"avance", nullptr, nullptr, "Etat d'avancement de la sauvegarde", "Backup status"},
    {"Last_save_label", "Dernière sauvegarde :", "Last backup :", "Date de la dernière sauvegarde",
     "Last backup date"},
    {"Last_save", nullptr, nullptr, "Date de la dernière sauvegarde", "Last backup date"},
    {"select_compress", "Compression des sauvegardes", "Compress backup data",
     "Compression des sauvegardes afin qu'elle prennent moins d'espace", "Compress backup data"},
    {"repertoire", nullptr, nullptr, "Répertoire où va s'effectuer la sauvegarde",
     "Backup Directory"},
};

} // namespace

TForm_save::TForm_save(QWidget* parent) : BackupSetWindow(parent) {
    setObjectName(QStringLiteral("TForm_save"));
    Form_save = this;
    // The callback creates the compression checkbox inside the panel and returns it for
    // buildControls to place; it must exist before FormCreate sets its state.
    buildControls(PathField::Mode::Folder, [this](QWidget* panel) {
        select_compress = new QCheckBox(panel);
        select_compress->setObjectName(QStringLiteral("select_compress"));
        return select_compress;
    });
    FormCreate();
    // Enter runs OK, Escape Cancel; the window system places it.
    styleWindow(
        this, designedSize, [this] { LMDShapeButton1Click(); }, [this] { LMDShapeButton2Click(); },
        true);
}

TForm_save::~TForm_save() {
    if (Form_save == this)
        Form_save = nullptr;
}

void TForm_save::FormCreate() {
    applyControlTexts(this, texts, MissingControls::Forbidden);
    Label1->setText(byLanguage("Sélectionnez le répertoire de sauvegarde puis pressez OK",
                               "Select the backup directory and press OK"));
    repertoire->browseTitle = byLanguage("Répertoire de sauvegarde", "Backup Directory");
    Last_save->setText(lastSaveShown());
    // The last backup folder is prefilled in native separators, and the checkbox starts from the
    // stored zip_backup option.
    repertoire->setText(QDir::toNativeSeparators(lastSaveFolder()));
    avance->setValue(0);
    select_compress->setChecked(zip_backup);
}

// earlierSet returns a sentinel when no set exists: "Aucune" for a missing archive, "None" for an
// id file that cannot be loaded. Otherwise it returns the archive's modification time or the id
// file's idsave.
QString TForm_save::earlierSet(const QString& folder) const {
    if (select_compress->isChecked()) {
        const QFileInfo archive(archivePath(folder, QString::fromLatin1(backupset::manualBase)));
        if (!archive.exists())
            return QStringLiteral("Aucune");
        // The file's time in the user's own time and format.
        const QDateTime when = archive.lastModified().toLocalTime();
        const QLocale locale = QLocale::system();
        return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
               locale.toString(when.time(), QLocale::LongFormat);
    }
    IniFile id;
    if (!id.load(QDir(folder).filePath(QString::fromLatin1(backupset::idName))))
        return QStringLiteral("None");
    return backupset::readIdentity(id).idsave;
}

void TForm_save::LMDShapeButton1Click() {
    // The check result is held back so that the compression choice below is stored even when the
    // folder is rejected.
    const bool checked = checkBackupFolder(repertoire->text(), 55);
    // The compression choice is kept whatever the checks gave.
    if (select_compress->isChecked() != zip_backup) {
        zip_backup = select_compress->isChecked();
        // The registry is written only when the choice changed; if the key cannot be opened, only
        // the in-memory option changes.
        registry::Key options;
        if (options.open(QStringLiteral("Software\\Vintrelo\\Options"), true))
            options.writeString(QStringLiteral("Compress"),
                                zip_backup ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
    if (!checked)
        return;
    // The trimmed folder without its trailing separator is written back, so the field shows
    // exactly the path used.
    const QString folder = withoutTrailingSeparator(repertoire->text().trimmed());
    repertoire->setText(folder);
    const QString earlier = earlierSet(folder);
    // The confirmation appears only when a set exists; both sentinels are tested because
    // earlierSet returns a different one for each mode.
    if (earlier != QLatin1String("Aucune") && earlier != QLatin1String("None") &&
        confirm(byLanguage(QStringLiteral("Voulez vous écraser la sauvegarde du "),
                           QStringLiteral("Do you want to erase the backup of ")) +
                earlier + QStringLiteral(" ?")) != confirm_yes)
        return;

    const QString before = Label1->text();
    BackupResult result;
    {
        WaitCursor busy;
        repertoire->hide();
        okButton->setEnabled(false);
        cancelButton->setEnabled(false);
        // result is captured by reference, so its error and idsave stay readable after
        // showBackupSteps returns; the lambda reports only ok.
        showBackupSteps(Label1, avance, [&](const JobProgress& progress) {
            result = makeBackupSet(folder, select_compress->isChecked(),
                                   QString::fromLatin1(backupset::manualBase), progress);
            return result.ok;
        });
        okButton->setEnabled(true);
        cancelButton->setEnabled(true);
    }
    if (!result.ok) {
        repertoire->show();
        Label1->setText(before);
        avance->setValue(0);
        err(byLanguage(QStringLiteral("Impossible de sauvegarder la base de données"),
                       QStringLiteral("Backup failed for database")) +
                QStringLiteral("\n\n") + result.error,
            0);
        return;
    }
    // The set is remembered only after a successful backup, just before the window closes.
    rememberLastSave(result.idsave, folder);
    accept();
}
