/*
 * Builds and drives the wine-description fields shared by several record windows. The constructor
 * lays the controls out on a grid according to a WineFieldsSetup, whose presets decide which
 * optional controls exist (quantity, mark, ready-to-drink year, advice) and how lists and domain
 * choices behave. fillLists then loads the combos from the database. After that, user choices in
 * the colour, country, region, appellation and domain lists cascade through Rempli_combo and
 * calcule_apogee to fill related fields, the appellation advice and the year. load and store move
 * values between the controls and whichever columns a record's table has, and clear empties the
 * controls.
 */
#include "winefields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QVBoxLayout>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "platform/datecombo.h"
#include "wineref.h"

namespace {

// Keyed by the same object names that build gives the widgets, so a name changed in one place must
// change in the other. Each entry holds two French/English pairs, with null where a pair is
// unused.
const ControlText fieldTexts[] = {
    {"Label8", "Domaine ou Château :", "Domain or Chateau :", nullptr, nullptr},
    {"Label7", "Couleur :", "Colour :", nullptr, nullptr},
    {"Label6", "Pays :", "Country :", nullptr, nullptr},
    {"Label9", "Région :", "Region :", nullptr, nullptr},
    {"Label10", "Appellation :", "Appellation :", nullptr, nullptr},
    {"Label3", "Millésime :", "Vintage :", nullptr, nullptr},
    {"Label4", "Quantité :", "Quantity :", nullptr, nullptr},
    {"Label20", "Propriétaire :", "Producer :", nullptr, nullptr},
    {"Label5", "Lieu d'achat :", "Source/Vendor :", nullptr, nullptr},
    {"Label16", "Prix :", "Price :", nullptr, nullptr},
    {"Label11", "Date d'achat :", "Date acquired :", nullptr, nullptr},
    {"Label13", "Format Bouteille :", "Bottle format :", nullptr, nullptr},
    {"Label12", "Appréciation :", "Opinion :", nullptr, nullptr},
    // The heading of the appellation's advice; in English the ready-to-drink year below has
    // the words the design gave both.
    {"Label2", "Apogée :", "Advice :", nullptr, nullptr},
    {"Label17", "Année d'apogée :", "Ready to drink :", nullptr, nullptr},
    {"liste_domaine", nullptr, nullptr, "Nom du domaine ou du château", "Domain or chateau"},
    {"liste_coul", nullptr, nullptr, "Couleur", "Colour"},
    {"liste_pays", nullptr, nullptr, "Pays", "Country"},
    {"liste_region", nullptr, nullptr, "Région", "Region"},
    {"liste_appel", nullptr, nullptr, "Appellation", "Appellation"},
    {"Millesime", nullptr, nullptr, "Millésime", "Vintage"},
    {"quantite", nullptr, nullptr, "Quantité", "Quantity"},
    {"Proprietaire", nullptr, nullptr, "Nom du propriétaire", "Producer"},
    {"lieu", nullptr, nullptr, "Lieu d'achat", "Source/Vendor"},
    {"Prix_achat", nullptr, nullptr, "Prix unitaire", "Unit price"},
    {"dateachat", nullptr, nullptr, "Date d'achat", "Date acquired"},
    {"formatb", nullptr, nullptr, "Format de bouteille", "Bottle format"},
    {"Appreciation", nullptr, nullptr, "Votre appréciation", "Your opinion"},
    {"apogee", nullptr, nullptr, "arrive à apogée en...", "Ready to drink year"},
    {"remarque", nullptr, nullptr, "Remarques sur le vin", "Comments"},
    {"select_touteappel", "Afficher seulement les appellations de la région",
     "Only display appellations of the selected region",
     "Seules les appellations d'une région seront affichées",
     "Only display appellations of the selected region"},
};

// rempli_appel reads the appellation name by index 0, so it must stay the first column. Other
// reads go by column name. A name can have one row per colour.
const QString kAppellationSql = QStringLiteral(
    "select appellation,region,pays,couleur,garde_fr,garde_us,temperature_fr,temperature_us,"
    "millesime from VTRO_APPELLATION");

// The parent owns the widget. The object name is what the texts table is keyed on.
template <class W> W* named(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// NoInsert keeps Enter from adding the typed text to the list as a new item.
QComboBox* comboWithTyping(QWidget* parent, const char* name, int maxLength) {
    auto* combo = named<QComboBox>(parent, name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setMaxLength(maxLength);
    return combo;
}

QComboBox* dropDownList(QWidget* parent, const char* name) {
    auto* combo = named<QComboBox>(parent, name);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    return combo;
}

// Index −1 leaves the refilled combo showing no choice rather than its first item.
void fillCombo(QComboBox* combo, const QStringList& items) {
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
}

// Blank text, once trimmed, is stored as null rather than as an empty string.
QVariant textOrNull(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// Prices are shown without group separators so that they read back as typed.
QString priceText(const QVariant& value) {
    // Null shows an empty edit. Otherwise 1234.5 shows as "1234.50", or "1234,50" with a comma
    // mark, and priceValue can read either back.
    if (value.isNull() || !value.isValid())
        return QString();
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value.toDouble(), 'f', 2);
}

// The edit only accepts digits and one separator, "." or ",", whatever the locale.
QVariant priceValue(const QString& text) {
    // Spaces are removed and a comma becomes a dot so the C locale parses either mark, e.g. "12,5"
    // gives 12.5. Text that does not parse gives null, not zero.
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    if (t.isEmpty())
        return QVariant();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(t, &ok);
    return ok ? QVariant(v) : QVariant();
}

// The memo of remarks on the wine: REMARQUES in the cellar, REMARQUE in the purchases,
// REMARQUE_ACHAT in the consumptions.
QString remarksColumn(const TableDef& def) {
    // The first of these names that the table has is used. A table with none gives an empty name,
    // and load and store then leave the remarks alone.
    for (const char* name : {"REMARQUES", "REMARQUE", "REMARQUE_ACHAT"}) {
        if (const ColumnDef* c = def.column(QString::fromLatin1(name)))
            return c->name;
    }
    return QString();
}

} // namespace

// Only a four-character vintage that parses as a number counts. "2015" with maturite 8 gives
// "2023"; "15" gives nothing. calcule_apogee passes 0 just to check the vintage.
std::optional<QString> apogeeYear(const QString& vintage, int maturite) {
    const QString v = vintage.trimmed();
    bool ok = false;
    const int year = v.toInt(&ok);
    if (v.size() != 4 || !ok)
        return std::nullopt;
    return QString::number(year + maturite);
}

// A line whose first four characters equal the vintage gives the two characters after a
// one-character gap, e.g. "2015 17" gives "17". A later matching line overrides an earlier one.
// Stripping CR lets CRLF memos match too.
std::optional<QString> vintageMark(const QString& memo, const QString& vintage) {
    std::optional<QString> mark;
    const QString v = vintage.trimmed();
    if (v.isEmpty())
        return mark;
    for (QString line : memo.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.left(4) == v)
            mark = line.mid(5, 2);
    }
    return mark;
}

// The defaults. Each preset below starts from them and changes a few members.
WineFieldsSetup WineFieldsSetup::editor() {
    return {};
}

WineFieldsSetup WineFieldsSetup::newWine() {
    WineFieldsSetup s;
    s.maturity = Maturity::ColourRegion;
    return s;
}

// Colours come from past purchases, the country list is sorted and formats go by name. There is no
// quantity, mark, advice or year. A known domain always sets the owner and country, and an unknown
// one changes nothing.
WineFieldsSetup WineFieldsSetup::drunkAway() {
    WineFieldsSetup s;
    s.colours = Colours::Purchases;
    s.countries = Countries::OtherSorted;
    s.formats = Order::Name;
    s.stock = false;
    s.mark = false;
    s.advice = false;
    s.maturity = Maturity::None;
    s.domainOwner = DomainOwner::Always;
    s.domainSetsCountry = true;
    s.unknownDomainClears = false;
    return s;
}

WineFieldsSetup WineFieldsSetup::purchase() {
    WineFieldsSetup s;
    s.formats = Order::Name;
    s.mark = false;
    s.advice = false;
    s.maturity = Maturity::None;
    s.domainOwner = DomainOwner::Always;
    s.unknownDomainClears = false;
    return s;
}

WineFieldsSetup WineFieldsSetup::consumption() {
    WineFieldsSetup s = purchase();
    s.stock = false;
    s.domainOwner = DomainOwner::WhenDomainHasOne;
    return s;
}

std::span<const ControlText> WineFields::texts() {
    return fieldTexts;
}

// Datamodule1 is dereferenced here, so it must exist first. Texts are applied after build because
// they look the new widgets up. The lists stay empty until fillLists runs.
WineFields::WineFields(QWidget* window, const WineFieldsSetup& setup)
    : QObject(window), setup_(setup), appellations_(*Datamodule1) {
    build(window);
    applyControlTexts(window, texts());
    idleAdvice();
    dev->setText(new_devise());
    dateachatCalendarOpen();
}

// Column 0 and 1 hold the origin lists, plus the advice on rows 6 to 8 when it is enabled. Columns
// 3 and 4 hold the purchase fields. Columns 1 and 4 share extra width 3:2, and column 2 is a fixed
// gap.
void WineFields::build(QWidget* window) {
    TabSheet1 = named<QFrame>(window, "TabSheet1");
    auto* grid = new QGridLayout(TabSheet1);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(4, 2);
    grid->setColumnMinimumWidth(2, 18);

    auto label = [&](const char* name) { return named<QLabel>(TabSheet1, name); };
    auto left = [&](int row, const char* labelName, QWidget* field) {
        grid->addWidget(label(labelName), row, 0);
        grid->addWidget(field, row, 1);
    };
    auto right = [&](int row, const char* labelName, QWidget* field) {
        grid->addWidget(label(labelName), row, 3);
        grid->addWidget(field, row, 4);
    };

    liste_domaine = comboWithTyping(TabSheet1, "liste_domaine", 255);
    liste_coul = dropDownList(TabSheet1, "liste_coul");
    liste_pays = dropDownList(TabSheet1, "liste_pays");
    liste_region = dropDownList(TabSheet1, "liste_region");
    select_touteappel = named<QCheckBox>(TabSheet1, "select_touteappel");
    liste_appel = comboWithTyping(TabSheet1, "liste_appel", 50);
    left(0, "Label8", liste_domaine);
    left(1, "Label7", liste_coul);
    left(2, "Label6", liste_pays);
    left(3, "Label9", liste_region);
    grid->addWidget(select_touteappel, 4, 1);
    left(5, "Label10", liste_appel);

    if (setup_.advice) {
        // The advice of the appellation, under it.
        auto* advice = new QVBoxLayout;
        // The heading spans the three rows of the keeping, temperature and mark labels,
        // top-aligned beside them.
        advice->setSpacing(2);
        garde = named<QLabel>(TabSheet1, "garde");
        temperature = named<QLabel>(TabSheet1, "temperature");
        Note = named<QLabel>(TabSheet1, "Note");
        for (QLabel* l : {garde, temperature, Note})
            advice->addWidget(l);
        auto* adviceTitle = label("Label2");
        adviceTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(adviceTitle, 6, 0, 3, 1);
        grid->addLayout(advice, 6, 1, 3, 1);
    }

    Millesime = named<QLineEdit>(TabSheet1, "Millesime");
    Millesime->setMaxLength(4);
    Millesime->setMaximumWidth(90);
    // Up to six digits only, so stock() fails to parse only an empty edit.
    if (setup_.stock) {
        quantite = named<QLineEdit>(TabSheet1, "quantite");
        quantite->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\d{0,6}")), quantite));
        quantite->setMaximumWidth(90);
    }
    Proprietaire = named<QLineEdit>(TabSheet1, "Proprietaire");
    Proprietaire->setMaxLength(255);
    lieu = comboWithTyping(TabSheet1, "lieu", 255);
    // Filtering both the combo and its line edit lets the first focus or click fill the places
    // list on demand; see eventFilter.
    lieu->installEventFilter(this);
    lieu->lineEdit()->installEventFilter(this);
    Prix_achat = named<QLineEdit>(TabSheet1, "Prix_achat");
    // Up to nine digits, then an optional dot or comma with up to four decimals. The key filter
    // replaces the separator typed with the locale's.
    Prix_achat->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,9}([.,]\\d{0,4})?")), Prix_achat));
    Prix_achat->installEventFilter(this);
    dev = named<QLabel>(TabSheet1, "dev");
    dateachat = named<DateCombo>(TabSheet1, "dateachat");
    formatb = dropDownList(TabSheet1, "formatb");
    if (setup_.mark)
        Appreciation = dropDownList(TabSheet1, "Appreciation");
    if (setup_.maturity != WineFieldsSetup::Maturity::None) {
        apogee = named<QLineEdit>(TabSheet1, "apogee");
        apogee->setMaxLength(4);
        apogee->setMaximumWidth(90);
    }

