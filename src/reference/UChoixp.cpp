/*
 * Pairing dialog that lists the wines that go with a dish. FormCreate reads the pairing rows once
 * into rows_ and groups their dish names by kind into dishes_. Checking dish kinds fills
 * Liste_plats through cherche_plat. Selecting a dish, or clicking the all-wines or cellar-wines
 * choice, runs Liste_platsClick: it builds lines_ with pairingLines, handing over the cellar set,
 * which is loaded on first need, only in cellar mode. showLines fills liste_vins and selects its
 * first line, and liste_vinsClick shows that line's serving temperature. OK saves the column
 * widths; Print sends the selected dish and lines_ to printReport.
 */
#include "UChoixp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "platform/headerlist.h"
#include "platform/registry.h"
#include "platform/waitcursor.h"
#include "referencekit.h"

namespace {

// Handed to styleWindow as the window's designed size.
constexpr QSize designedSize(640, 440);

// Keyed by the object names that buildControls gives the widgets.
const ControlText controlTexts[] = {
    {"TForm_choixp", "Mariage Mets / Vins", "Pairing dishes and wines", nullptr, nullptr},
    {"temperatureLabel", "Température :", "Temperature :", nullptr, nullptr},
    {"temperature", nullptr, nullptr, "Température de service", "Serving temperature"},
    {"Label1", "Plats :", "Dishes :", nullptr, nullptr},
    {"Label2", "Vins :", "Wines :", nullptr, nullptr},
    {"Liste_plats", nullptr, nullptr, "Liste des mets", "List of dishes"},
    {"liste_vins", nullptr, nullptr, "Liste des vins", "List of wines"},
    {"LMDShapeButton1", "&OK", "&OK", "Retour au menu", "Return to main menu"},
    {"LMDShapeButton2", "&Imprimer", "&Print", "Imprime les associations mets/vins",
     "Print dishes and wines pairing"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
    {"select_cave", nullptr, nullptr, "Filtre sur l'affichage des vins", "Filter on wines"},
    {"select_plats", nullptr, nullptr, "Filtre sur l'affichage des mets",
     "Filter on type of dishes"},
};

} // namespace

// buildControls must come first, because FormCreate writes captions and data into the widgets it
// creates.
TForm_choixp::TForm_choixp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_choixp"));
    buildControls();
    FormCreate();
    // Enter and Escape close without keeping the column widths.
    styleWindow(this, designedSize, [this] { reject(); });
    // Measured once the window's scaling has set the list's final font.
    if (scale_ecran)
        liste_vins->setStyleSheet(
            QStringLiteral("QTreeView::item { height: %1px; }")
                .arg(std::max(scale(16), liste_vins->fontMetrics().height() + 2)));
    // Each column is widened to at least its header's hint, and never narrowed below a loaded
    // width.
    for (int c = 0; c < liste_vins->columnCount(); ++c)
        liste_vins->setColumnWidth(
            c, std::max(liste_vins->columnWidth(c), liste_vins->header()->sectionSizeHint(c)));
}

