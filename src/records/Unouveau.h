#pragma once
// The new wine entry: each OK writes the wine typed, its rack slots, its purchase row (whose
// key is the wine's INDICE_ACHETE) and any new appellation or domain as one action, then offers
// a blank entry that keeps the purchase date and place, so that a whole delivery is typed in a
// row. Every way of closing drops the entry in progress; what was saved before stays.

#include <QDialog>

#include "winepages.h"
#include "winewindow.h"

class WineFields;
class WinePicture;
class WinePlacement;

class TForm_new : public QDialog {
    Q_OBJECT
public:
    explicit TForm_new(QWidget* parent = nullptr);
    ~TForm_new() override;

    // ---- the design's routines and handlers
    void FormCreate();
    // The first showing prepares the first entry.
    void FormActivate();
    void affiche_vin(); // a blank entry
    bool validate();
    // False when the database refused the save (the engine's message was shown); nothing of
    // the entry is then written and it stays as typed.
    bool enregistrement_vin();
    bool FormCloseQuery();
    void LMDShapeButton1Click(); // OK
    void LMDShapeButton2Click(); // Cancel
    void LMDShapeButton3Click(); // Help

    void done(int result) override;

    // ---- parts and controls
    WineFields* fields = nullptr;
    WinePlacement* place = nullptr;
    WinePicture* picture = nullptr;
    WinePages pages;
    RecordButtons buttons;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();

    CloseRule close_;
    bool prepared_ = false;
};

// The window while it exists (one at a time, opened modally).
extern TForm_new* Form_new;
