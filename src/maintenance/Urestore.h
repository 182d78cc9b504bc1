#pragma once
// The restore window: puts the database and the main options of a backup set in place of the
// user's, from an identification file or an archive; sets of the two earlier generations are
// migrated table by table.

#include "setwindow.h"

class TForm_restore : public BackupSetWindow {
    Q_OBJECT
public:
    explicit TForm_restore(QWidget* parent = nullptr);
    ~TForm_restore() override;

    void FormCreate();
    void LMDShapeButton1Click() override; // OK: checks, then the restore

private:
    // The data step for a set whose identification has been read; false (its message shown)
    // when it failed.
    bool restoreData(const QString& folder, const QString& archive, bool compressed,
                     bool earlierGeneration);
};

extern TForm_restore* Form_restore;
