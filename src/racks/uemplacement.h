#pragma once
// The rack view: one level of one rack of one cellar, each cell showing the bottle that lies
// there, and beside it the column of the bottles that have no place yet. A bottle dragged
// between cells, into the rack or back to the column is written at once, each drop one action
// checked against the database; cells are disabled and enabled from the context menu, which also
// opens, takes out or enters wines. The rack prints, and every rack exports to a workbook.

#include <QDialog>
#include <QHash>
#include <functional>

#include "rackcontent.h"
#include "rackmoves.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace racks {
class BottleGridView;
}

class TForm_zoomcasier : public QDialog {
    Q_OBJECT
public:
    explicit TForm_zoomcasier(QWidget* parent = nullptr);
    ~TForm_zoomcasier() override;

    // ---- the design's routines and handlers. Rack cells are given as (column, row), counted
    // from 1 as the rack counts them; cells of the column of bottles to store from 0.
    void FormCreate();
    void affiche();
    void affiche_casier();
    void liste_caveChange();
    void Liste_casier2Change();
    void liste_indiceChange();
    void liste_placeMouseDown(int col, int row, Qt::MouseButton button);
    void liste_libreMouseDown(int row, Qt::MouseButton button);
    // The hint of the cell under the mouse, worked out once per cell, and the context menu
    // items that make sense there.
    QString liste_placeMouseMove(int col, int row);
    QString liste_libreMouseMove(int row);
    // Whether the bottle pressed last may be dropped there: an empty cell, never a disabled one
    // or one holding a bottle.
    bool liste_placeDragOver(int col, int row) const;
    bool liste_libreDragOver(int row) const;
    void liste_placeDragDrop(int col, int row);
    void liste_libreDragDrop(int row);
    void Nouveau1Click();
    void Sortie1Click();
    void Zoom1Click();
    void Dsactiver1Click();
    void Exporter1Click();
    void LMDShapeButton1Click(); // OK
    void LMDShapeButton2Click(); // print
    void LMDShapeButton3Click(); // help

    // ---- what the grids show, as the design writes a cell: "" empty, "X" disabled, "(" and
    // the wine's key for a bottle
    QString placeText(int col, int row) const;
    QString libreText(int row) const;
    int placeRows() const;
    int placeCols() const;
    int libreRows() const;
    int shownLevel() const;

    // ---- controls, as the design names them
    QComboBox* liste_cave = nullptr;
    QComboBox* liste_casier = nullptr;
    QComboBox* liste_indice = nullptr;
    QLabel* Label4 = nullptr;
    racks::BottleGridView* liste_place = nullptr;
    racks::BottleGridView* liste_libre = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Nouveau1 = nullptr;
    QAction* Sortie1 = nullptr;
    QAction* Zoom1 = nullptr;
    QAction* Dsactiver1 = nullptr;
    QAction* Activer1 = nullptr;
    QAction* Exporter1 = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* helpButton = nullptr;

    // ---- the window's state, as the design names it
    int source_col = 0;
    int source_lig = 0;
    QString source_liste; // "casier" or "libre"
    int dest_col = 0;
    int dest_lig = 0;
    int Bcol = 0;
    int Brow = 0;
    QString Bsource;

private:
    void buildControls();
    void fillRacks();
    QString cellarShown() const;
    QString rackShown() const;
    void readContent();
    void fillColumn();
    void showMenuItems(bool newWine, bool takeOut, bool disable, bool enable);
    // The wine in the cell pressed last, 0 when none.
    int pressedWine() const;
    // The view read again from the database, on the level it showed (after a drop that no
    // longer held, or a child window that may have moved bottles).
    void redraw();
    // Runs a move of the bottle dragged; when it fails or no longer holds (the database error
    // said), the view is redrawn and false given.
    bool moveHeld(const std::function<racks::MoveOutcome()>& move);
    // A child window (wine editor, take-out, new wine) over the view, then the view redrawn.
    template <class Window> void openChild();
    // The hint of a bottle, read once per key and kept until the view is read again; an empty
    // hint when the database cannot give it.
    racks::WineHint wineHint(int key);

    racks::CellarContent content_;
    QString hint_; // for (Bcol, Brow, Bsource)
    QHash<int, racks::WineHint> hints_;
};

// The window while it exists (one at a time, opened modally).
extern TForm_zoomcasier* Form_zoomcasier;
