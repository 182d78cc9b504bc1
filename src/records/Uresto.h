#pragma once
// A wine drunk away from the cellar (at a restaurant, at friends'): one consumption with the
// wine's identity, price, place, guests, mark and remarks, and no purchase key. OK writes it and
// any new appellation or domain as one action; nothing is written in the cellar or the
// purchases. Every other way out drops the consumption being typed.

#include <QDialog>

#include "winepages.h"
#include "winewindow.h"

class ConsumptionPage;
class WineFields;
class WinePicture;

class TForm_resto : public QDialog {
    Q_OBJECT
public:
    explicit TForm_resto(QWidget* parent = nullptr);
    ~TForm_resto() override;

    // ---- the design's routines and handlers
    void FormCreate();
    // The first showing prepares the consumption; later activations (after a message box)
    // keep what is being typed.
    void FormActivate();
    void affiche_vin(); // a consumption with its defaults
    void lire_screen(); // the controls into the consumption row
    bool validate();
    // False when the database refused the save (the engine's message was shown); nothing is
    // then written and the window keeps what was typed.
    bool enregistrement_vin();
    bool FormCloseQuery();
    void LMDShapeButton1Click(); // OK
    void LMDShapeButton2Click(); // Cancel
    void LMDShapeButton3Click(); // Help

    void done(int result) override;

    // ---- parts and controls
    WineFields* fields = nullptr;
    WinePicture* picture = nullptr;
    ConsumptionPage* consumption = nullptr;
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
extern TForm_resto* Form_resto;
