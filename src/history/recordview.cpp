/*
 * Shows one purchase or one consumption record for editing, with the history of the purchase it
 * belongs to. A RecordViewKind row, picked by the Kind enum, supplies the table, the list query,
 * the field setup, the texts and the history style. The constructor builds the controls, and
 * FormCreate then calls affiche_vin. affiche_vin locates the record keyed by indice_tri, loads it
 * into the controls, sets previous and next from the list query and leaves the table in edit mode.
 * enregistrement_vin posts the record and any new appellation or domain in one ActionScope. done
 * cancels a pending edit and writes the shown key back to indice_tri.
 */
#include "recordview.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <span>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "platform/headerlist.h"
#include "records/consumptionpage.h"
#include "records/winefields.h"
#include "records/winepicture.h"
#include "records/wineref.h"

namespace {

// For each control name: a French and an English caption, then a French and an English hint.
const ControlText purchaseTexts[] = {
    {"TForm_Zoomachat", "Caractéristiques d'un vin acheté", "Detail on a wine purchased", nullptr,
     nullptr},
    {"LMDShapeButton4", nullptr, nullptr, "Supprime le vin acheté", "Remove the wine purchased"},
    {"quantite", nullptr, nullptr, "Quantité achetée", "Quantity acquired"},
};

// There is no quantite entry here: in this view the quantity is read from the ConsumptionPage, not
// from fields->quantite.
const ControlText consumptionTexts[] = {
    {"TForm_Zoomconso", "Caractéristiques d'un vin consommé", "Detail on wine consumed", nullptr,
     nullptr},
    {"LMDShapeButton4", nullptr, nullptr, "Supprime le vin consommé", "Remove a wine consumed"},
};

// The key column of the list query: affiche_vin looks up the shown record's row by it, and step
// reads the next record's key from it.
const QString keyField = QStringLiteral("CLE");

} // namespace

// What makes the purchase view and the consumption view differ.
struct RecordViewKind {
    // Also the object name of the dialog, and the first control name in its texts.
    const char* windowName;
    // A pointer to a member, resolved against the global Datamodule1 in table(). Every view of a
    // kind therefore works on the same table and cursor.
    FbTable TDatamodule1::*table;
    FbQuery TDatamodule1::*list; // previous and next move through it
    // Makes the field layout that is passed to WineFields.
    WineFieldsSetup (*setup)();
    // When true, a ConsumptionPage is built. It supplies the quantity that validate checks, and it
    // loads and stores its own fields.
    bool consumptionPage;
    // The purchase view writes placeholders and puts the cellar first; the consumption view
    // lists as the wine editor does.
    HistoryStyle historyStyle;
    // Whose history is shown: the purchase's own, or that of the purchase the bottles came from.
    bool ownHistory;
    // The name under which the history list's column widths are set up and are saved on OK.
    const char* widthsKey;
    // Passed to validateQuantity with the fallback text on the next line.
    int quantityMessage;
    const char* quantityFallback;
    // Applied after recordButtonTexts(), for controls of this window only.
    std::span<const ControlText> texts;
};

namespace {

// Indexed by static_cast<int>(Kind), so the rows must stay in the order of Kind: Purchase, then
// Consumption.
const RecordViewKind kinds[] = {
    {"TForm_Zoomachat", &TDatamodule1::base_achete, &TDatamodule1::query_achat,
     &WineFieldsSetup::purchase, false, HistoryStyle::PurchaseView, true, "List_Zoompurchased", 48,
     "La quantité achetée saisie est incorrecte", purchaseTexts},
    {"TForm_Zoomconso", &TDatamodule1::base_consome, &TDatamodule1::query_conso,
     &WineFieldsSetup::consumption, true, HistoryStyle::AsRecorded, false, "List_Zoomconsumed", 16,
     "La quantité consommée saisie est incorrecte", consumptionTexts},
};

} // namespace

// The controls must exist before FormCreate names and fills them. styleWindow sends the window's
// two actions to the OK and Cancel handlers.
HistoryRecordView::HistoryRecordView(Kind kind, QWidget* parent)
    : QDialog(parent), kind_(kinds[static_cast<int>(kind)]) {
    setObjectName(QString::fromLatin1(kind_.windowName));
    buildControls();
    FormCreate();
    styleWindow(
        this, QSize(760, 460), [this] { LMDShapeButton1Click(); },
        [this] { LMDShapeButton2Click(); });
}

HistoryRecordView::~HistoryRecordView() = default;

// Each call resolves the member pointer again, so a locate made here moves the table that other
// windows also use.
FbTable& HistoryRecordView::table() const {
    return Datamodule1->*(kind_.table);
}

FbQuery& HistoryRecordView::list() const {
    return Datamodule1->*(kind_.list);
}