    // The right column holds the controls this window has, one under the other.
    int row = 0;
    // next skips controls this setup did not create, so the rows stay consecutive. The price row
    // is added by hand because it is a layout.
    const auto next = [&](const char* labelName, QWidget* field) {
        if (field)
            right(row++, labelName, field);
    };
    next("Label3", Millesime);
    next("Label4", quantite);
    next("Label20", Proprietaire);
    next("Label5", lieu);
    auto* price = new QHBoxLayout;
    price->addWidget(Prix_achat, 1);
    price->addWidget(dev);
    grid->addWidget(label("Label16"), row, 3);
    grid->addLayout(price, row++, 4);
    next("Label11", dateachat);
    next("Label13", formatb);
    next("Label12", Appreciation);
    next("Label17", apogee);
    // The stretch row goes below the last used row and below the left column: row 6 after its six
    // rows, or row 9 after the advice rows. That way the rows keep their natural height.
    grid->setRowStretch(std::max(row, setup_.advice ? 9 : 6), 1);

    remarque = named<QPlainTextEdit>(window, "remarque");
    remarque->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // activated and textEdited come only from the user, so values set by code in load or in the
    // cascade do not start it again.
    connect(liste_coul, &QComboBox::activated, this, &WineFields::Liste_coulChange);
    // The list reports every choice, also of the country it already showed: only a country that
    // changes takes the appellation away.
    liste_pays->installEventFilter(this);
    connect(liste_pays, &QComboBox::activated, this, [this] {
        if (comboText(liste_pays) != countryBeforeChoice_)
            liste_paysChange();
    });
    connect(liste_region, &QComboBox::activated, this, &WineFields::Liste_regionChange);
    connect(liste_appel, &QComboBox::activated, this, &WineFields::Liste_appelChange);
    connect(liste_appel->lineEdit(), &QLineEdit::textEdited, this, &WineFields::Liste_appelChange);
    connect(liste_domaine, &QComboBox::activated, this, &WineFields::liste_domaineChange);
    connect(Millesime, &QLineEdit::editingFinished, this, &WineFields::millesimeExit);
    if (quantite)
        connect(quantite, &QLineEdit::editingFinished, this, &WineFields::QuantiteExit);
    connect(select_touteappel, &QCheckBox::toggled, this, &WineFields::select_touteappelClick);
}

