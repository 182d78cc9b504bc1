#pragma once
// Rack management: the racks of every cellar with their rows, columns and bottles per space.
// Add (which also redefines a rack's size) and Remove change only the list; OK writes the list
// as one action, creating, resizing and deleting racks, the bottles of a removed rack or outside
// a shrunk one going back to store. Rename is written at once, the places of its bottles with it.

#include <QDialog>
#include <vector>

#include "rackplan.h"

class HeaderList;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;

class TForm_location : public QDialog {
    Q_OBJECT
public:
    explicit TForm_location(QWidget* parent = nullptr);
    ~TForm_location() override;

    // ---- the design's handlers
    void FormCreate();
    void bt_ajouteClick();
    void bt_renommeClick();
    void bt_supprimeClick();
    void liste_emplacementClick();
    void LMDShapeButton1Click(); // OK
    void LMDShapeButton2Click(); // Cancel
    void LMDShapeButton3Click(); // Help

    // The list as it stands, in the order it shows.
    const std::vector<racks::RackEntry>& entries() const { return entries_; }

    // ---- controls, as the design names them
    QComboBox* liste_cave = nullptr;
    QLineEdit* nom_emplacement = nullptr;
    QSpinBox* nb_rang = nullptr;
    QSpinBox* nb_col = nullptr;
    QSpinBox* nb_haut = nullptr;
    HeaderList* liste_emplacement = nullptr;
    QMenu* listMenu = nullptr;
    QAction* Supprimer1 = nullptr;
    QPushButton* addButton = nullptr;    // bt_ajoute
    QPushButton* renameButton = nullptr; // bt_renomme
    QPushButton* removeButton = nullptr; // bt_supprime
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* helpButton = nullptr;

private:
    void buildControls();
    void showEntries(int current = -1);
    void resetInputs();
    // The entry selected in the list; -1 (message 59 shown) when none.
    int selectedEntry();
    // The cellar and rack typed, checked (messages 86, 58; a character the database cannot
    // hold); false when one is missing.
    bool typedNames(racks::RackEntry& entry);

    std::vector<racks::RackEntry> entries_;
};

// The window while it exists (one at a time, opened modally).
extern TForm_location* Form_location;
