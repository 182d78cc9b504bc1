#pragma once
// The record views of the histories: one purchase or one consumption shown and edited, with the
// history of the purchase it belongs to, previous and next through the list it was opened from,
// and delete. The purchase view and the consumption view are one window; what differs between
// them is one row of a table (recordview.cpp).
//
// Saving writes the record and any new appellation or domain as one action; an empty date stays
// empty. Delete asks first. A double click on a history line opens that record in its own view.

#include <QDialog>

#include "records/winehistory.h"
#include "records/winepages.h"
#include "records/winewindow.h"

class ConsumptionPage;
class FbQuery;
class FbTable;
class HeaderList;
class WineFields;
class WinePicture;
struct RecordViewKind;

class HistoryRecordView : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Purchase, Consumption };
    HistoryRecordView(Kind kind, QWidget* parent);
    ~HistoryRecordView() override;

    // ---- the design's routines and handlers
    void FormCreate();
    void affiche_vin(); // shows the record indice_tri
    bool validate();
    // False when the database refused the save (the engine's message was shown); nothing is
    // then written and the window keeps the edits.
    bool enregistrement_vin();
    bool FormCloseQuery();
    void LMDShapeButton1Click(); // OK
    void LMDShapeButton2Click(); // Cancel
    void LMDShapeButton3Click(); // Help
    void LMDShapeButton4Click(); // delete the record shown
    void LMDShapeButton6Click(); // previous
    void LMDShapeButton7Click(); // next
    void liste_historyDblClick(const HistoryLine& line);

    void done(int result) override;

    // The key of the record shown.
    int shownKey() const { return key_; }
    // The record was deleted from this window.
    bool deleted() const { return deleted_; }

    // ---- parts and controls
    WineFields* fields = nullptr;
    WinePicture* picture = nullptr;
    ConsumptionPage* consumption = nullptr; // the consumption view only
    HeaderList* liste_history = nullptr;
    WinePages pages;
    RecordButtons buttons;

private:
    void buildControls();
    void step(int delta);
    FbTable& table() const;
    FbQuery& list() const;
    // Back into edit mode on the record shown (after a child window or a refused save).
    void editShown();

    const RecordViewKind& kind_;
    CloseRule close_;
    int key_ = -1;
    bool deleted_ = false;
};
