#pragma once
// What the backup, restore and automatic backup windows share: the checks of a folder, the
// last backup as shown, progress texts painted while the work holds the event loop, and the
// controls the windows are made of.

#include <QString>
#include <functional>

class QBoxLayout;
class QLabel;
class QProgressBar;
class QWidget;
struct JobProgress;

// Whether two folders are one: the same text without regard to case (a folder typed in another
// case is refused, as it would be on the desktops the sets also come from), or the same folder
// once links and "." or ".." are resolved.
bool sameFolder(const QString& a, const QString& b);
// Whether a set written there would land beside the database: the folder of the file this run
// works on, or the database folder of the settings (the same folder unless the options named
// another one for the next start).
bool isDatabaseFolder(const QString& folder);

// The checks of a backup's target folder, in their order, each with its message: a folder is
// given (54), it is not the database folder (`sameFolderMessage`: 55, or 56 for a restore), it
// exists (69, only when `mustExist`). False at the first that fails, its message shown.
bool checkBackupFolder(const QString& folder, int sameFolderMessage, bool mustExist = true);
// The number of the message of the first of those checks that fails (the database folder
// counting as 55); 0 when they all pass.
int backupFolderProblem(const QString& folder, bool mustExist = true);
// Shows that message (54, 55, 56 or 69).
void showBackupFolderProblem(int messageNumber);

// "Lastsave" as the windows show it: "Aucune" / "None" for a missing or empty value.
QString lastSaveShown();
// "Lastsavepath" when it names a folder, else the current data folder.
QString lastSaveFolder();
// Records a completed backup: its time ("Lastsave") and its folder ("Lastsavepath").
void rememberLastSave(const QString& idsave, const QString& folder);

// Shows a progress text (and the progress bar's value) at once, though the work that follows
// keeps the event loop busy.
void showProgress(QLabel* label, const QString& text);
void showProgress(QProgressBar* bar, int value);
// The share done of a long step as it follows the step's name: " 42 %".
QString percentage(double done);

// The instructions, then the progress, in the middle of the room the window has ("Label1").
QLabel* addStepLabel(QWidget* window, QBoxLayout* layout);
// The bar of the two steps, the data then the options ("avance"), with room below it.
QProgressBar* addStepBar(QWidget* window, QBoxLayout* layout);

// Shows the steps of a backup that `run` makes with the progress it is handed: the database,
// with the lines of the engine's service, then the configuration data once `run` succeeded.
// Returns what `run` returned.
bool showBackupSteps(QLabel* steps, QProgressBar* bar,
                     const std::function<bool(const JobProgress& progress)>& run);
