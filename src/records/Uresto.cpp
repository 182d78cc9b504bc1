/*
 * Builds the restaurant window from the wine fields, a picture and a consumption page, and keeps
 * one row of base_consome in insert state while the window is open. The first showing fills in the
 * defaults and appends that row. OK copies the controls into the row, validates the identity and
 * the quantity, and then posts the row together with any new appellation or domain inside one
 * ActionScope. done leaves the final say on closing to the CloseRule, which is told whether OK was
 * pressed and whether the save succeeded. Any close that gets through cancels a row that is still
 * being inserted.
 */
#include "Uresto.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "consumptionpage.h"
#include "database/Udata.h"
#include "platform/datecombo.h"
#include "winefields.h"
#include "winepicture.h"
#include "wineref.h"

// Cleared by the destructor only while it still points at that window.
TForm_resto* Form_resto = nullptr;

namespace {

const ControlText restoTexts[] = {
    {"TForm_resto", "Vin consommé à l'extérieur", "Wine consumed to the restaurant", nullptr,
     nullptr},
};

} // namespace

TForm_resto::TForm_resto(QWidget* parent) : QDialog(parent) {
    Form_resto = this;
    setObjectName(QStringLiteral("TForm_resto"));
    buildControls();
    FormCreate();
    // Enter and Escape act exactly as OK and Cancel.
    styleWindow(
        this, QSize(760, 460), [this] { LMDShapeButton1Click(); },
        [this] { LMDShapeButton2Click(); });
}

TForm_resto::~TForm_resto() {
    if (Form_resto == this)
        Form_resto = nullptr;
}

// Only the consumption page fills the last page slot; this window has no placement part and no
// extra tool buttons.
void TForm_resto::buildControls() {
    fields = new WineFields(this, WineFieldsSetup::drunkAway());
    picture = new WinePicture(this);
    consumption = new ConsumptionPage(this, true);
    pages = buildWinePages(this, *fields, *picture, nullptr, nullptr, consumption->page);
    buttons = makeRecordButtons(this, RecordTools::None);

    auto* main = new QVBoxLayout(this);
    main->addWidget(pages.Page_ajout, 1);
    main->addLayout(buttons.row);

    connect(buttons.okButton, &QPushButton::clicked, this, &TForm_resto::LMDShapeButton1Click);
    connect(buttons.cancelButton, &QPushButton::clicked, this, &TForm_resto::LMDShapeButton2Click);
    connect(buttons.helpButton, &QPushButton::clicked, this, &TForm_resto::LMDShapeButton3Click);
}

void TForm_resto::FormCreate() {
    applyControlTexts(this, restoTexts);
    applyControlTexts(this, recordButtonTexts());
    fields->fillLists();
    consumption->fillLists();
    pages.showFirstPages();
    close_ = CloseRule{};
}

void TForm_resto::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TForm_resto::FormActivate() {
    if (prepared_)
        return;
    // The flag is set first so the entry is prepared only once. Rempli_combo runs after
    // affiche_vin, on the cleared fields.
    prepared_ = true;
    affiche_vin();
    fields->Rempli_combo();
}

// No quantity default is set here; the consumption page's setDefaults covers its own controls, and
// the appended row starts the insert.
void TForm_resto::affiche_vin() {
    fields->clear();
    const QString bottle = byLanguage(QStringLiteral("Bouteille"), QStringLiteral("Bottle"));
    if (fields->formatb->findText(bottle, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        setComboText(fields->formatb, bottle);
    fields->dateachat->setDate(QDate::currentDate());
    consumption->setDefaults();
    picture->setFieldValue(QVariant());
    Datamodule1->base_consome.append();
}

// This runs before validate, so the row holds what was typed even when validation refuses it.
void TForm_resto::lire_screen() {
    FbTable& consome = Datamodule1->base_consome;
    // A refused save may have left the row posted and rolled back: start it again.
    if (consome.state() != FbTable::State::Insert)
        consome.append();
    fields->store(consome);
    consumption->store(consome);
    consome.setField(QStringLiteral("IMAGE"), picture->fieldValue());
}

bool TForm_resto::validate() {
    return validateIdentity(fields->entry()) &&
           validateQuantity(consumption->quantityText(), 8, "La quantité saisie est incorrecte");
}

// The domain text is read once before the try, so the list update after the commit uses the same
// text that was saved.
bool TForm_resto::enregistrement_vin() {
    TDatamodule1& dm = *Datamodule1;
    FbTable& consome = dm.base_consome;
    const WineEntry wine = fields->entry();
    const QString domain = fields->liste_domaine->currentText();
    bool newAppellation = false;
    bool newDomain = false;
    try {
        ActionScope action(dm);
        // The consumption is posted first; the appellation and the domain are added in the same
        // action after it.
        consome.post();
        if (!fields->otherAppellation())
            newAppellation = addAppellation(wine.couleur, wine.pays, wine.region, wine.appellation);
        newDomain =
            addDomain(domain, wine.pays, wine.region, wine.appellation, fields->owner(), true);
        action.commit();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        // The row is appended again only if the failed post took it out of insert state, as
        // lire_screen also checks.
        if (consome.state() != FbTable::State::Insert)
            consome.append();
        return false;
    }
    if (newAppellation)
        fields->addAppellationName(wine.appellation.trimmed());
    if (newDomain)
        fields->addDomainName(domain.trimmed());
    return true;
}

bool TForm_resto::FormCloseQuery() {
    if (!close_.FormCloseQuery())
        return false;
    FbTable& consome = Datamodule1->base_consome;
    if (consome.state() == FbTable::State::Insert)
        consome.cancel();
    return true;
}

void TForm_resto::done(int result) {
    if (FormCloseQuery())
        QDialog::done(result);
}

// sortie_ecran becomes true only after a successful save; done then asks for Accepted, and
// otherwise Rejected, with press_ok set either way so that the CloseRule can tell a refused OK
// from a plain exit.
void TForm_resto::LMDShapeButton1Click() {
    lire_screen();
    if (validate() && enregistrement_vin())
        close_.sortie_ecran = true;
    close_.press_ok = true;
    done(close_.sortie_ecran ? QDialog::Accepted : QDialog::Rejected);
}

// Cancel sets sortie_ecran before done; FormCloseQuery then cancels the pending row.
void TForm_resto::LMDShapeButton2Click() {
    close_.sortie_ecran = true;
    done(QDialog::Rejected);
}

void TForm_resto::LMDShapeButton3Click() {
    openHelp();
}