// Blank colours are removed before the emptiness test, so purchases with only null colours still
// fall back to the colour table. The "other" entry heads the country and region lists, and in
// OtherSorted it is sorted along with the countries. The marks end with the "none" entry. The
// places are emptied and marked unfilled so fillPlaces reloads them.
void WineFields::fillLists() {
    QStringList colours;
    if (setup_.colours == WineFieldsSetup::Colours::Purchases)
        colours = queryColumn(
            QStringLiteral("select COULEUR from VTRO_PURCHASE GROUP BY COULEUR ORDER BY COULEUR"));
    colours.removeAll(QString());
    if (colours.isEmpty())
        colours = queryColumn(
            QStringLiteral("select COULEUR from VTRO_COLOUR GROUP BY COULEUR ORDER BY COULEUR"));
    fillCombo(liste_coul, colours);
    QStringList countries{lib_autre[anglais]};
    countries << queryColumn(QStringLiteral("select PAYS from VTRO_COUNTRY ORDER BY PAYS"));
    if (setup_.countries == WineFieldsSetup::Countries::OtherSorted)
        sortNames(countries);
    fillCombo(liste_pays, countries);
    QStringList regions{lib_autre[anglais]};
    regions << queryColumn(QStringLiteral("select REGION from VTRO_REGION ORDER BY REGION"));
    fillCombo(liste_region, regions);
    fillCombo(formatb,
              queryColumn(setup_.formats == WineFieldsSetup::Order::Name
                              ? QStringLiteral("select FORMAT from VTRO_FORMAT ORDER BY FORMAT")
                              : QStringLiteral("select FORMAT from VTRO_FORMAT ORDER BY CLE")));
    if (Appreciation) {
        QStringList marks =
            queryColumn(setup_.marks == WineFieldsSetup::Order::Name
                            ? QStringLiteral("select NOTE from VTRO_NOTE ORDER BY NOTE")
                            : QStringLiteral("select NOTE from VTRO_NOTE ORDER BY CLE"));
        marks << lib_aucune[anglais];
        fillCombo(Appreciation, marks);
    }

    lieu->clear();
    lieu->setEditText(QString());
    placesFilled_ = false;

    {
        // The blocker stops the restored state from firing select_touteappelClick, since
        // rempli_appel runs just after.
        const QSignalBlocker quiet(select_touteappel);
        select_touteappel->setChecked(select_app);
    }
    rempli_domaine();
    rempli_appel();
}