// The consumption page is built only for the consumption view, and its page goes to
// buildWinePages; the purchase view passes nullptr there.
void HistoryRecordView::buildControls() {
    fields = new WineFields(this, kind_.setup());
    picture = new WinePicture(this);
    if (kind_.consumptionPage)
        consumption = new ConsumptionPage(this, false);
    liste_history = makeHistoryList(this, QString::fromLatin1(kind_.widthsKey));
    pages = buildWinePages(this, *fields, *picture, nullptr, liste_history,
                           consumption ? consumption->page : nullptr);
    buttons = makeRecordButtons(this, RecordTools::History);

    auto* main = new QVBoxLayout(this);
    main->addWidget(pages.Page_ajout, 1);
    main->addLayout(buttons.row);

    using View = HistoryRecordView;
    connect(buttons.okButton, &QPushButton::clicked, this, &View::LMDShapeButton1Click);
    connect(buttons.cancelButton, &QPushButton::clicked, this, &View::LMDShapeButton2Click);
    connect(buttons.helpButton, &QPushButton::clicked, this, &View::LMDShapeButton3Click);
    connect(buttons.deleteButton, &QPushButton::clicked, this, &View::LMDShapeButton4Click);
    connect(buttons.previousButton, &QPushButton::clicked, this, &View::LMDShapeButton6Click);
    connect(buttons.nextButton, &QPushButton::clicked, this, &View::LMDShapeButton7Click);
    onHistoryLineOpened(liste_history,
                        [this](const HistoryLine& line) { liste_historyDblClick(line); });
}

// Texts and lists come first, then the record. rempli_appel and Rempli_combo run after
// affiche_vin, on the loaded values. close_ is reset last, so loading counts as no press and no
// exit.
void HistoryRecordView::FormCreate() {
    applyControlTexts(this, recordButtonTexts());
    applyControlTexts(this, kind_.texts);
    fields->fillLists();
    if (consumption)
        consumption->fillLists();
    affiche_vin();
    fields->rempli_appel();
    fields->Rempli_combo();
    pages.showFirstPages();
    close_ = CloseRule{};
}

// key_ is copied from the global indice_tri. When the key is not found, the early return leaves
// the buttons and the history as they were and the table out of edit mode.
void HistoryRecordView::affiche_vin() {
    key_ = indice_tri;
    FbTable& t = table();
    setShownRecord(this, t.tableName(), key_);
    if (!t.locateKey(key_))
        return;
    fields->load(t);
    if (consumption)
        consumption->load(t);
    picture->setFieldValue(t.field(QStringLiteral("IMAGE")));

    // Previous and next follow the rows the list shows; opened from elsewhere (the history of
    // another record), there is none.
    const FbQuery& rows = list();
    // A linear scan; row stays -1 when the list is closed or does not hold the key, which hides
    // both buttons. With 5 rows, row 0 shows only next and row 4 shows only previous.
    int row = -1;
    if (rows.active()) {
        for (int r = 0; r < rows.recordCount() && row < 0; ++r) {
            if (rows.valueAt(r, keyField).toInt() == key_)
                row = r;
        }
    }
    buttons.previousButton->setVisible(row > 0);
    buttons.nextButton->setVisible(row >= 0 && row < rows.recordCount() - 1);

    // The purchase view shows its own key's history. The consumption view shows that of
    // INDICE_ACHETE, the purchase the bottles came from.
    const int purchase = kind_.ownHistory ? key_ : t.field(QStringLiteral("INDICE_ACHETE")).toInt();
    showHistory(liste_history, purchase, kind_.historyStyle);
    editShown();
}

// The table is located again because other code may have moved its cursor. Nothing happens when
// the record is gone.
void HistoryRecordView::editShown() {
    FbTable& t = table();
    if (t.locateKey(key_))
        t.edit();
}

// The quantity is checked only when the identity passes, since && stops at the first failure.
bool HistoryRecordView::validate() {
    const QString quantity = consumption ? consumption->quantityText() : fields->quantite->text();
    return validateIdentity(fields->entry()) &&
           validateQuantity(quantity, kind_.quantityMessage, kind_.quantityFallback);
}

