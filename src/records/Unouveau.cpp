/*
 * Builds the new-wine window from shared parts (wine fields, rack placement, picture, a page set
 * and a button row) and wires them so the quantity typed drives how many bottles are placed. The
 * first showing clears the controls and appends a row to base_cave. Each OK validates, then writes
 * the cellar row and its purchase row inside one ActionScope, and then resets the controls for the
 * next bottle while keeping the purchase date and place. Every close goes through done, which
 * closes only when the CloseRule agrees and then cancels any cellar row still being inserted.
 */
#include "Unouveau.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "platform/datecombo.h"
#include "winefields.h"
#include "winepicture.h"
#include "wineplacement.h"
#include "wineref.h"

// Set by the constructor; the destructor clears it only if it still points at that window, so a
// newer window's pointer survives.
TForm_new* Form_new = nullptr;

namespace {

// The window's own texts, one per language, matched by the object name the constructor sets.
const ControlText newTexts[] = {
    {"TForm_new", "Entrée d'un vin dans la cave", "Add a wine in the cellar", nullptr, nullptr},
};

// Settings keys for the three placement list widths: FormCreate reads them, and only Cancel writes
// them back.
const PlacementWidthKeys newWidthKeys{QStringLiteral("List_Newlocationfree"),
                                      QStringLiteral("List_Newlocation"),
                                      QStringLiteral("List_Newrackrange")};

// The purchase row repeats the wine it brought in.
const char* const purchaseCopies[] = {
    "COULEUR", "PAYS",       "REGION",     "APPELLATION", "MILLESIME", "QUANTITE", "PROPRIETAIRE",
    "DOMAINE", "DATE_ACHAT", "PRIX_ACHAT", "LIEU",        "VOLUME",    "IMAGE"};

} // namespace

// The order matters: the controls must exist before FormCreate fills them, and styleWindow comes
// last because its Enter handler uses place.
TForm_new::TForm_new(QWidget* parent) : QDialog(parent) {
    Form_new = this;
    setObjectName(QStringLiteral("TForm_new"));
    buildControls();
    FormCreate();
    // Escape closes as the close box does: the entry is dropped, the widths are not kept.
    styleWindow(
        this, QSize(760, 460),
        [this] {
            // Enter goes to the placement part first; when it uses the key to add a location, the
            // wine is not saved.
            if (!place->enterAddsLocation())
                LMDShapeButton1Click();
        },
        [this] { reject(); });
}

TForm_new::~TForm_new() {
    if (Form_new == this)
        Form_new = nullptr;
}

// The placement part is given to the page set so that its lists appear among the wine pages; the
// fourth page argument is left empty.
void TForm_new::buildControls() {
    fields = new WineFields(this, WineFieldsSetup::newWine());
    place = new WinePlacement(this, true);
    picture = new WinePicture(this);
    pages = buildWinePages(this, *fields, *picture, place, nullptr);
    buttons = makeRecordButtons(this, false);

    auto* main = new QVBoxLayout(this);
    main->addWidget(pages.Page_ajout, 1);
    main->addLayout(buttons.row);

    // These two hooks let the parts cooperate without knowing each other: leaving the quantity
    // recounts the bottles to place, and the placement reads the quantity text whenever it needs
    // it.
    fields->onQuantityExit = [this] { place->calcule_nbbout(); };
    place->quantityText = [this] { return fields->quantite->text(); };

    connect(buttons.okButton, &QPushButton::clicked, this, &TForm_new::LMDShapeButton1Click);
    connect(buttons.cancelButton, &QPushButton::clicked, this, &TForm_new::LMDShapeButton2Click);
    connect(buttons.helpButton, &QPushButton::clicked, this, &TForm_new::LMDShapeButton3Click);
}

void TForm_new::FormCreate() {
    applyControlTexts(this, newTexts);
    applyControlTexts(this, recordButtonTexts());
    // The widths are restored before the lists are filled, and close_ is reset so that a reused
    // window starts without a pending close decision.
    place->loadWidths(newWidthKeys);
    fields->fillLists();
    place->fillCellars();
    pages.showFirstPages();
    close_ = CloseRule{};
}

void TForm_new::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TForm_new::FormActivate() {
    // Later activations (after a message box) must not lose the entry being typed.
    if (prepared_)
        return;
    // The flag is set before preparing, so a showing triggered again during affiche_vin cannot
    // prepare a second entry.
    prepared_ = true;
    affiche_vin();
}