// The text shown is saved before the refill and set back after it.
void WineFields::rempli_domaine() {
    const QString shown = liste_domaine->currentText();
    QStringList names = distinctTexts(QStringLiteral("select DOMAINE from VTRO_DOMAINE"));
    sortNames(names);
    liste_domaine->clear();
    liste_domaine->addItems(names);
    setComboText(liste_domaine, shown);
}

// With the region filter on, only that region's rows are queried and the "other appellation" entry
// is left out. Otherwise every row is loaded and the entry added. The query stays open:
// Rempli_combo finds advice only among the rows loaded here.
void WineFields::rempli_appel() {
    QString sql = kAppellationSql;
    QVariantList params;
    if (select_touteappel->isChecked()) {
        sql += QStringLiteral(" where region=?");
        params << comboText(liste_region).trimmed();
    }
    appellations_.setSql(sql);
    appellations_.setParams(params);
    appellations_.open();

    // A name stands once however many colours it has.
    QStringList names;
    QSet<QString> seen;
    for (int r = 0; r < appellations_.recordCount(); ++r) {
        const QVariant v = appellations_.valueAt(r, 0);
        if (v.isNull())
            continue;
        const QString name = v.toString();
        if (!seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    }
    if (!select_touteappel->isChecked())
        names << lib_autre_appel[anglais];
    sortNames(names);
    const QString shown = liste_appel->currentText();
    liste_appel->clear();
    liste_appel->addItems(names);
    setComboText(liste_appel, shown);
}

// Returns the first row whose named columns equal the given texts exactly, or −1 if none does. A
// null never matches. fields and values pair by index, so values must be at least as long as
// fields.
int WineFields::findAppellation(const QStringList& fields, const QStringList& values) const {
    for (int r = 0; r < appellations_.recordCount(); ++r) {
        bool all = true;
        for (int f = 0; f < fields.size() && all; ++f) {
            const QVariant v = appellations_.valueAt(r, fields[f]);
            all = !v.isNull() && v.toString() == values[f];
        }
        if (all)
            return r;
    }
    return -1;
}

// Puts the bare captions back in the advice labels. It does nothing when this window has none.
void WineFields::idleAdvice() {
    if (!setup_.advice)
        return;
    temperature->setText(
        byLanguage(QStringLiteral("Température :"), QStringLiteral("Temperature :")));
    garde->setText(byLanguage(QStringLiteral("Garde :"), QStringLiteral("Aging :")));
    // The vintage's mark is advice of the same appellation: it goes with the rest.
    Note->clear();
}

// The first lookup, by name alone, sets the region and country, and sets the colour only when none
// is chosen. Keeping, temperature and mark differ per colour, so they need a second lookup by name
// and colour. A missing row leaves the advice blank, as idleAdvice left it.
void WineFields::Rempli_combo() {
    idleAdvice();
    if (otherAppellation())
        return;
    const QString name = liste_appel->currentText().trimmed();
    int row = findAppellation({QStringLiteral("APPELLATION")}, {name});
    if (row < 0)
        return;
    setComboText(liste_region, appellations_.valueAt(row, QStringLiteral("REGION")).toString());
    setComboText(liste_pays, appellations_.valueAt(row, QStringLiteral("PAYS")).toString());
    if (comboText(liste_coul).isEmpty())
        setComboText(liste_coul, appellations_.valueAt(row, QStringLiteral("COULEUR")).toString());
    if (!setup_.advice)
        return;

    row = findAppellation({QStringLiteral("APPELLATION"), QStringLiteral("COULEUR")},
                          {name, comboText(liste_coul).trimmed()});
    if (row < 0)
        return;
    const bool english = anglais == 1;
    const QVariant keeping = appellations_.valueAt(row, english ? QStringLiteral("GARDE_US")
                                                                : QStringLiteral("GARDE_FR"));
    const QVariant serving = appellations_.valueAt(row, english ? QStringLiteral("TEMPERATURE_US")
                                                                : QStringLiteral("TEMPERATURE_FR"));
    if (!keeping.isNull())
        garde->setText(byLanguage(QStringLiteral("Garde : "), QStringLiteral("Aging : ")) +
                       keeping.toString());
    if (!serving.isNull())
        temperature->setText(
            byLanguage(QStringLiteral("Température : "), QStringLiteral("Temperature : ")) +
            serving.toString());
    // The mark comes from the same row's MILLESIME memo, matched to the vintage typed, and shows
    // as e.g. "17/20".
    const auto mark = vintageMark(
        appellations_.valueAt(row, QStringLiteral("MILLESIME")).toString(), Millesime->text());
    if (mark)
        Note->setText(byLanguage(QStringLiteral("Note : "), QStringLiteral("Mark : ")) + *mark +
                      QStringLiteral("/20"));
}

// Needs the year control and a valid four-digit vintage. The maturity table is searched by colour
// and region, and also by country in ColourCountryRegion. MATURITE is added to the vintage: 2015 +
// 8 gives "2023". If nothing is found, the year already in the edit stays.
void WineFields::calcule_apogee() {
    if (!apogee)
        return;
    const QString vintage = Millesime->text().trimmed();
    if (!apogeeYear(vintage, 0))
        return;
    FbTable& maturity = Datamodule1->base_mature;
    const QString colour = comboText(liste_coul);
    const QString region = comboText(liste_region);
    const bool found = setup_.maturity == WineFieldsSetup::Maturity::ColourCountryRegion
                           ? maturity.locate({QStringLiteral("COULEUR"), QStringLiteral("PAYS"),
                                              QStringLiteral("REGION")},
                                             {colour, comboText(liste_pays), region})
                           : maturity.locate({QStringLiteral("COULEUR"), QStringLiteral("REGION")},
                                             {colour, region});
    if (found)
        apogee->setText(*apogeeYear(vintage, maturity.field(QStringLiteral("MATURITE")).toInt()));
}

void WineFields::Liste_coulChange() {
    Rempli_combo();
    calcule_apogee();
}

void WineFields::Liste_appelChange() {
    Rempli_combo();
    calcule_apogee();
}

// The appellation list is re-queried only when it is filtered by region. The appellation shown is
// kept.
void WineFields::Liste_regionChange() {
    if (select_touteappel->isChecked())
        rempli_appel();
    calcule_apogee();
}

// A new country clears the chosen appellation unless it is the "other appellation" entry.
void WineFields::liste_paysChange() {
    if (select_touteappel->isChecked())
        rempli_appel();
    if (!liste_appel->currentText().isEmpty() && !otherAppellation())
        setComboText(liste_appel, QString());
    calcule_apogee();
}

void WineFields::select_touteappelClick() {
    rempli_appel();
}

// The year is recalculated first. The advice then follows, with a vintage mark for the year just
// typed.
void WineFields::millesimeExit() {
    calcule_apogee();
    Rempli_combo();
}

void WineFields::QuantiteExit() {
    if (onQuantityExit)
        onQuantityExit();
}

// The chosen name goes back into the combo trimmed. A known domain fills the owner according to
// domainOwner: always, only over an owner already typed, or only when the domain has one. It sets
// the country when domainSetsCountry is true, then the region and appellation. The list is
// refreshed between these two so a region-filtered list holds the appellation. An unknown domain
// either clears owner, region and appellation, or returns before the cascade.
void WineFields::liste_domaineChange() {
    const QString name = liste_domaine->currentText().trimmed();
    if (name != liste_domaine->currentText())
        setComboText(liste_domaine, name);
    FbTable& domains = Datamodule1->base_domaine;
    if (domains.locate({QStringLiteral("DOMAINE")}, {name})) {
        const QVariant owner = domains.field(QStringLiteral("PROPRIETAIRE"));
        const bool copyOwner =
            setup_.domainOwner == WineFieldsSetup::DomainOwner::Always ||
            (setup_.domainOwner == WineFieldsSetup::DomainOwner::WhenRecordHasOne &&
             !Proprietaire->text().isEmpty()) ||
            (setup_.domainOwner == WineFieldsSetup::DomainOwner::WhenDomainHasOne &&
             !owner.isNull());
        if (copyOwner)
            Proprietaire->setText(owner.toString().trimmed());
        if (setup_.domainSetsCountry)
            setComboText(liste_pays, domains.text(QStringLiteral("PAYS")).trimmed());
        setComboText(liste_region, domains.text(QStringLiteral("REGION")).trimmed());
        if (select_touteappel->isChecked())
            rempli_appel();
        setComboText(liste_appel, domains.text(QStringLiteral("APPELLATION")).trimmed());
    } else if (setup_.unknownDomainClears) {
        Proprietaire->clear();
        setComboText(liste_region, QString());
        setComboText(liste_appel, QString());
    } else {
        return;
    }
    Rempli_combo();
    calcule_apogee();
}

// Only a dot or comma that differs from the locale's decimal mark is taken over: the locale's mark
// is inserted and the key swallowed. In a comma locale, "." inserts ","; a typed "," passes on to
// the validator.
bool WineFields::Prix_achatKeyPress(QKeyEvent* key) {
    const QString typed = key->text();
    if (typed != QStringLiteral(".") && typed != QStringLiteral(","))
        return false;
    const QString separator = QLocale().decimalPoint();
    if (typed == separator)
        return false;
    Prix_achat->insert(separator);
    return true;
}

// Runs once until fillLists resets the flag. The blocker keeps the refill and restored text from
// reaching slots connected to lieu. A query error propagates to eventFilter.
void WineFields::fillPlaces() {
    if (placesFilled_)
        return;
    placesFilled_ = true;
    // The engine keeps each place once: a long history need not travel row by row.
    QStringList places = distinctTexts(
        QStringLiteral("select distinct LIEU from VTRO_PURCHASE where LIEU is not null"));
    sortNames(places);
    const QString shown = lieu->currentText();
    const QSignalBlocker quiet(lieu);
    fillCombo(lieu, places);
    setComboText(lieu, shown);
}

bool WineFields::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == lieu || watched == lieu->lineEdit()) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)) {
        // Nothing may leave an event filter: a refusal of the engine is told once, and the place
        // can still be typed.
        try {
            fillPlaces();
        } catch (const fb::Error& e) {
            showDatabaseError(e);
        }
    }
    // Every choice in the list starts with one of these, while it still shows the country before.
    if (watched == liste_pays &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress ||
         event->type() == QEvent::Wheel))
        countryBeforeChoice_ = comboText(liste_pays);
    // Returning true swallows the key, so the validator sees only the separator inserted in its
    // place.
    if (watched == Prix_achat && event->type() == QEvent::KeyPress)
        return Prix_achatKeyPress(static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
}

