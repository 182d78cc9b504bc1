/*
 * Runs the zoom window, which edits the cellar wine whose key is indice_tri and leaves base_cave
 * in edit on that row while it is shown. The constructor builds the field, placement, picture and
 * history pages. FormCreate then fills the lists and shows the wine. OK validates, then saves in
 * one action: the row, its picture and places, any new appellation or domain, and the deletion of
 * a wine whose stock is zero. Previous and next save the same way before moving. Every close
 * passes through done and FormCloseQuery, which cancel an edit still pending.
 */
#include "Uzoom.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/Uglobale.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "platform/datecombo.h"
#include "platform/headerlist.h"
#include "platform/registry.h"
#include "winefields.h"
#include "winehistory.h"
#include "winenavigation.h"
#include "winepicture.h"
#include "wineplacement.h"
#include "wineref.h"

TForm_zoom* Form_zoom = nullptr;

namespace {

// The window title in French and English.
const ControlText zoomTexts[] = {
    {"TForm_zoom", "Zoom d'un vin de la cave", "Zoom on a cellar wine", nullptr, nullptr},
};

// Registry keys for the column widths of the three placement lists, loaded in FormCreate and saved
// on OK.
const PlacementWidthKeys zoomWidthKeys{QStringLiteral("List_Zoomlocationfree"),
                                       QStringLiteral("List_Zoomlocation"),
                                       QStringLiteral("List_Zoomrackrange")};
const QString historyWidthKey = QStringLiteral("List_Zoomhistory");

} // namespace

TForm_zoom::TForm_zoom(QWidget* parent) : QDialog(parent) {
    Form_zoom = this;
    setObjectName(QStringLiteral("TForm_zoom"));
    buildControls();
    FormCreate();
    // Enter presses OK unless the placement panel uses it to add a location.
    styleWindow(
        this, QSize(760, 460),
        [this] {
            if (!place->enterAddsLocation())
                LMDShapeButton1Click();
        },
        [this] { LMDShapeButton2Click(); });
}

TForm_zoom::~TForm_zoom() {
    if (Form_zoom == this)
        Form_zoom = nullptr;
}

void TForm_zoom::buildControls() {
    fields = new WineFields(this, WineFieldsSetup::editor());
    place = new WinePlacement(this, false);
    picture = new WinePicture(this);
    liste_history = makeHistoryList(this, historyWidthKey);
    pages = buildWinePages(this, *fields, *picture, place, liste_history);
    buttons = makeRecordButtons(this, true);

    auto* main = new QVBoxLayout(this);
    main->addWidget(pages.Page_ajout, 1);
    main->addLayout(buttons.row);

    // Leaving the quantity recounts the bottles, and the placement panel reads the quantity
    // through this callback.
    fields->onQuantityExit = [this] { place->calcule_nbbout(); };
    place->quantityText = [this] { return fields->quantite->text(); };

    connect(buttons.okButton, &QPushButton::clicked, this, &TForm_zoom::LMDShapeButton1Click);
    connect(buttons.cancelButton, &QPushButton::clicked, this, &TForm_zoom::LMDShapeButton2Click);
    connect(buttons.helpButton, &QPushButton::clicked, this, &TForm_zoom::LMDShapeButton3Click);
    connect(buttons.labelsButton, &QPushButton::clicked, this, &TForm_zoom::LMDShapeButton4Click);
    connect(buttons.characteristicsButton, &QPushButton::clicked, this,
            &TForm_zoom::LMDShapeButton5Click);
    connect(buttons.previousButton, &QPushButton::clicked, this, &TForm_zoom::LMDShapeButton6Click);
    connect(buttons.nextButton, &QPushButton::clicked, this, &TForm_zoom::LMDShapeButton7Click);
    onHistoryLineOpened(liste_history,
                        [this](const HistoryLine& line) { liste_historyDblClick(line); });
}

// The lists are filled before affiche_vin shows the wine in them. The appellation and combo lists
// are filled after it, and close_ starts afresh.
void TForm_zoom::FormCreate() {
    applyControlTexts(this, zoomTexts);
    applyControlTexts(this, recordButtonTexts());
    place->loadWidths(zoomWidthKeys);
    fields->fillLists();
    place->fillCellars();
    affiche_vin();
    fields->rempli_appel();
    fields->Rempli_combo();
    close_ = CloseRule{};
}

// The record is registered as shown even when it can no longer be found. In that case the controls
// keep their previous contents.
void TForm_zoom::affiche_vin() {
    FbTable& cave = Datamodule1->base_cave;
    setShownRecord(this, cave.tableName(), indice_tri);
    if (!cave.locateKey(indice_tri))
        return;
    fields->load(cave);
    picture->setFieldValue(cave.field(QStringLiteral("IMAGE")));
    place->showPlaces(cave.text(QStringLiteral("PLACE")));
    place->listFreeSlots();

    const CellarBookNeighbours neighbours = cellarBookNeighbours(indice_tri);
    buttons.previousButton->setVisible(neighbours.showPrevious);
    buttons.nextButton->setVisible(neighbours.showNext);

    place->calcule_nbbout();
    showHistory(liste_history, cave.field(QStringLiteral("INDICE_ACHETE")).toInt());
    // Located again right before edit so edit is entered only on the wine's own row.
    if (cave.locateKey(indice_tri))
        cave.edit();
}

bool TForm_zoom::validate() {
    return validateWine(fields->entry(), false);
}

