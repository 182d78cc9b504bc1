#pragma once
// The wine record editor: shows and edits the cellar wine whose key is in indice_tri, with the
// advice of its appellation, where its bottles lie and the history of its purchase. Saving
// writes the wine, its rack slots and any new appellation or domain as one action; a stock of 0
// removes the wine from the cellar and frees its slots. Previous and next save, then move along
// the cellar book's list; indice_tri holds the wine shown last when the window closes.

#include <QDialog>

#include "winehistory.h"
#include "winepages.h"
#include "winewindow.h"

class HeaderList;
class WineFields;
class WinePicture;
class WinePlacement;

class TForm_zoom : public QDialog {
    Q_OBJECT
public:
    explicit TForm_zoom(QWidget* parent = nullptr);
    ~TForm_zoom() override;

    // ---- the design's routines and handlers
    void FormCreate();
    void affiche_vin();
    bool validate();
    // False when the database refused the save (the engine's message was shown).
    bool enregistrement_vin();
    bool FormCloseQuery();
    void LMDShapeButton1Click(); // OK
    void LMDShapeButton2Click(); // Cancel
    void LMDShapeButton3Click(); // Help
    void LMDShapeButton4Click(); // labels
    void LMDShapeButton5Click(); // characteristics
    void LMDShapeButton6Click(); // previous wine
    void LMDShapeButton7Click(); // next wine
    // A double click on a history line opens that purchase or consumption; the history is read
    // again when its window closes.
    void liste_historyDblClick(const HistoryLine& line);

    // Every way of closing goes through FormCloseQuery.
    void done(int result) override;

    // ---- parts and controls
    WineFields* fields = nullptr;
    WinePlacement* place = nullptr;
    WinePicture* picture = nullptr;
    HeaderList* liste_history = nullptr;
    WinePages pages;
    RecordButtons buttons;

private:
    void buildControls();
    void step(int delta);
    void saveWidths() const;

    CloseRule close_;
};

// The window while it exists (one at a time, opened modally).
extern TForm_zoom* Form_zoom;