void WineFields::dateachatCalendarOpen() {
    setTodayCaption(dateachat);
}

// Compares with the "other appellation" entry in the current language only.
bool WineFields::otherAppellation() const {
    return liste_appel->currentText() == lib_autre_appel[anglais];
}

// Empty when this window has no quantity control or its text is empty.
std::optional<int> WineFields::stock() const {
    if (!quantite)
        return std::nullopt;
    bool ok = false;
    const int n = quantite->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

QVariant WineFields::owner() const {
    return textOrNull(Proprietaire->text());
}

WineEntry WineFields::entry() const {
    WineEntry e;
    e.couleur = comboText(liste_coul);
    e.pays = comboText(liste_pays);
    e.region = comboText(liste_region);
    e.appellation = liste_appel->currentText();
    e.millesime = Millesime->text();
    e.anneeConso = apogee ? apogee->text() : QString();
    e.quantite = quantite ? quantite->text() : QString();
    return e;
}

void WineFields::addAppellationName(const QString& name) {
    addSorted(liste_appel, name);
}

void WineFields::addDomainName(const QString& name) {
    addSorted(liste_domaine, name);
}

// Only columns the record's table has are read, so one method serves each table. The loaded price
// is kept both as a value and as the text shown. store can then write back e.g. 12.3456 unchanged
// rather than the 12.35 the edit shows. Memo CRLF line ends become LF for the editor.
void WineFields::load(const FbTable& record) {
    const TableDef& def = record.def();
    auto has = [&](const char* name) { return def.column(QString::fromLatin1(name)) != nullptr; };
    auto text = [&](const char* name) { return record.text(QString::fromLatin1(name)).trimmed(); };
    if (has("DOMAINE"))
        setComboText(liste_domaine, text("DOMAINE"));
    if (has("COULEUR"))
        setComboText(liste_coul, text("COULEUR"));
    if (has("PAYS"))
        setComboText(liste_pays, text("PAYS"));
    if (has("REGION"))
        setComboText(liste_region, text("REGION"));
    if (has("APPELLATION"))
        setComboText(liste_appel, text("APPELLATION"));
    if (has("MILLESIME"))
        Millesime->setText(text("MILLESIME"));
    if (quantite && has("QUANTITE")) {
        const QVariant q = record.field(QStringLiteral("QUANTITE"));
        // A null quantity shows as empty rather than 0.
        quantite->setText(q.isNull() ? QString() : QString::number(q.toInt()));
    }
    if (has("PROPRIETAIRE"))
        Proprietaire->setText(text("PROPRIETAIRE"));
    if (has("LIEU"))
        setComboText(lieu, text("LIEU"));
    if (has("PRIX_ACHAT")) {
        loadedPrice_ = record.field(QStringLiteral("PRIX_ACHAT"));
        loadedPriceText_ = priceText(loadedPrice_);
        priceLoaded_ = true;
        Prix_achat->setText(loadedPriceText_);
    }
    if (has("DATE_ACHAT"))
        dateachat->setDate(record.field(QStringLiteral("DATE_ACHAT")).toDate());
    if (has("VOLUME"))
        setComboText(formatb, text("VOLUME"));
    if (Appreciation && has("NOTE"))
        setComboText(Appreciation, text("NOTE"));
    if (apogee && has("ANNEE_CONSO"))
        apogee->setText(text("ANNEE_CONSO"));
    const QString memo = remarksColumn(def);
    if (!memo.isEmpty())
        remarque->setPlainText(
            record.text(memo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Writes only columns the table has. Blank texts, an invalid date, an unparsable price and empty
// remarks are written as null.
void WineFields::store(FbTable& record) const {
    const TableDef& def = record.def();
    auto set = [&](const char* name, const QVariant& value) {
        const QString field = QString::fromLatin1(name);
        if (def.column(field))
            record.setField(field, value);
    };
    set("DOMAINE", textOrNull(liste_domaine->currentText()));
    set("COULEUR", textOrNull(comboText(liste_coul)));
    set("PAYS", textOrNull(comboText(liste_pays)));
    set("REGION", textOrNull(comboText(liste_region)));
    set("APPELLATION", textOrNull(liste_appel->currentText()));
    set("MILLESIME", textOrNull(Millesime->text()));
    if (quantite) {
        const auto n = stock();
        set("QUANTITE", n ? QVariant(*n) : QVariant());
    }
    set("PROPRIETAIRE", owner());
    set("LIEU", textOrNull(lieu->currentText()));
    // The loaded value is written back only if the price text is still the one load set. Any edit,
    // even retyping the same number, is parsed instead.
    const bool priceUntouched = priceLoaded_ && Prix_achat->text() == loadedPriceText_;
    set("PRIX_ACHAT", priceUntouched ? loadedPrice_ : priceValue(Prix_achat->text()));
    const QDate date = dateachat->date();
    set("DATE_ACHAT", date.isValid() ? QVariant(date) : QVariant());
    set("VOLUME", textOrNull(comboText(formatb)));
    if (Appreciation)
        set("NOTE", textOrNull(comboText(Appreciation)));
    if (apogee)
        set("ANNEE_CONSO", textOrNull(apogee->text()));
    // Memos keep the CR LF line ends they have always had.
    QString remarks = remarque->toPlainText();
    remarks.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QString memo = remarksColumn(def);
    if (!memo.isEmpty())
        record.setField(memo, remarks.isEmpty() ? QVariant() : QVariant(remarks));
}

// Forgetting the loaded price makes the next store parse the edit instead of writing back an old
// record's price.
void WineFields::clear() {
    for (QComboBox* c : {liste_domaine, liste_coul, liste_pays, liste_region, liste_appel, lieu,
                         formatb, Appreciation}) {
        if (c)
            setComboText(c, QString());
    }
    for (QLineEdit* e : {Millesime, quantite, Proprietaire, Prix_achat, apogee}) {
        if (e)
            e->clear();
    }
    dateachat->setDate(QDate());
    remarque->clear();
    priceLoaded_ = false;
    loadedPrice_ = QVariant();
    loadedPriceText_.clear();
}