void TForm_choixp::buildControls() {
    select_plats = new QGroupBox(this);
    select_plats->setObjectName(QStringLiteral("select_plats"));
    auto* kinds = new QHBoxLayout(select_plats);
    // The index of each box is the dish kind it selects in dishes_.kinds, and each toggle rebuilds
    // the dish list.
    for (int i = 0; i < 4; ++i) {
        auto* box = new QCheckBox(select_plats);
        box->setObjectName(QStringLiteral("select_plats%1").arg(i));
        select_platsItems << box;
        kinds->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &TForm_choixp::cherche_plat);
    }
    select_cave = new QGroupBox(this);
    select_cave->setObjectName(QStringLiteral("select_cave"));
    select_caveItems = new QButtonGroup(select_cave);
    auto* modes = new QHBoxLayout(select_cave);
    // The button ids are 0 and 1; Liste_platsClick treats id 1 as cellar wines only.
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(select_cave);
        radio->setObjectName(QStringLiteral("select_cave%1").arg(i));
        select_caveItems->addButton(radio, i);
        modes->addWidget(radio);
    }
    Liste_plats = new QListWidget(this);
    Liste_plats->setObjectName(QStringLiteral("Liste_plats"));
    Liste_plats->setMinimumWidth(designed(170));
    liste_vins = new HeaderList(this);
    liste_vins->setObjectName(QStringLiteral("liste_vins"));
    liste_vins->setScale(designScale());
    liste_vins->header()->setStretchLastSection(true);
    temperature = new QLineEdit(this);
    temperature->setObjectName(QStringLiteral("temperature"));
    temperature->setReadOnly(true);
    // Read-only and focused only by a click, so the field stays out of the tab order.
    temperature->setFocusPolicy(Qt::ClickFocus);
    auto* temperatureLabel = referenceLabel("temperatureLabel", this);
    temperatureLabel->setBuddy(temperature);

    okButton = referenceButton("LMDShapeButton1", this);
    printButton = referenceButton("LMDShapeButton2", this, "print");
    helpButton = referenceButton("LMDShapeButton3", this);

    auto* top = new QHBoxLayout;
    top->addWidget(select_plats, 1);
    top->addWidget(select_cave);
    auto* lists = new QGridLayout;
    lists->addWidget(referenceLabel("Label1", this), 0, 0);
    lists->addWidget(referenceLabel("Label2", this), 0, 1);
    lists->addWidget(Liste_plats, 1, 0);
    lists->addWidget(liste_vins, 1, 1);
    // The wine list gets three times the width share of the dish list.
    lists->setColumnStretch(1, 3);
    lists->setColumnStretch(0, 1);
    auto* temp = new QHBoxLayout;
    temp->addStretch();
    temp->addWidget(temperatureLabel);
    temp->addWidget(temperature);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(printButton);
    buttons->addWidget(helpButton);
    buttons->addStretch();
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(lists, 1);
    main->addLayout(temp);
    main->addLayout(buttons);

    connect(Liste_plats, &QListWidget::itemSelectionChanged, this, &TForm_choixp::Liste_platsClick);
    // Clicking either choice lists the selected dish's wines again in the new mode.
    connect(select_caveItems, &QButtonGroup::idClicked, this, &TForm_choixp::Liste_platsClick);
    connect(liste_vins, &QTreeWidget::currentItemChanged, this, &TForm_choixp::liste_vinsClick);
    connect(okButton, &QPushButton::clicked, this, &TForm_choixp::LMDShapeButton1Click);
    connect(printButton, &QPushButton::clicked, this, &TForm_choixp::LMDShapeButton2Click);
    connect(helpButton, &QPushButton::clicked, this, &TForm_choixp::LMDShapeButton3Click);
}

