#pragma once
// The backup window: writes a backup set of the database and the main options into a folder the
// user chooses, plain or compressed, and remembers when and where the last one was made.

#include "setwindow.h"

class QCheckBox;

class TForm_save : public BackupSetWindow {
    Q_OBJECT
public:
    explicit TForm_save(QWidget* parent = nullptr);
    ~TForm_save() override;

    void FormCreate();
    void LMDShapeButton1Click() override; // OK: checks, then the backup

    QCheckBox* select_compress = nullptr;

private:
    // The time of the set already in `folder`, or "Aucune" / "None" when there is none.
    QString earlierSet(const QString& folder) const;
};

// The window while it exists (one at a time, opened modally).
extern TForm_save* Form_save;
