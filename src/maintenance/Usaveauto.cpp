/*
 * Builds the automatic backup dialog, a bold title over a step label and a progress bar, and runs
 * autobackup::run through showBackupSteps under a wait cursor. A folder that fails its checks is
 * reported by its message number alone, and any other failure as an error with the reason. Nothing
 * here stops the program from closing. runAutomaticBackup first closes the visible dialogs, the
 * last top-level one first. It then builds the window on the stack, shows it, makes the backup and
 * closes it. Form_saveauto points to the window while it exists.
 */
#include "Usaveauto.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "autobackup.h"
#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "maintenancecommon.h"
#include "platform/waitcursor.h"

// Set by the constructor, and cleared by the destructor only while it still points to that window.
TForm_saveauto* Form_saveauto = nullptr;

namespace {

constexpr QSize designedSize(440, 300);

} // namespace

TForm_saveauto::TForm_saveauto(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_saveauto"));
    Form_saveauto = this;
    auto* main = new QVBoxLayout(this);
    LMDLabelFill1 = new QLabel(this);
    LMDLabelFill1->setObjectName(QStringLiteral("LMDLabelFill1"));
    LMDLabelFill1->setAlignment(Qt::AlignCenter);
    QFont title = LMDLabelFill1->font();
    // The title is 1.6 times the label's own font size, in bold.
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setBold(true);
    LMDLabelFill1->setFont(title);
    main->addStretch(1);
    main->addWidget(LMDLabelFill1);
    Label1 = addStepLabel(this, main);
    avance = addStepBar(this, main);
    FormCreate();
    // No buttons: Escape does nothing, F1 opens the guide.
    styleWindow(this, designedSize, {}, [] {});
}

TForm_saveauto::~TForm_saveauto() {
    if (Form_saveauto == this)
        Form_saveauto = nullptr;
}

void TForm_saveauto::FormCreate() {
    setWindowTitle(byLanguage("Sauvegarde Vintrelo", "Backup Vintrelo"));
    LMDLabelFill1->setText(QStringLiteral("Vintrelo"));
    Label1->clear();
    avance->setToolTip(byLanguage("Etat d'avancement de la sauvegarde", "Backup status"));
    avance->setValue(0);
}

void TForm_saveauto::sauvegardeauto() {
    autobackup::Outcome outcome;
    {
        WaitCursor busy;
        // The lambda keeps the whole outcome for the checks below and gives showBackupSteps its ok
        // flag as the job's result.
        showBackupSteps(Label1, avance, [&](const JobProgress& progress) {
            outcome = autobackup::run(progress);
            return outcome.ok;
        });
    }
    // A check of the folder failed, so nothing was written: only that message is shown, never the
    // error text.
    if (outcome.messageNumber != 0) {
        showBackupFolderProblem(outcome.messageNumber);
        return;
    }
    if (!outcome.ok)
        err(byLanguage(QStringLiteral("Impossible de sauvegarder la base de données"),
                       QStringLiteral("Database backup failed")) +
                QStringLiteral("\n\n") + outcome.error,
            0);
}

void runAutomaticBackup(QWidget* mainWindow) {
    // The dialogs still open (closing on a signal while one is up), the last opened first.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Walks topLevelWidgets backwards; qobject_cast skips every widget that is not a dialog, and
    // the main window itself is kept open.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        auto* dialog = qobject_cast<QDialog*>(*it);
        if (dialog && dialog->isVisible() && dialog != mainWindow)
            dialog->close();
    }
    // A stack object, so returning destroys it and its destructor clears Form_saveauto.
    TForm_saveauto window(mainWindow);
    window.show();
    window.sauvegardeauto();
    window.close();
}