// The entry and the domain text are taken before the action starts. After the commit they add any
// new names to the combos, so the lists never show a name that a refused save did not write.
bool HistoryRecordView::enregistrement_vin() {
    TDatamodule1& dm = *Datamodule1;
    FbTable& t = table();
    const WineEntry wine = fields->entry();
    const QString domain = fields->liste_domaine->currentText();
    bool newAppellation = false;
    bool newDomain = false;
    try {
        // Posting the record and adding the appellation and the domain count as one action only
        // once commit is reached.
        ActionScope action(dm);
        if (!t.locateKey(key_))
            return true; // the record is gone: nothing left to save
        t.edit();
        fields->store(t);
        if (consumption)
            consumption->store(t);
        if (picture->changed())
            t.setField(QStringLiteral("IMAGE"), picture->fieldValue());
        t.post();
        // An appellation is recorded only when it is not the "other" choice. addAppellation and
        // addDomain report whether the name was new.
        if (!fields->otherAppellation())
            newAppellation = addAppellation(wine.couleur, wine.pays, wine.region, wine.appellation);
        newDomain =
            addDomain(domain, wine.pays, wine.region, wine.appellation, fields->owner(), true);
        action.commit();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        editShown();
        return false;
    }
    if (newAppellation)
        fields->addAppellationName(wine.appellation.trimmed());
    if (newDomain)
        fields->addDomainName(domain.trimmed());
    editShown();
    return true;
}

// close_ decides first. A refusal leaves the table in edit mode. When the window closes, a pending
// edit is cancelled, so no record stays open for edit behind it.
bool HistoryRecordView::FormCloseQuery() {
    if (!close_.FormCloseQuery())
        return false;
    FbTable& t = table();
    if (t.state() == FbTable::State::Edit)
        t.cancel();
    return true;
}

// Every way of closing, buttons included, passes through here, and so through FormCloseQuery.
void HistoryRecordView::done(int result) {
    if (!FormCloseQuery())
        return;
    // The caller goes back to the record shown last.
    indice_tri = key_;
    QDialog::done(result);
}

// sortie_ecran is set only by a valid, saved record, while press_ok is set in every case.
// close_.FormCloseQuery sees both flags and decides whether the failed case closes.
void HistoryRecordView::LMDShapeButton1Click() {
    if (validate() && enregistrement_vin())
        close_.sortie_ecran = true;
    close_.press_ok = true;
    liste_history->saveWidths(QString::fromLatin1(kind_.widthsKey));
    done(close_.sortie_ecran ? QDialog::Accepted : QDialog::Rejected);
}

void HistoryRecordView::LMDShapeButton2Click() {
    close_.sortie_ecran = true;
    done(QDialog::Rejected);
}

void HistoryRecordView::LMDShapeButton3Click() {
    openHelp();
}

// deleted_ tells the caller the record is gone. When another window has already removed it,
// locateKey fails, nothing is deleted and the window still closes as deleted.
void HistoryRecordView::LMDShapeButton4Click() {
    FbTable& t = table();
    // What was typed is dropped, not saved, whatever the answer; the controls keep it while the
    // window stays open.
    if (t.state() == FbTable::State::Edit)
        t.cancel();
    if (confirm(byLanguage("Voulez vous supprimer ce vin ?",
                           "Do you want to delete this wine ?")) != confirm_yes) {
        editShown();
        return;
    }
    try {
        ActionScope action(*Datamodule1);
        if (t.locateKey(key_))
            t.deleteRecord();
        action.commit();
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        editShown();
        return;
    }
    deleted_ = true;
    close_.sortie_ecran = true;
    done(QDialog::Accepted);
}

// The shown record is saved before moving. A failed check or save keeps the window on it. The
// position is found again by key, because the list cursor may have moved since affiche_vin.
void HistoryRecordView::step(int delta) {
    if (!validate() || !enregistrement_vin())
        return;
    FbQuery& rows = list();
    if (!rows.active() || !rows.locate(keyField, key_))
        return;
    // A shown row at recNo 0 with delta -1 gives target -1, and nothing moves. At the last row,
    // delta +1 gives recordCount, which is refused too.
    const int target = rows.recNo() + delta;
    if (target < 0 || target >= rows.recordCount())
        return;
    rows.moveTo(target);
    // affiche_vin reads indice_tri, so the new key must be set first. The refills around it follow
    // the same order as in FormCreate.
    indice_tri = rows.field(keyField).toInt();
    fields->rempli_domaine();
    affiche_vin();
    fields->rempli_appel();
    fields->Rempli_combo();
}

void HistoryRecordView::LMDShapeButton6Click() {
    step(-1);
}

void HistoryRecordView::LMDShapeButton7Click() {
    step(1);
}

// openHistoryRecord can edit or move the shared table. Afterwards the record is located again and
// the history is rebuilt before edit mode returns.
void HistoryRecordView::liste_historyDblClick(const HistoryLine& line) {
    if (!openHistoryRecord(line))
        return;
    FbTable& t = table();
    if (!t.locateKey(key_))
        return;
    const int purchase = kind_.ownHistory ? key_ : t.field(QStringLiteral("INDICE_ACHETE")).toInt();
    showHistory(liste_history, purchase, kind_.historyStyle);
    editShown();
}
