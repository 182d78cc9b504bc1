#pragma once
// What the backup and restore windows are both made of: the instructions, a panel with the set's
// path and the last backup, the progress, and the OK, Cancel and Help buttons. Each window
// brings its own OK.

#include <QDialog>
#include <functional>

#include "pathfield.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class BackupSetWindow : public QDialog {
    Q_OBJECT
public:
    // Handlers, callable as the buttons call them.
    virtual void LMDShapeButton1Click() = 0; // OK: checks, then the work
    void LMDShapeButton2Click();             // Cancel
    void LMDShapeButton3Click();             // Help

    PathField* repertoire = nullptr;
    QLineEdit* Last_save = nullptr;
    QLabel* lastSaveLabel = nullptr;
    QProgressBar* avance = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* helpButton = nullptr;

protected:
    using QDialog::QDialog;
    // Makes the controls and connects the buttons. `middleRow`, when given, makes the control of
    // the panel's row between the path and the last backup, as a child of the panel it is handed
    // (made in between, so the tab order follows the rows).
    void buildControls(PathField::Mode mode,
                       const std::function<QWidget*(QWidget* panel)>& middleRow = {});
    void showStep(const QString& text);
};
