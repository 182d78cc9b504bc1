/*
 * Runs the statistics dialog: two radio groups pick the axis and whether values or percentages
 * show, and each click reruns Affiche, which loads query_stat, fills the tree model, the totals
 * footer and the pie, then refits the columns. Column widths come from a registry key that is
 * checked against the five expected fields and dropped when it holds another grid's layout;
 * FormClose writes them back and runs once, from done or from the destructor, as closed_ records.
 * fitColumns sizes the grid so its figures, footer totals and the pie's least width fit on the
 * screen, narrowing only the two name columns. Form_stat points at the live window.
 */
#include "Ustat.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLegendMarker>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "platform/icons.h"
#include "platform/registry.h"
#include "platform/waitcursor.h"
#include "statmodel.h"

// Set by the constructor; the destructor clears it only while it still points at that window.
TForm_stat* Form_stat = nullptr;

namespace {

constexpr QSize designedSize(760, 480);
const QString widthsKey = QStringLiteral("Software\\Vintrelo\\Grid\\Stat");
const QString optionsKey = QStringLiteral("Software\\Vintrelo\\Options");
// The field name saved beside each width, in model column order 0 to 4, so a layout written for
// other columns is spotted when it is read.
const char* const columnFields[] = {"COL1", "COL2", "QTE", "CPT", "MONT"};

// Each row gives an object name, then the French and English caption, then the French and English
// tip, as applyControlTexts reads them.
const ControlText controlTexts[] = {
    {"TForm_stat", "Statistiques sur le livre de cave", "Statistics on cellar content", nullptr,
     nullptr},
    {"LMDShapeButton1", "&OK", "&OK", "Retour au menu", "Retour to main menu"},
    {"LMDShapeButton2", "&Imprimer", "&Print", "Imprime les statistiques", "Print statistics"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
    {"select_type", "Afficher :", "Display :", "Type de statistiques", "Kind of statistics"},
    {"choix_nb", "Afficher :", "Display :", "Présentation des statistiques", "Statistics format"},
    {"liste_stat", nullptr, nullptr, "Statistiques", "Statistics"},
};

int designed(int pixels) {
    return scale_ecran ? scale(pixels) : pixels;
}

QPushButton* button(const char* name, QWidget* parent, const char* icon = nullptr) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    if (icon) {
        b->setIcon(vintreloIcon(QString::fromLatin1(icon)));
        b->setIconSize(QSize(22, 22));
    }
    return b;
}

QGroupBox* radioGroup(const char* name, QWidget* parent, QButtonGroup*& items, int count,
                      int columns) {
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    items = new QButtonGroup(box);
    auto* grid = new QGridLayout(box);
    grid->setVerticalSpacing(2);
    // The radios fill down each column: with 5 buttons in 2 columns, rows = 3, so ids 0 to 2 sit
    // in column 0 and ids 3 and 4 in column 1. Each button's id is its index.
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        auto* radio = new QRadioButton(box);
        radio->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
        items->addButton(radio, i);
        grid->addWidget(radio, i % rows, i / rows);
    }
    return box;
}

} // namespace

// The footer line under the grid: the totals of bottles, wines and value under their columns.
class StatFooter : public QWidget {
public:
    // The footer repaints whenever the header's geometry, a section's size or the horizontal
    // scroll changes, so the totals stay under their columns.
    StatFooter(QTreeView* view, QWidget* parent) : QWidget(parent), view_(view) {
        setObjectName(QStringLiteral("liste_statFooter"));
        connect(view->header(), &QHeaderView::geometriesChanged, this,
                qOverload<>(&QWidget::update));
        connect(view->header(), &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                qOverload<>(&QWidget::update));
    }
    void setTexts(const QStringList& texts) {
        texts_ = texts;
        update();
    }
    QString text(int column) const { return texts_.value(column); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x00, 0x00));
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(Qt::white);
        const QHeaderView* header = view_->header();
        // The viewport's left edge and the footer's left edge are both mapped to the shared
        // parent; their difference shifts each section's viewport position to footer coordinates.
        const int offset = view_->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
        for (int c = 0; c < texts_.size(); ++c) {
            // The two name columns have empty texts and draw nothing.
            if (texts_[c].isEmpty())
                continue;
            const QRect cell(offset + header->sectionViewportPosition(c), 0, header->sectionSize(c),
                             height());
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, texts_[c]);
        }
    }