// Defaults for a blank entry: quantity 1, no appreciation, the bottle format, today's purchase
// date and no picture.
void TForm_new::affiche_vin() {
    place->clearLists();
    place->listFreeSlots();

    fields->clear();
    fields->quantite->setText(QStringLiteral("1"));
    setComboText(fields->Appreciation, lib_aucune[anglais]);
    const QString bottle = byLanguage(QStringLiteral("Bouteille"), QStringLiteral("Bottle"));
    // The format is changed only when the list holds that exact, case-matching item; otherwise it
    // keeps whatever clear left.
    if (fields->formatb->findText(bottle, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        setComboText(fields->formatb, bottle);
    fields->dateachat->setDate(QDate::currentDate());
    fields->idleAdvice();
    picture->setFieldValue(QVariant());
    place->calcule_nbbout();

    // The appended row keeps base_cave in insert state; Cancel and FormCloseQuery cancel it.
    FbTable& cave = Datamodule1->base_cave;
    cave.append();
}

bool TForm_new::validate() {
    return validateWine(fields->entry(), true);
}

bool TForm_new::enregistrement_vin() {
    TDatamodule1& dm = *Datamodule1;
    FbTable& cave = dm.base_cave;
    FbTable& purchase = dm.base_achete;
    // A stock typed just before OK (Enter in its edit) has not been counted yet.
    place->calcule_nbbout();
    const WineEntry wine = fields->entry();
    bool newAppellation = false;
    bool newDomain = false;
    try {
        ActionScope action(dm);
        cave.append();
        cave.setField(QStringLiteral("CLE"), dm.get_next_cle_cave());
        fields->store(cave);
        cave.setField(QStringLiteral("IMAGE"), picture->fieldValue());
        // A stock that is not a number places 0 bottles, and an empty place list is stored as NULL
        // rather than as an empty string.
        const QString places = place->writePlaces(fields->stock().value_or(0));
        cave.setField(QStringLiteral("PLACE"), places.isEmpty() ? QVariant() : QVariant(places));
        // The purchase key is taken before the cellar row is posted, so the wine's INDICE_ACHETE
        // and the purchase's CLE carry the same number.
        const int purchaseKey = dm.get_next_cle_achat();
        cave.setField(QStringLiteral("INDICE_ACHETE"), purchaseKey);
        cave.post();

        // The two flags are only read after the commit, to add the names to the lists.
        if (!fields->otherAppellation())
            newAppellation = addAppellation(wine.couleur, wine.pays, wine.region, wine.appellation);
        // A domain typed in English is stored without the French reference words.
        newDomain = addDomain(fields->liste_domaine->currentText(), wine.pays, wine.region,
                              wine.appellation, fields->owner(), anglais == 0);

        purchase.append();
        purchase.setField(QStringLiteral("CLE"), purchaseKey);
        // The purchase row copies from the cellar row just posted, so it gets the values as
        // stored; REMARQUES is copied into REMARQUE.
        for (const char* column : purchaseCopies) {
            const QString name = QString::fromLatin1(column);
            purchase.setField(name, cave.field(name));
        }
        purchase.setField(QStringLiteral("REMARQUE"), cave.field(QStringLiteral("REMARQUES")));
        purchase.post();
        action.commit();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        // A fresh cellar row is appended so that the window is in insert state again for another
        // OK.
        cave.append();
        return false;
    }
    // The lists change only after the commit, so a save that failed adds no names to them.
    if (newAppellation)
        fields->addAppellationName(wine.appellation.trimmed());
    if (newDomain)
        fields->addDomainName(fields->liste_domaine->currentText().trimmed());
    // A non-empty place is added to the place list through addSorted, so the next entry can pick
    // it.
    const QString lieu = fields->lieu->currentText().trimmed();
    if (!lieu.isEmpty())
        addSorted(fields->lieu, lieu);
    return true;
}

bool TForm_new::FormCloseQuery() {
    if (!close_.FormCloseQuery())
        return false;
    FbTable& cave = Datamodule1->base_cave;
    if (cave.state() == FbTable::State::Insert)
        cave.cancel();
    return true;
}

// Cancel, Escape and the close box all pass through here; OK does not close the window.
void TForm_new::done(int result) {
    if (FormCloseQuery())
        QDialog::done(result);
}

// affiche_vin resets the date and the place, so both are read first and put back afterwards, which
// lets the next bottle of the same delivery keep them.
void TForm_new::LMDShapeButton1Click() {
    if (!validate() || !enregistrement_vin())
        return;
    const QDate date = fields->dateachat->date();
    const QString lieu = fields->lieu->currentText();
    affiche_vin();
    fields->dateachat->setDate(date);
    setComboText(fields->lieu, lieu);
    fields->idleAdvice();
    pages.Page_ajout->setCurrentWidget(fields->TabSheet1);
}

// sortie_ecran is set before done so that the CloseRule can tell this is a deliberate exit. This
// is the only path that keeps the widths.
void TForm_new::LMDShapeButton2Click() {
    FbTable& cave = Datamodule1->base_cave;
    if (cave.state() == FbTable::State::Insert)
        cave.cancel();
    close_.sortie_ecran = true;
    place->saveWidths(newWidthKeys);
    done(QDialog::Rejected);
}

void TForm_new::LMDShapeButton3Click() {
    openHelp();
}
