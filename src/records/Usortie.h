#pragma once
// The take-out window: records bottles drunk from the cellar wine whose key is in indice_tri.
// OK writes the consumption (with what the purchase side knows of the wine), frees the rack
// slots of the bottles ticked and lowers the stock, or removes the wine when its last bottles
// leave, as one action. The bottle the rack view hands over (repere_cave) is ticked in advance.
// Previous and next drop the consumption being typed and start one for the wine reached;
// indice_tri holds the wine shown last when the window closes.

#include <QDialog>
#include <QList>

#include "sortieplaces.h"
#include "winewindow.h"

class DateCombo;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

class TForm_exit : public QDialog {
    Q_OBJECT
public:
    explicit TForm_exit(QWidget* parent = nullptr);
    ~TForm_exit() override;

    // ---- the design's routines and handlers
    void FormCreate();
    // The first showing prepares the take-out; later activations (after a message box) keep
    // what is being typed.
    void FormActivate();
    // Shows the wine indice_tri and starts a new consumption for it.
    void affiche_vin();
    // The consumption row (base_consome) receives what the window shows.
    void Lire_screen();
    bool validate();
    // False when the database refused the take-out (the engine's message was shown); nothing
    // of it is then written and the window keeps what was typed.
    bool enregistrement_vin();
    bool FormCloseQuery();
    void LMDShapeButton1Click(); // OK
    void LMDShapeButton2Click(); // Cancel
    void LMDShapeButton3Click(); // Help
    void LMDShapeButton4Click(); // labels
    void LMDShapeButton5Click(); // characteristics
    void LMDShapeButton6Click(); // previous wine
    void LMDShapeButton7Click(); // next wine
    void date_consoCalendarOpen();

    // Every way of closing goes through FormCloseQuery.
    void done(int result) override;

    // The lines of liste_emplacement, in list order, and which of them are ticked.
    const QList<sortie::TakeOutLine>& placeLines() const { return lines_; }
    QList<bool> tickedLines() const;

    // ---- controls, as the design names them
    // the wine, read-only
    QLineEdit* liste_domaine = nullptr;
    QLineEdit* liste_coul = nullptr;
    QLineEdit* liste_pays = nullptr;
    QLineEdit* liste_region = nullptr;
    QLineEdit* liste_appel = nullptr;
    QLineEdit* millesime = nullptr;
    QLineEdit* quantite = nullptr;
    // the consumption
    QLineEdit* qte_conso = nullptr;
    QComboBox* invite = nullptr;
    QComboBox* Appreciation = nullptr;
    QPlainTextEdit* remarque = nullptr;
    DateCombo* date_conso = nullptr;
    QListWidget* liste_emplacement = nullptr;
    RecordButtons buttons;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void showPlaces(const QString& place);
    void cancelConsumption();
    void step(int delta);

    CloseRule close_;
    bool prepared_ = false;
    bool rackMode_ = false;
    // The wine the bottle of repere_cave belongs to: the one shown first.
    int handedOverWine_ = -1;
    QString place_; // the PLACE text the lines were built from
    QList<sortie::TakeOutLine> lines_;
};

// The window while it exists (one at a time, opened modally).
extern TForm_exit* Form_exit;