private:
    QTreeView* view_;
    QStringList texts_;
};

// Order matters: the controls exist before FormCreate fills them, and styleWindow's scaling comes
// before the row height and the column fit are measured.
TForm_stat::TForm_stat(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_stat"));
    Form_stat = this;
    buildControls();
    FormCreate();
    // OK, Enter and Escape close the window.
    styleWindow(this, designedSize, [this] { LMDShapeButton1Click(); });
    // Measured once the window's scaling has set the grid's final font.
    if (scale_ecran)
        liste_stat->setStyleSheet(
            QStringLiteral("QTreeView::item { height: %1px; }")
                .arg(std::max(scale(16), liste_stat->fontMetrics().height() + 2)));
    // A second fit is needed because loadColumnWidths ran after the fit inside Affiche and may
    // have narrowed the columns.
    fitColumns();
    // The columns set the least width the window may have; the screen the most.
    resize(size().expandedTo(minimumSizeHint()).boundedTo(screenRoom()));
}

// FormClose is run here only when done did not already run it, so the widths are saved either way.
TForm_stat::~TForm_stat() {
    if (!closed_)
        FormClose();
    if (Form_stat == this)
        Form_stat = nullptr;
}

void TForm_stat::buildControls() {
    // One radio per axis, in two columns; the display kind gets two radios in one column.
    select_type = radioGroup("select_type", this, select_typeItems, statAxisCount, 2);
    choix_nb = radioGroup("choix_nb", this, choix_nbItems, 2, 1);

    liste_stat = new QTreeView(this);
    liste_stat->setObjectName(QStringLiteral("liste_stat"));
    model_ = new StatModel(this);
    liste_stat->setModel(model_);
    liste_stat->setSelectionBehavior(QAbstractItemView::SelectRows);
    liste_stat->setSelectionMode(QAbstractItemView::SingleSelection);
    liste_stat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste_stat->setAlternatingRowColors(true);
    liste_stat->setUniformRowHeights(true);
    liste_stat->setItemsExpandable(false);
    liste_stat->setRootIsDecorated(false);
    liste_stat->setIndentation(0);
    liste_stat->header()->setStretchLastSection(false);
    liste_stat->header()->setSectionsMovable(false);
    // The columns always fit the grid, its vertical scroll bar counted (fitColumns): a
    // horizontal one would only hide the figures.
    liste_stat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer = new StatFooter(liste_stat, this);
    footer->setFixedHeight(designed(20));

    chart = new QChart;
    chart->setObjectName(QStringLiteral("chart"));
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    Series1 = new QPieSeries(chart);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setPieSize(0.62);
    chart->addSeries(Series1);
    fromage = new QChartView(chart, this);
    fromage->setObjectName(QStringLiteral("fromage"));
    fromage->setRenderHint(QPainter::Antialiasing);
    fromage->setMinimumSize(designed(240), designed(240)); // widened for the legend (drawPie)

    okButton = button("LMDShapeButton1", this);
    printButton = button("LMDShapeButton2", this, "print");
    helpButton = button("LMDShapeButton3", this);

    auto* top = new QHBoxLayout;
    top->addWidget(select_type, 2);
    top->addWidget(choix_nb, 1);
    auto* grid = new QVBoxLayout;
    grid->setSpacing(0);
    grid->addWidget(liste_stat, 1);
    grid->addWidget(footer);
    // The grid takes the width its columns need (fitColumns); the pie takes the rest.
    middle = new QHBoxLayout;
    middle->addLayout(grid, 0);
    middle->addWidget(fromage, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(printButton);
    buttons->addWidget(helpButton);
    buttons->addStretch();
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(middle, 1);
    main->addLayout(buttons);

    // Both groups lead to choix_nbChange, so a change of axis also rewrites the saved percentage
    // option before the redraw.
    connect(select_typeItems, &QButtonGroup::idClicked, this, &TForm_stat::choix_nbChange);
    connect(choix_nbItems, &QButtonGroup::idClicked, this, &TForm_stat::choix_nbChange);
    connect(okButton, &QPushButton::clicked, this, &TForm_stat::LMDShapeButton1Click);
    connect(printButton, &QPushButton::clicked, this, &TForm_stat::LMDShapeButton2Click);
    connect(helpButton, &QPushButton::clicked, this, &TForm_stat::LMDShapeButton3Click);
}

void TForm_stat::setTexts() {
    applyControlTexts(this, controlTexts);
    // The names are matched to the radios by button id, which is the axis index; an id past the
    // list gets an empty text.
    const QStringList axes =
        anglais == 1 ? QStringList{"Per Colour", "Per Country", "Per Region", "Per Vintage",
                                   "Per Ready year"}
                     : QStringList{"Par Couleur", "Par Pays", QStringLiteral("Par Région"),
                                   QStringLiteral("Par Millésime"), QStringLiteral("Par Apogée")};
    for (QAbstractButton* radio : select_typeItems->buttons())
        radio->setText(axes.value(select_typeItems->id(radio)));
    const QStringList kinds =
        anglais == 1 ? QStringList{"Value", "Percentage"} : QStringList{"Valeurs", "Pourcentages"};
    for (QAbstractButton* radio : choix_nbItems->buttons())
        radio->setText(kinds.value(choix_nbItems->id(radio)));
}

// Two passes over the key: the first drops it when its "Count" is present and not "5", or when any
// saved field name is non-empty and differs from columnFields; the second reads the widths.
void TForm_stat::loadColumnWidths() {
    const int defaults[] = {70, 70, 40, 40, 60};
    registry::Key key;
    if (registry::keyExists(widthsKey) && key.open(widthsKey, false)) {
        // A layout of another grid (another column count, or columns of other fields) is
        // forgotten: the grid opens with its designed widths.
        bool stale = key.valueExists(QStringLiteral("Count")) &&
                     key.readString(QStringLiteral("Count")).trimmed() != u"5";
        for (int c = 0; c < StatModel::columnCountValue && !stale; ++c) {
            const QString field = key.readString(QString::number(c)).section(u',', 0, 0).trimmed();
            stale = !field.isEmpty() &&
                    field.compare(QLatin1String(columnFields[c]), Qt::CaseInsensitive) != 0;
        }
        if (stale)
            registry::deleteKey(widthsKey);
    }
    // The key is opened again because the first pass may have deleted it.
    const bool saved = registry::keyExists(widthsKey) && key.open(widthsKey, false);
    for (int c = 0; c < StatModel::columnCountValue; ++c) {
        int width = designed(defaults[c]);
        if (saved) {
            bool ok = false;
            // Each value reads "FIELD,width": "QTE,55" gives 55. A width that does not parse, or
            // is zero or less, keeps the designed default.
            const int w =
                key.readString(QString::number(c)).section(u',', 1, 1).trimmed().toInt(&ok);
            if (ok && w > 0)
                width = w;
        }
        // Wide enough for its title in the font in use.
        const QString title = model_->headerData(c, Qt::Horizontal).toString();
        width = std::max(width, liste_stat->fontMetrics().horizontalAdvance(title) + 18);
        width =
            std::max(width, static_cast<QAbstractItemView*>(liste_stat)->sizeHintForColumn(c) + 12);
        liste_stat->setColumnWidth(c, width);
    }
}

void TForm_stat::FormCreate() {
    setTexts();
    // filling_ makes choix_nbChange do nothing while the buttons are set up.
    filling_ = true;
    // The global affiche_valeur picks Values (id 0) or Percentages (id 1).
    choix_nbItems->button(affiche_valeur ? 0 : 1)->setChecked(true);
    select_typeItems->button(0)->setChecked(true);
    filling_ = false;
    Affiche();
    // Widths are loaded after Affiche, so the titles and rows they are measured against are
    // already in the model.
    loadColumnWidths();
}

int TForm_stat::axis() const {
    // checkedId is -1 when no radio is checked; that falls back to axis 0.
    return std::max(0, select_typeItems->checkedId());
}

bool TForm_stat::percentages() const {
    return choix_nbItems->checkedId() == 1;
}

const QList<StatGroup>& TForm_stat::groups() const {
    return model_->groups();
}

QString TForm_stat::footerText(int column) const {
    return footer->text(column);
}

void TForm_stat::Affiche() {
    WaitCursor busy;
    const bool en = anglais == 1;
    const int a = axis();
    chart->setTitle(statChartTitle(a, en));
    model_->setTitles({statColumnTitle(a, 0, en), statColumnTitle(a, 1, en), QStringLiteral("Bts"),
                       byLanguage("Vins", "Wine"), byLanguage("Montant", "Amount")});
    QList<StatGroup> gridGroups;
    try {
        FbQuery& grid = Datamodule1->query_stat;
        grid.close();
        grid.setParams({});
        grid.setSqlLines(statQuery(a));
        grid.open();
        gridGroups = statGroups(grid);
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    model_->setGroups(gridGroups);
    liste_stat->expandAll();
    totals_ = statTotals(gridGroups);
    // The two name columns get no total; bottles are rounded to a whole number and shown in the
    // locale's format.
    footer->setTexts({QString(), QString(),
                      QLocale().toString(qlonglong(std::llround(totals_.bottles))),
                      QLocale().toString(totals_.wines), moneyText(totals_.value)});
    // The pie's slice of a value is the sum of its rows in the grid.
    drawPie(gridGroups);
    fitColumns();
}

QSize TForm_stat::screenRoom() const {
    const QScreen* where = screen();
    // With no screen known, a 1024 x 768 room is assumed.
    const QSize available = where ? where->availableGeometry().size() : QSize(1024, 768);
    // The frame the window system draws around the window (not known before it is shown).
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(16, 40);
    // expandedTo keeps a negative frame from making the room larger than the screen.
    return available - frame.expandedTo(QSize(0, 0));
}

void TForm_stat::fitColumns() {
    const auto* view = static_cast<const QAbstractItemView*>(liste_stat);
    // Names and figures read whole, the bold headings and the footer's totals included.
    QFont bold = liste_stat->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    constexpr int count = StatModel::columnCountValue;
    int widths[count];
    int least[count];
    int sum = 0;
    for (int c = 0; c < count; ++c) {
        // A column's least width is the header's size hint, so its title always stays whole.
        const int title = liste_stat->header()->sectionSizeHint(c);
        least[c] = title;
        widths[c] = std::max({liste_stat->columnWidth(c), view->sizeHintForColumn(c) + 12,
                              metrics.horizontalAdvance(footer->text(c)) + 12, title});
        sum += widths[c];
    }
    // Every column stays in view: on a screen too narrow for every name, the names give way
    // (shortened, the whole name in the tip), the wider first; the figures never do.
    const int chrome =
        2 * liste_stat->frameWidth() + liste_stat->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout()->contentsMargins();
    // The grid's room is the screen width less the layout's margins, the spacing before the pie,
    // the pie's least width and the chrome.
    const int room = screenRoom().width() - margins.left() - margins.right() -
                     middle->spacing() - fromage->minimumWidth() - chrome;
    // One pixel at a time comes off the name column with more width above its title; a tie goes to
    // column 0. Example: widths 150 and 100, least 60 and 70, excess 40: column 0 gives all 40 and
    // ends at 110. The loop stops when the chosen column has nothing left to give.
    for (int excess = sum - room; excess > 0; --excess) {
        int c = widths[0] - least[0] >= widths[1] - least[1] ? 0 : 1;
        if (widths[c] <= least[c])
            break;
        --widths[c];
        --sum;
    }
    for (int c = 0; c < count; ++c)
        liste_stat->setColumnWidth(c, widths[c]);
    // The grid's layout has stretch 0, so this minimum is the width it is given.
    liste_stat->setMinimumWidth(sum + chrome);
    if (isVisible()) {
        // A window grown for wider columns stays on its screen.
        layout()->activate();
        if (const QScreen* where = screen()) {
            const QRect available = where->availableGeometry();
            QRect frame = frameGeometry();
            if (!available.contains(frame)) {
                // moveLeft comes after moveRight, so a window wider than the screen keeps its left
                // edge on screen.
                frame.moveRight(std::min(frame.right(), available.right()));
                frame.moveLeft(std::max(frame.left(), available.left()));
                move(frame.topLeft());
            }
        }
    }
}

void TForm_stat::drawPie(const QList<StatGroup>& groups) {
    const bool percent = percentages();
    // pieSlices is given 5.0 in percentage mode and 1.0 otherwise, together with lib_autre for the
    // language in force.
    slices_ = pieSlices(groups, percent ? 5.0 : 1.0, lib_autre[anglais]);
    double total = 0;
    // This total is what sliceText divides by when it shows a slice's figure.
    for (const PieSlice& s : std::as_const(slices_))
        total += s.bottles;
    // Built apart and handed over at once: the chart lays itself out once, not per slice.
    fromage->setUpdatesEnabled(false);
    Series1->clear();
    QList<QPieSlice*> pieces;
    QPieSlice* biggest = nullptr;
    const bool colourAxis = axis() == statColour;
    for (const PieSlice& s : std::as_const(slices_)) {
        auto* slice = new QPieSlice(sliceText(s.bottles, total, percent), s.bottles);
        slice->setLabelVisible(true);
        slice->setBorderColor(QColor(0x60, 0x60, 0x60));
        if (colourAxis) {
            const QColor colour = colourOfSlice(s.label);
            if (colour.isValid())
                slice->setColor(colour);
        }
        pieces.append(slice);
        // The strict comparison lets the first of several equal largest slices be the one pulled
        // out.
        if (!biggest || s.bottles > biggest->value())
            biggest = slice;
    }
    if (biggest) {
        biggest->setExploded(true);
        biggest->setExplodeDistanceFactor(0.08);
    }
    Series1->append(pieces);
    // The legend names each value with its figure; the gathering slice stays out of it.
    const QList<QLegendMarker*> markers = chart->legend()->markers(Series1);
    const QFontMetrics legendFont(chart->legend()->font());
    int widestLabel = 0;
    // Markers and slices are paired by index, stopping at the shorter list; a slice with no label
    // shows "-".
    for (int i = 0; i < markers.size() && i < slices_.size(); ++i) {
        const PieSlice& s = slices_[i];
        markers[i]->setLabel((s.label.isEmpty() ? QStringLiteral("-") : s.label) +
                             QStringLiteral("  ") + sliceText(s.bottles, total, percent));
        markers[i]->setVisible(!s.gathered);
        if (!s.gathered)
            widestLabel = std::max(widestLabel, legendFont.horizontalAdvance(markers[i]->label()));
    }
    // Room for the pie and its legend read whole beside it.
    fromage->setMinimumWidth(std::max(designed(240), widestLabel + designed(200)));
    fromage->setUpdatesEnabled(true);
}

void TForm_stat::choix_nbChange() {
    if (filling_)
        return;
    registry::Key options;
    // The option is stored as "Yes" or "No" under "Percentage", then mirrored in affiche_valeur
    // before the redraw.
    if (options.open(optionsKey, true))
        options.writeString(QStringLiteral("Percentage"),
                            percentages() ? QStringLiteral("Yes") : QStringLiteral("No"));
    affiche_valeur = !percentages();
    Affiche();
}

void TForm_stat::LMDShapeButton1Click() {
    accept();
}

void TForm_stat::LMDShapeButton2Click() {
    // With no groups there is nothing to print.
    if (groups().isEmpty())
        return;
    // The button stays disabled while printing, so a second click cannot start another print.
    printButton->setEnabled(false);
    PrintOptions options;
    options.english = anglais == 1;
    options.parent = this;
    printReport(statReport(groups(), axis(), anglais == 1, new_devise()), affiche_preview, options);
    printButton->setEnabled(true);
}

void TForm_stat::LMDShapeButton3Click() {
    openHelp();
}

void TForm_stat::FormClose() {
    closed_ = true;
    // The old key is deleted first, so no entry from an earlier layout survives beside the new
    // "Count" and "FIELD,width" values.
    registry::deleteKey(widthsKey);
    registry::Key key;
    if (key.open(widthsKey, true)) {
        key.writeString(QStringLiteral("Count"), QString::number(StatModel::columnCountValue));
        for (int c = 0; c < StatModel::columnCountValue; ++c)
            key.writeString(QString::number(c), QStringLiteral("%1,%2")
                                                    .arg(QLatin1String(columnFields[c]))
                                                    .arg(liste_stat->columnWidth(c)));
    }
    Datamodule1->query_stat.close();
}

void TForm_stat::done(int result) {
    // FormClose runs here, while the grid still holds the widths it saves; closed_ then keeps the
    // destructor from running it again.
    if (!closed_)
        FormClose();
    QDialog::done(result);
}