// Recounting first makes a stock typed just before OK count. A known stock of zero means the wine
// is deleted after its row is posted. An empty place list is stored as null. A new appellation is
// recorded only when the typed one is not marked as other.
bool TForm_zoom::enregistrement_vin() {
    TDatamodule1& dm = *Datamodule1;
    FbTable& cave = dm.base_cave;
    // A stock typed just before OK has not been counted yet.
    place->calcule_nbbout();
    const WineEntry wine = fields->entry();
    const std::optional<int> stock = fields->stock();
    const bool removed = stock && *stock == 0;
    QString newPlaces;
    bool newAppellation = false;
    bool newDomain = false;
    try {
        ActionScope action(dm);
        if (!cave.locateKey(indice_tri))
            return true; // the wine is gone: nothing left to save
        cave.edit();
        fields->store(cave);
        if (picture->changed())
            cave.setField(QStringLiteral("IMAGE"), picture->fieldValue());
        newPlaces = place->writePlaces(stock.value_or(0));
        cave.setField(QStringLiteral("PLACE"),
                      newPlaces.isEmpty() ? QVariant() : QVariant(newPlaces));
        cave.post();
        if (!fields->otherAppellation())
            newAppellation = addAppellation(wine.couleur, wine.pays, wine.region, wine.appellation);
        newDomain = addDomain(fields->liste_domaine->currentText(), wine.pays, wine.region,
                              wine.appellation, fields->owner(), true);
        if (removed && cave.locateKey(indice_tri))
            cave.deleteRecord();
        action.commit();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        // Back to editing the wine as typed, when the database still answers.
        quietly([&] {
            if (cave.locateKey(indice_tri))
                cave.edit();
        });
        return false;
    }
    // The combo lists and memo_location change only after the commit. A deleted wine leaves no
    // memorised location and no row to edit again.
    place->memo_location = removed ? QString() : newPlaces;
    if (newAppellation)
        fields->addAppellationName(wine.appellation.trimmed());
    if (newDomain)
        fields->addDomainName(fields->liste_domaine->currentText().trimmed());
    if (!removed && cave.locateKey(indice_tri))
        cave.edit();
    return true;
}

// When close_ allows the close, any unposted typing is cancelled, ignoring database errors. OK has
// already posted what it saved.
bool TForm_zoom::FormCloseQuery() {
    if (!close_.FormCloseQuery())
        return false;
    FbTable& cave = Datamodule1->base_cave;
    if (cave.state() == FbTable::State::Edit)
        quietly([&] { cave.cancel(); });
    return true;
}

// Refuses the close whenever FormCloseQuery does, whichever way it was asked for.
void TForm_zoom::done(int result) {
    if (FormCloseQuery())
        QDialog::done(result);
}

// All width writes happen while one WriteBatch is alive.
void TForm_zoom::saveWidths() const {
    registry::WriteBatch once;
    place->saveWidths(zoomWidthKeys);
    liste_history->saveWidths(historyWidthKey);
}

// sortie_ecran is set only by a successful save, so the result is Accepted only then. Whether a
// failed save still closes is left to close_ with press_ok set.
void TForm_zoom::LMDShapeButton1Click() {
    if (validate() && enregistrement_vin())
        close_.sortie_ecran = true;
    close_.press_ok = true;
    saveWidths();
    done(close_.sortie_ecran ? QDialog::Accepted : QDialog::Rejected);
}

// Marks the close as wanted so close_ lets Cancel through.
void TForm_zoom::LMDShapeButton2Click() {
    close_.sortie_ecran = true;
    done(QDialog::Rejected);
}

void TForm_zoom::LMDShapeButton3Click() {
    openHelp();
}

// The edited values go into the row without posting, so the label window reads them from
// base_cave. Passing whether there is a picture decides if the picture label can be offered. Edit
// is re-entered if the label window left it.
void TForm_zoom::LMDShapeButton4Click() {
    if (!validate())
        return;
    // The labels are printed from the wine as edited, saved or not.
    FbTable& cave = Datamodule1->base_cave;
    guardedCommand([&] {
        if (cave.locateKey(indice_tri)) {
            cave.edit();
            fields->store(cave);
            if (picture->changed())
                cave.setField(QStringLiteral("IMAGE"), picture->fieldValue());
        }
        showStickers(this, !picture->isEmpty());
        if (cave.state() != FbTable::State::Edit && cave.locateKey(indice_tri))
            cave.edit();
    });
}

// The characteristics come from the values as typed, read before the guarded call.
void TForm_zoom::LMDShapeButton5Click() {
    if (!validate())
        return;
    const WineEntry wine = fields->entry();
    guardedCommand([&] {
        showCharacteristics(this, wine.couleur, wine.region, wine.appellation, wine.millesime,
                            wine.pays);
    });
}

// Nothing moves unless the current wine validated and saved. The domain list is refilled before
// the next wine is shown in it.
void TForm_zoom::step(int delta) {
    if (!validate() || !enregistrement_vin())
        return;
    const bool moved = guardedStep([&] {
        indice_tri = stepInCellarBook(indice_tri, delta);
        fields->rempli_domaine();
        affiche_vin();
        fields->rempli_appel();
        fields->Rempli_combo();
    });
    // The window still shows the wine it showed: it is the one other windows must leave alone.
    if (!moved)
        setShownRecord(this, Datamodule1->base_cave.tableName(), indice_tri);
}

void TForm_zoom::LMDShapeButton6Click() {
    step(-1);
}

void TForm_zoom::LMDShapeButton7Click() {
    step(1);
}

// After a history record is opened, the list is refreshed from the wine's purchase key and edit is
// re-entered. It does nothing when the record was not opened or the wine is gone.
void TForm_zoom::liste_historyDblClick(const HistoryLine& line) {
    if (!openHistoryRecord(line))
        return;
    FbTable& cave = Datamodule1->base_cave;
    if (!cave.locateKey(indice_tri))
        return;
    showHistory(liste_history, cave.field(QStringLiteral("INDICE_ACHETE")).toInt());
    cave.edit();
}