void TForm_choixp::FormCreate() {
    WaitCursor busy;
    applyControlTexts(this, controlTexts);
    // The order must match the check boxes, which are indexed by dish kind.
    const QStringList kinds =
        anglais == 1 ? QStringList{"Starters", "Mains", "Cheeses", "Desserts"}
                     : QStringList{QStringLiteral("Entrées"), "Plats", "Fromages", "Desserts"};
    for (int i = 0; i < 4; ++i)
        select_platsItems[i]->setText(kinds[i]);
    const QStringList modes = anglais == 1 ? QStringList{"All wines", "Cellar wines"}
                                           : QStringList{"Tous les vins", "Les vins de la cave"};
    // modes.value gives an empty text for any id outside 0 and 1.
    for (QAbstractButton* radio : select_caveItems->buttons())
        radio->setText(modes.value(select_caveItems->id(radio)));
    liste_vins->setTitles(QStringList{byLanguage("Couleur", "Colour"),
                                      byLanguage("Pays", "Country"), byLanguage("Région", "Region"),
                                      QStringLiteral("Appellation")});
    // When no saved widths exist under List_Choice, these designed widths apply.
    if (!liste_vins->loadWidths(QStringLiteral("List_Choice")))
        liste_vins->setColumnWidths({50, 100, 100, 140});

    // On a database error rows_ stays empty, and the window opens with no dishes.
    try {
        rows_ = readPairingRows(*Datamodule1, anglais == 1);
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    for (const PairingRow& row : std::as_const(rows_)) {
        for (const DishRow& dish : row.dishes) {
            // Dishes of an unknown kind (negative) or with an empty name are skipped, and each
            // name is kept once per kind.
            const int kind = dishKindOf(dish.type);
            if (kind >= 0 && !dish.dish.isEmpty() &&
                !dishes_.kinds[size_t(kind)].contains(dish.dish))
                dishes_.kinds[size_t(kind)] << dish.dish;
        }
    }
    dishes_.finish();
    // With every box unchecked, no dish is listed until a kind is checked.
    for (QCheckBox* box : std::as_const(select_platsItems))
        box->setChecked(false);
    temperature->clear();
    selection = false;
    // A programmatic check does not emit idClicked, so no wines are listed yet.
    select_caveItems->button(0)->setChecked(true);
}

QString TForm_choixp::selectedDish() const {
    // The highlighted dish, whose wines are listed: the current row can move without it
    // (Ctrl with the arrow keys).
    const QList<QListWidgetItem*> selected = Liste_plats->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void TForm_choixp::cherche_plat() {
    // Read before the list is cleared, so the highlighted dish can be restored.
    const QString remembered = selectedDish();
    QStringList names;
    for (int kind = 0; kind < 4; ++kind) {
        if (select_platsItems[kind]->isChecked())
            names << dishes_.kinds[size_t(kind)];
    }
    // The box keeps the names sorted; a dish of two checked types shows twice.
    sortForDisplay(names);
    // The blocker stays in force until return, so neither clearing nor reselecting runs
    // Liste_platsClick. When the same dish comes back, lines_ already holds its wines.
    const QSignalBlocker quiet(Liste_plats);
    Liste_plats->clear();
    Liste_plats->addItems(names);
    const int again = int(names.indexOf(remembered));
    if (!remembered.isEmpty() && again >= 0) {
        Liste_plats->setCurrentRow(again);
        return;
    }
    // The dish is no longer listed, so its wines are cleared too.
    lines_.clear();
    showLines();
}

void TForm_choixp::Liste_platsClick() {
    const QString dish = selectedDish();
    // With no dish highlighted, a click on the mode choice leaves the wine list as it is.
    if (dish.isEmpty())
        return;
    selection = select_caveItems->checkedId() == 1;
    // The cellar set is read once and only when cellar mode is first used. After a failure it is
    // left empty, so later clicks do not query again.
    if (selection && !cellar_) {
        try {
            cellar_ = readCellarWines(*Datamodule1);
        } catch (const fb::Error& e) {
            showDatabaseError(e);
            cellar_ = QSet<QString>();
        }
    }
    lines_ = pairingLines(rows_, dish, selection ? &*cellar_ : nullptr);
    showLines();
}

void TForm_choixp::showLines() {
    // Blocks currentItemChanged while the lines are rebuilt. The temperature of the first line is
    // then shown by the explicit call below.
    const QSignalBlocker quiet(liste_vins);
    liste_vins->clearLines();
    temperature->clear();
    for (const PairingLine& line : std::as_const(lines_)) {
        // addLine returns the index of the new line; its texts are set on that item.
        QTreeWidgetItem* item = liste_vins->topLevelItem(liste_vins->addLine(QString()));
        item->setText(0, line.couleur);
        item->setText(1, line.pays);
        item->setText(2, line.region);
        item->setText(3, line.appellation);
    }
    if (!lines_.isEmpty()) {
        liste_vins->setCurrentLine(0);
        liste_vinsClick();
    }
}

void TForm_choixp::liste_vinsClick() {
    const int line = liste_vins->currentLine();
    // The range check covers -1 (no current line) and a line beyond lines_.
    temperature->setText(line >= 0 && line < lines_.size() ? lines_[line].temperature.trimmed()
                                                           : QString());
}

void TForm_choixp::LMDShapeButton1Click() {
    // The widths are saved only on OK.
    liste_vins->saveWidths(QStringLiteral("List_Choice"));
    accept();
}

void TForm_choixp::LMDShapeButton2Click() {
    const QString dish = selectedDish();
    if (dish.isEmpty()) {
        // No dish is highlighted, so there is nothing to print.
        err(QStringLiteral("Aucun plat n'est sélectionné"), 19);
        return;
    }
    // A second click while the pairing is being prepared would print it twice.
    printButton->setEnabled(false);
    PrintOptions options;
    options.english = anglais == 1;
    options.parent = this;
    printReport(pairingReport(dish, lines_, anglais == 1), affiche_preview, options);
    // Re-enabled once printReport returns.
    printButton->setEnabled(true);
}

void TForm_choixp::LMDShapeButton3Click() {
    openHelp();
}
