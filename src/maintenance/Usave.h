#pragma once
// The backup window: writes a backup set of the database and the main options into a folder the
// user chooses, plain or compressed, and remembers when and where the last one was made.

#include <QDialog>

class PathField;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TForm_save : public QDialog {
    Q_OBJECT
public:
    explicit TForm_save(QWidget* parent = nullptr);
    ~TForm_save() override;

    // Handlers, callable as the buttons call them.
    void FormCreate();
    void LMDShapeButton1Click(); // OK: checks, then the backup
    void LMDShapeButton2Click(); // Cancel
    void LMDShapeButton3Click(); // Help

    PathField* repertoire = nullptr;
    QCheckBox* select_compress = nullptr;
    QLineEdit* Last_save = nullptr;
    QLabel* lastSaveLabel = nullptr;
    QProgressBar* avance = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* helpButton = nullptr;

private:
    void buildControls();
    void showStep(const QString& text);
    // The time of the set already in `folder`, or "Aucune" / "None" when there is none.
    QString earlierSet(const QString& folder) const;
};

// The window while it exists (one at a time, opened modally).
extern TForm_save* Form_save;
