#pragma once
// The automatic backup window: shown while the program closes with the option on, it makes the
// backup into the automatic backup folder and shows its progress. It has no buttons; whatever
// happens, the program closes afterwards.

#include <QDialog>

class QLabel;
class QProgressBar;

class TForm_saveauto : public QDialog {
    Q_OBJECT
public:
    explicit TForm_saveauto(QWidget* parent = nullptr);
    ~TForm_saveauto() override;

    void FormCreate();
    // The backup itself; its failures are shown here and never stop the program's closing.
    void sauvegardeauto();

    QLabel* LMDLabelFill1 = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* avance = nullptr;
};

extern TForm_saveauto* Form_saveauto;

// What the main window runs when it closes with the automatic backup on: the open dialogs are
// closed (the last opened first), then the window is shown, the backup made, and the window
// freed.
void runAutomaticBackup(QWidget* mainWindow);
