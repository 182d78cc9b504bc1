#pragma once
// The restore window: puts the database and the main options of a backup set in place of the
// user's, from an identification file or an archive; sets of the two earlier generations are
// migrated table by table.

#include <QDialog>

class PathField;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TForm_restore : public QDialog {
    Q_OBJECT
public:
    explicit TForm_restore(QWidget* parent = nullptr);
    ~TForm_restore() override;

    void FormCreate();
    void LMDShapeButton1Click(); // OK: checks, then the restore
    void LMDShapeButton2Click(); // Cancel
    void LMDShapeButton3Click(); // Help

    PathField* repertoire = nullptr;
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
    // The data step for a set whose identification has been read; false (its message shown)
    // when it failed.
    bool restoreData(const QString& folder, const QString& archive, bool compressed,
                     bool earlierGeneration);
};

extern TForm_restore* Form_restore;
