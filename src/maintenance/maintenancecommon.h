#pragma once
// What the backup, restore and automatic backup windows share: the checks of a folder, the
// last backup as shown, and progress texts painted while the work holds the event loop.

#include <QString>

class QLabel;
class QProgressBar;

// The folder without the separators ("/" or "\") that end it.
QString withoutTrailingSeparator(const QString& folder);
// Whether two folders are one: the same text without regard to case (a folder typed in another
// case is refused, as it would be on the desktops the sets also come from), or the same folder
// once links and "." or ".." are resolved.
bool sameFolder(const QString& a, const QString& b);

// The checks of a backup's target folder, in their order, each with its message: a folder is
// given (54), it is not the database folder (`sameFolderMessage`: 55, or 56 for a restore), it
// exists (69, only when `mustExist`). False at the first that fails, its message shown.
bool checkBackupFolder(const QString& folder, int sameFolderMessage, bool mustExist = true);

// "Lastsave" as the windows show it: "Aucune" / "None" for a missing or empty value.
QString lastSaveShown();
// "Lastsavepath" when it names a folder, else the current data folder.
QString lastSaveFolder();

// Shows a progress text (and the progress bar's value) at once, though the work that follows
// keeps the event loop busy.
void showProgress(QLabel* label, const QString& text);
void showProgress(QProgressBar* bar, int value);
