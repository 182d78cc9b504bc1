#pragma once
// The open and save file dialogs behind one replaceable hook, as the message boxes are behind
// the UiSink: the program shows the real dialogs, a test installs a chooser that answers them.

#include <QString>
#include <QStringList>

class QWidget;

// What a save dialog handed back: the name typed or picked (empty when cancelled) and the
// filter entry chosen, counted from 1 in the order of the list given to the dialog.
struct SaveChoice {
    QString path;
    int filterIndex = 0;
    bool cancelled() const { return path.isEmpty(); }
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // An existing file to read; empty when cancelled.
    virtual QString openFile(QWidget* parent, const QString& title, const QStringList& filters) = 0;
    // The same, the dialog showing `folder` first (a chooser that does not show folders answers
    // as openFile does).
    virtual QString openFileIn(QWidget* parent, const QString& title, const QStringList& filters,
                               const QString& folder) {
        (void)folder;
        return openFile(parent, title, filters);
    }
    // A name to write; the dialog does not ask about replacing, the caller does.
    virtual SaveChoice saveFile(QWidget* parent, const QString& title, const QStringList& filters,
                                const QString& initialName) = 0;
};

// The chooser in force. Never null: the real dialogs unless a test installed its own.
FileChooser& fileChooser();
// Installs a chooser (not owned); nullptr restores the real dialogs.
void setFileChooser(FileChooser* chooser);

// A folder chosen in the folder dialog, kept over `over` and showing `start` first; empty when
// cancelled. The dialog is made apart from the window, so that the window's look stays out of
// it, and runs through execModal (a test answers it through the UiSink).
QString chooseFolder(QWidget* over, const QString& title, const QString& start);

// A filter written as "description|patterns|description|patterns" (patterns separated by ";")
// turned into Qt's entries, "description (patterns)". "*.*" becomes "*", which is what it
// means on every system: any file.
QStringList filterList(const QString& pipeFilter);
