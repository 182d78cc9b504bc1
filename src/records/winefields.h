#pragma once
// The identity and purchase fields of a wine record window (the page "Vin" and the remarks
// memo) with the cascade that keeps them consistent: a domain picked fills its region and
// appellation, an appellation fills its country, region and colour and shows its advice
// (keeping time, serving temperature, mark of the vintage), and the ready-to-drink year is
// proposed from the maturity table. The window reads and writes the record through load/store.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <span>

#include "database/dataset.h"
#include "winewindow.h"

class DateCombo;
class FbTable;
class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
struct WineEntry;

// The apogee rule: the vintage plus the maturity of its row, when the vintage is exactly four
// characters that read as an integer ("2015" and 5 give "2020"; "15", "20a5" give nothing).
std::optional<QString> apogeeYear(const QString& vintage, int maturite);
// The mark of a vintage in an appellation's vintage memo ("2015,17" lines): "17"; the last
// matching line wins; nothing when no line matches.
std::optional<QString> vintageMark(const QString& memo, const QString& vintage);

// What differs between the record windows built on these fields, one setup per window: where
// the lists come from and in which order, which controls the window has, and what picking a
// known domain copies into the record. Everything else (the cascade, the checks, the captions)
// is shared.
struct WineFieldsSetup {
    // The colour list: the colour reference table, or the colours the purchases use (the
    // reference table when there is no purchase yet, since a colour is required).
    enum class Colours { Reference, Purchases };
    // "Autre" / "Other" at the top of the country list, or in its alphabetical place.
    enum class Countries { OtherFirst, OtherSorted };
    // The format and mark lists in table order or by name.
    enum class Order { Table, Name };
    // Which maturity row proposes the ready-to-drink year; None: no ready-to-drink year at all.
    enum class Maturity { None, ColourCountryRegion, ColourRegion };
    // When picking a known domain copies its owner: only over an owner the record has, always
    // (an empty one included), or only when the domain has one.
    enum class DomainOwner { WhenRecordHasOne, Always, WhenDomainHasOne };

    Colours colours = Colours::Reference;
    Countries countries = Countries::OtherFirst;
    Order formats = Order::Table;
    Order marks = Order::Table;
    bool stock = true;  // the quantity edit (QUANTITE) on this page
    bool mark = true;   // the mark list (NOTE) on this page
    bool advice = true; // keeping time, serving temperature and vintage mark of the appellation
    Maturity maturity = Maturity::ColourCountryRegion;
    DomainOwner domainOwner = DomainOwner::WhenRecordHasOne;
    bool domainSetsCountry = false;  // the domain's country replaces the record's
    bool unknownDomainClears = true; // an unknown domain empties owner, region and appellation

    // The windows' setups.
    static WineFieldsSetup editor();      // the wine record editor
    static WineFieldsSetup newWine();     // the new wine entry
    static WineFieldsSetup drunkAway();   // a wine drunk away from the cellar
    static WineFieldsSetup purchase();    // the purchase record view
    static WineFieldsSetup consumption(); // the consumption record view
};

class WineFields : public QObject {
    Q_OBJECT
public:
    // Builds the controls the setup asks for, children of `window`, with their captions in the
    // language in force. Controls the setup leaves out stay null.
    WineFields(QWidget* window, const WineFieldsSetup& setup);
    const WineFieldsSetup& setup() const { return setup_; }

    // Fills the lists (colours, countries, regions, formats, marks, places of purchase),
    // sets the region restriction from the option, then the domain and appellation lists.
    void fillLists();

    // ---- the design's routines and handlers
    void rempli_domaine();
    void rempli_appel();
    void Rempli_combo();
    void calcule_apogee();
    void liste_paysChange();
    void Liste_regionChange();
    void Liste_appelChange();
    void Liste_coulChange();
    // A domain picked in the list (the design's liste_domaineChange / liste_domaineClick).
    void liste_domaineChange();
    void millesimeExit();
    void QuantiteExit();
    void select_touteappelClick();
    // A "." or "," typed in the price becomes the locale's decimal separator; true when handled.
    bool Prix_achatKeyPress(QKeyEvent* key);
    void dateachatCalendarOpen();

    // Runs after the stock edit is left (the placement counts its bottles).
    std::function<void()> onQuantityExit;

    // Shows the record's fields, the remarks memo from REMARQUES (a wine), REMARQUE (a
    // purchase) or REMARQUE_ACHAT (a consumption); columns the table lacks are left alone.
    void load(const FbTable& record);
    // Writes the controls into the record (in edit or insert state), the picture and places
    // excepted; columns the table lacks, and controls the window does not have, are skipped.
    void store(FbTable& record) const;
    // Every field empty, no item selected.
    void clear();

    // What validate reads.
    WineEntry entry() const;
    // The catch-all entry of the appellation list is shown.
    bool otherAppellation() const;
    // The stock typed, or nothing when the text is empty or not a number.
    std::optional<int> stock() const;
    // The owner as the record holds it: no value for an empty edit.
    QVariant owner() const;
    // After a save: a new appellation or domain joins its list.
    void addAppellationName(const QString& name);
    void addDomainName(const QString& name);
    // The advice labels back to their idle captions, and no vintage mark.
    void idleAdvice();

    // ---- controls, as the design names them (quantite, Appreciation, apogee and the advice
    // labels only when the setup has them)
    QFrame* TabSheet1 = nullptr; // the page that holds the fields
    QComboBox* liste_domaine = nullptr;
    QComboBox* liste_coul = nullptr;
    QComboBox* liste_pays = nullptr;
    QComboBox* liste_region = nullptr;
    QComboBox* liste_appel = nullptr;
    QCheckBox* select_touteappel = nullptr;
    QLineEdit* Millesime = nullptr;
    QLineEdit* quantite = nullptr;
    QLineEdit* Proprietaire = nullptr;
    QComboBox* lieu = nullptr;
    QLineEdit* Prix_achat = nullptr;
    QLabel* dev = nullptr;
    DateCombo* dateachat = nullptr;
    QComboBox* formatb = nullptr;
    QComboBox* Appreciation = nullptr;
    QLineEdit* apogee = nullptr;
    QLabel* garde = nullptr;
    QLabel* temperature = nullptr;
    QLabel* Note = nullptr;
    QPlainTextEdit* remarque = nullptr; // placed by the window on its remarks page

    // Captions and hints of these controls.
    static std::span<const ControlText> texts();

    // The places of purchase are read when the place is first reached (a scan of every purchase,
    // which a window need not wait for before it shows); this reads them now, keeping the text
    // shown.
    void fillPlaces();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(QWidget* window);
    // Locates a row of the appellation list by its fields; -1 when none.
    int findAppellation(const QStringList& fields, const QStringList& values) const;

    WineFieldsSetup setup_;
    FbQuery appellations_;
    // The price as the record held it and as it was shown (rounded): an untouched price is
    // written back as it was.
    QVariant loadedPrice_;
    QString loadedPriceText_;
    bool priceLoaded_ = false;
    bool placesFilled_ = false;
    // The country shown when the user began choosing one.
    QString countryBeforeChoice_;
};
