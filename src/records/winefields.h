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

class WineFields : public QObject {
    Q_OBJECT
public:
    // Which maturity row the apogee rule looks up: the editor matches colour, country and
    // region; the new wine entry colour and region only.
    enum class MaturityMatch { ColourCountryRegion, ColourRegion };

    // Builds the controls, children of `window`, with their captions in the language in force.
    WineFields(QWidget* window, MaturityMatch match);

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
    void liste_domaineChange();
    void millesimeExit();
    void QuantiteExit();
    void select_touteappelClick();
    // A "." or "," typed in the price becomes the locale's decimal separator; true when handled.
    bool Prix_achatKeyPress(QKeyEvent* key);
    void dateachatCalendarOpen();

    // Runs after the stock edit is left (the placement counts its bottles).
    std::function<void()> onQuantityExit;

    // Shows the record's fields, the remarks memo from REMARQUES (a wine) or REMARQUE (a
    // purchase); columns the table lacks are left alone.
    void load(const FbTable& record);
    // Writes the controls into the record (in edit or insert state), the picture and places
    // excepted; columns the table lacks are skipped.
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

    // ---- controls, as the design names them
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(QWidget* window);
    // Locates a row of the appellation list by its fields; -1 when none.
    int findAppellation(const QStringList& fields, const QStringList& values) const;

    MaturityMatch match_;
    FbQuery appellations_;
    // The price as the record held it and as it was shown (rounded): an untouched price is
    // written back as it was.
    QVariant loadedPrice_;
    QString loadedPriceText_;
    bool priceLoaded_ = false;
};
