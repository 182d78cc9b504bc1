// The statistics window over a real cellar: the grid's groups and footer and the pie agree with
// sums the database computes itself, for every axis, with NULL, zero and negative quantities;
// the pie leaves out what has no bottles; the option and the printed figures.
#include <QButtonGroup>
#include <QChart>
#include <QMap>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QChartView>
#include <QGroupBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QScreen>
#include <QTreeView>
#include <cmath>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/registry.h"
#include "stats/Ustat.h"
#include "stats/statmodel.h"
#include "testcellar.h"
#include "testscreens.h"
#include "userhand.h"

namespace {

struct Cellar : TestCellar {
    bool ready = check_database();
};

void addWine(const QVariantMap& fields) {
    addRow(Datamodule1->base_cave, fields);
}

QVariantMap wine(const QString& couleur, const QString& region, int quantite, QVariant prix,
                 const QVariant& millesime = QStringLiteral("2015")) {
    return {{"COULEUR", couleur},     {"REGION", region},     {"PAYS", "France"},
            {"APPELLATION", "Essai"}, {"QUANTITE", quantite}, {"PRIX_ACHAT", prix},
            {"MILLESIME", millesime}, {"ANNEE_CONSO", "2020"}};
}

// The example cellar: three reds of one region (2, 4 and 6 bottles at 10.00), one white (1 at
// 5.50).
void exampleCellar() {
    for (int q : {2, 4, 6})
        addWine(wine("Rouge", "Bordeaux", q, 10.0));
    addWine(wine("Blanc", "Alsace", 1, 5.5));
}

// A cellar with names as long as real ones and figures in the thousands.
void namedCellar() {
    addWine(wine("Rouge", "Languedoc-Roussillon", 48, 23.45));
    addWine(wine("Rouge", QStringLiteral("Vallée du Rhône"), 36, 31.2));
    addWine(wine("Effervescent", "Champagne", 24, 54.9));
    addWine(wine("Blanc", "Vallée de la Loire", 60, 12.75));
    addWine(wine(QStringLiteral("Rosé"), "Provence", 18, 9.6));
    Datamodule1->execSql("update VTRO_CAVE set PAYS='Afrique du Sud' where QUANTITE=18");
}

// Every column of the grid lies whole inside its viewport, its names, figures and footer total
// unshortened; an empty text when so, else what is cut.
QString cutColumns(const TForm_stat& form) {
    const QTreeView* view = form.liste_stat;
    const QHeaderView* header = view->header();
    QFont bold = view->font();
    bold.setBold(true);
    QStringList cut;
    for (int c = 0; c < StatModel::columnCountValue; ++c) {
        const int from = header->sectionViewportPosition(c);
        const int size = header->sectionSize(c);
        const int contents = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c);
        const int total = QFontMetrics(bold).horizontalAdvance(form.footerText(c)) + 6;
        if (from < 0 || from + size > view->viewport()->width())
            cut << QStringLiteral("column %1 at %2+%3 outside %4")
                       .arg(c)
                       .arg(from)
                       .arg(size)
                       .arg(view->viewport()->width());
        else if (contents > size || total > size)
            cut << QStringLiteral("column %1 of %2 for %3").arg(c).arg(size).arg(
                       std::max(contents, total));
    }
    if (view->horizontalScrollBar()->isVisible())
        cut << QStringLiteral("a horizontal scroll bar");
    return cut.join(QStringLiteral("; "));
}

struct PdfWord {
    QString text;
    double left = 0;
    double right = 0;
};

// The words of every page of a PDF, a list per line (words whose tops agree), left to right.
QList<QList<PdfWord>> pdfLines(const QString& pdf) {
    const QString html = toolOutput(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
    QList<QList<PdfWord>> lines;
    for (const QString& page : html.split(QStringLiteral("<page "), Qt::SkipEmptyParts)) {
        QMap<int, QList<PdfWord>> byTop; // in tenths of a point, close tops merged
        for (auto it = word.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            int top = int(std::lround(m.captured(2).toDouble() * 10));
            for (auto near = byTop.lowerBound(top - 10); near != byTop.end() && near.key() <= top + 10;
                 ++near) {
                top = near.key();
                break;
            }
            byTop[top].append({m.captured(4), m.captured(1).toDouble(), m.captured(3).toDouble()});
        }
        for (QList<PdfWord>& line : byTop) {
            std::sort(line.begin(), line.end(),
                      [](const PdfWord& a, const PdfWord& b) { return a.left < b.left; });
            lines.append(line);
        }
    }
    return lines;
}

QStringList sliceSummary(const TForm_stat& form) {
    QStringList out;
    for (const PieSlice& s : form.slices())
        out << QStringLiteral("%1=%2%3").arg(s.label).arg(s.bottles).arg(s.gathered ? "*" : "");
    return out;
}

} // namespace

class TestStat : public QObject {
    Q_OBJECT
private slots:
    void exampleCellarByColour();
    void byHand();
    void everyAxisAgreesWithTheDatabase_data();
    void everyAxisAgreesWithTheDatabase();
    void pieLeavesOutEmptyValues();
    void percentagesAreKept();
    void printedFigures();
    void savedWidths_data();
    void savedWidths();
    void columnsWholeAtOpening_data();
    void columnsWholeAtOpening();
    void pricesOfAnySize_data();
    void pricesOfAnySize();
};

void TestStat::exampleCellarByColour() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    exampleCellar();
    affiche_valeur = true;
    TForm_stat form;
    QCOMPARE(form.groups().size(), 2);
    const StatGroup& blanc = form.groups()[0];
    const StatGroup& rouge = form.groups()[1];
    QCOMPARE(blanc.label, QStringLiteral("Blanc"));
    QCOMPARE(rouge.wines, 3);
    QCOMPARE(rouge.bottles, 12.0);
    QCOMPARE(rouge.value, 120.0);
    QCOMPARE(blanc.value, 5.5);
    QCOMPARE(form.footerText(StatModel::columnWines), QStringLiteral("4"));
    QCOMPARE(form.footerText(StatModel::columnBottles), QStringLiteral("13"));
    QCOMPARE(form.footerText(StatModel::columnValue), QLocale().toString(125.5, 'f', 2));
    QCOMPARE(sliceSummary(form), (QStringList{"Blanc=1", "Rouge=12"}));
    // The colour axis paints its own colours; the biggest slice stands out.
    QCOMPARE(form.Series1->slices()[0]->color(), QColor(Qt::white));
    QCOMPARE(form.Series1->slices()[1]->color(), QColor(Qt::red));
    QVERIFY(form.Series1->slices()[1]->isExploded());
    QCOMPARE(form.Series1->slices()[1]->label(), QStringLiteral("12"));
    // In percentages the white bottle, under 5, goes to the made "Autre" slice.
    form.choix_nbItems->button(1)->click();
    QCOMPARE(sliceSummary(form), (QStringList{"Rouge=12", "Autre=1*"}));
    QCOMPARE(form.Series1->slices()[0]->label(), QStringLiteral("92 %"));
    QCOMPARE(form.chart->title(), QStringLiteral("Statistiques par couleur"));
    saveShot(form, QStringLiteral("stat-fr"));
}

// The main path with the mouse alone: the region axis chosen, its rows and the pie read, a row
// picked, percentages chosen (and kept), printed, closed with OK.
void TestStat::byHand() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    namedCellar();
    affiche_valeur = true;
    affiche_preview = true;
    QStringList previews;
    cellar.env.sink.onExec = [&](QDialog& dialog) {
        previews << QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    };
    TForm_stat form;
    QVERIFY(userhand::showWindow(&form));
    QVERIFY(userhand::click(userhand::buttonShowing(&form, QStringLiteral("Par Région"))));
    QCOMPARE(form.axis(), int(statRegion));
    QCOMPARE(form.liste_stat->model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("Région"));
    QStringList regions;
    for (int r = 0; r < form.liste_stat->model()->rowCount(); ++r) {
        const QModelIndex heading = form.liste_stat->model()->index(r, 0);
        regions << QStringLiteral("%1 %2").arg(
            heading.data().toString(),
            form.liste_stat->model()->index(r, StatModel::columnBottles).data().toString());
    }
    QCOMPARE(regions, (QStringList{"Champagne 24", "Languedoc-Roussillon 48", "Provence 18",
                                   QStringLiteral("Vallée de la Loire 60"),
                                   QStringLiteral("Vallée du Rhône 36")}));
    QCOMPARE(form.chart->title(), QStringLiteral("Statistiques par région"));
    QStringList pie;
    for (QPieSlice* slice : form.Series1->slices())
        pie << slice->label();
    QCOMPARE(pie, (QStringList{"24", "48", "18", "60", "36"}));
    QVERIFY(userhand::clickRowShowing(form.liste_stat, QStringLiteral("Provence")));
    QCOMPARE(form.liste_stat->currentIndex().data().toString(), QStringLiteral("Provence"));

    QVERIFY(userhand::click(userhand::buttonShowing(&form, QStringLiteral("Pourcentages"))));
    pie.clear();
    for (QPieSlice* slice : form.Series1->slices())
        pie << slice->label();
    QCOMPARE(pie, (QStringList{"13 %", "26 %", "10 %", "32 %", "19 %"}));
    QVERIFY(userhand::click(form.printButton));
    QCOMPARE(previews, QStringList{"QPrintPreviewDialog"});
    QVERIFY(userhand::click(userhand::buttonShowing(&form, QStringLiteral("OK"))));
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    registry::Key options;
    QVERIFY(options.open("Software\\Vintrelo\\Options", false));
    QCOMPARE(options.readString("Percentage"), QStringLiteral("Yes"));
}

void TestStat::everyAxisAgreesWithTheDatabase_data() {
    QTest::addColumn<int>("axis");
    QTest::addColumn<QString>("column");
    QTest::newRow("colour") << int(statColour) << QStringLiteral("COULEUR");
    QTest::newRow("country") << int(statCountry) << QStringLiteral("PAYS");
    QTest::newRow("region") << int(statRegion) << QStringLiteral("REGION");
    QTest::newRow("vintage") << int(statVintage) << QStringLiteral("MILLESIME");
    QTest::newRow("ready year") << int(statReadyYear) << QStringLiteral("ANNEE_CONSO");
}

void TestStat::everyAxisAgreesWithTheDatabase() {
    QFETCH(int, axis);
    QFETCH(QString, column);
    Cellar cellar;
    QVERIFY(cellar.ready);
    // Rows entered so that the values of each axis alternate, with a NULL vintage, an empty
    // region, a negative and a zero quantity, a wine without price and prices with cents.
    addWine(wine("Rouge", "Bordeaux", 6, 12.35));
    addWine(wine("Blanc", "Alsace", 2, 7.1, QVariant()));
    addWine(wine("Rouge", "Alsace", -3, 9.99, QStringLiteral("2010")));
    addWine(wine("Blanc", "Bordeaux", 0, 20.0));
    addWine(wine("Rouge", "", 4, QVariant(), QStringLiteral("2010")));
    addWine(wine(QStringLiteral("Rosé"), "Bordeaux", 5, 0.1, QVariant()));
    Datamodule1->execSql("update VTRO_CAVE set PAYS='Espagne' where QUANTITE=5");

    TForm_stat form;
    form.select_typeItems->button(axis)->click();
    QCOMPARE(form.axis(), axis);
    // One group per value, the NULL one apart, each group once (its rows never split).
    const QStringList expected = rows(QStringLiteral("select %1,count(*),sum(QUANTITE),"
                                                     "sum(PRIX_ACHAT*QUANTITE) from VTRO_CAVE "
                                                     "group by %1 order by %1")
                                          .arg(column));
    QStringList shown;
    for (const StatGroup& g : form.groups())
        shown << QStringLiteral("%1|%2|%3|%4")
                     .arg(g.label)
                     .arg(g.wines)
                     .arg(g.bottles)
                     .arg(g.value == 0 ? QString() : QString::number(g.value, 'f', 2));
    QStringList fromDatabase;
    for (const QString& line : expected) {
        QStringList cells = line.split(u'|');
        cells[3] = cells[3].isEmpty() || cells[3].toDouble() == 0
                       ? QString()
                       : QString::number(cells[3].toDouble(), 'f', 2);
        fromDatabase << cells.join(u'|');
    }
    QCOMPARE(shown, fromDatabase);
    // The footer is the whole cellar's.
    QCOMPARE(form.totals().bottles, scalar("select sum(QUANTITE) from VTRO_CAVE").toDouble());
    QCOMPARE(form.totals().wines, count("VTRO_CAVE"));
    QVERIFY(std::abs(form.totals().value -
                     scalar("select sum(PRIX_ACHAT*QUANTITE) from VTRO_CAVE").toDouble()) < 0.005);
    // The pie holds the values with bottles, with the figures the database gives them.
    QStringList pie;
    for (const PieSlice& s : form.slices())
        pie << QStringLiteral("%1|%2").arg(s.label).arg(s.bottles);
    QStringList withBottles;
    for (const QString& line : expected) {
        const QStringList cells = line.split(u'|');
        if (cells[2].toDouble() > 0)
            withBottles << cells[0] + u'|' + cells[2];
    }
    QCOMPARE(pie, withBottles);
}

void TestStat::pieLeavesOutEmptyValues() {
    const QList<StatGroup> groups{{"Rouge", false, {}, 2, 12, 0, {}},
                                  {"Blanc", false, {}, 1, 0, 0, {}},
                                  {"Rosé", false, {}, 1, -3, 0, {}},
                                  {"", true, {}, 1, 3, 0, {}}};
    QList<PieSlice> slices = pieSlices(groups, 1, "Autre");
    QCOMPARE(slices.size(), 2);
    QCOMPARE(slices[1].label, QString());
    slices = pieSlices(groups, 5, "Autre");
    QCOMPARE(slices.size(), 2);
    QVERIFY(slices[1].gathered);
    QCOMPARE(slices[1].bottles, 3.0);
    // A cellar of no bottles divides nothing by zero.
    QCOMPARE(pieSlices({{"Rouge", false, {}, 1, 0, 0, {}}}, 5, "Autre").size(), 0);
    QCOMPARE(sliceText(0, 0, true), QStringLiteral("0 %"));
    QCOMPARE(sliceText(1234, 0, false), QLocale().toString(1234));
}

void TestStat::percentagesAreKept() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    exampleCellar();
    affiche_valeur = true;
    {
        TForm_stat form;
        QVERIFY(!form.percentages());
        form.choix_nbItems->button(1)->click();
        form.accept();
    }
    registry::Key options;
    QVERIFY(options.open("Software\\Vintrelo\\Options", false));
    QCOMPARE(options.readString("Percentage"), QStringLiteral("Yes"));
    QVERIFY(!affiche_valeur);
    TForm_stat again;
    QVERIFY(again.percentages());
}

void TestStat::printedFigures() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    exampleCellar();
    addWine(wine("Rouge", "Alsace", 1, 8.0));
    affiche_preview = true;
    const QString pdf = cellar.env.root() + QStringLiteral("/stat.pdf");
    cellar.env.sink.onExec = [pdf](QDialog& dialog) {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog)) {
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            preview->printer()->setOutputFileName(pdf);
            emit preview->paintRequested(preview->printer());
        }
        return int(QDialog::Accepted);
    };
    TForm_stat form;
    form.printButton->click();
    const QString text = toolOutput("pdftotext", {"-layout", pdf, "-"});
    QVERIFY2(text.contains(QStringLiteral("Statistiques sur le livre de cave")), qPrintable(text));
    // The red group has two rows and its sub-total; the white one, of one row, has none.
    QCOMPARE(text.count(QStringLiteral("Sous Total :")), 1);

    // Every figure stands under its column's title: same right edge (the columns are right
    // aligned), whether on a line, a group's heading, its sub-total or the totals.
    const QList<QList<PdfWord>> lines = pdfLines(pdf);
    const QList<PdfWord>* titles = nullptr;
    for (const QList<PdfWord>& line : lines) {
        if (line.size() >= 4 && line[0].text == u"Couleur" && line[1].text == QStringLiteral("Région"))
            titles = &line;
    }
    QVERIFY2(titles, qPrintable(text));
    // Vins, Bouteilles, Montant (currency)
    const QList<double> edges{(*titles)[2].right, (*titles)[3].right, titles->back().right};
    // The figures of each line that starts with `first`, right to left under value, bottles and
    // wines; one not under its title is marked.
    const auto figures = [&](const QString& first) {
        static const QRegularExpression number(QStringLiteral(R"(^-?[\d,]+(\.\d\d)?$)"));
        QStringList found;
        for (const QList<PdfWord>& line : lines) {
            if (line.isEmpty() || line[0].text != first)
                continue;
            QStringList shown;
            int column = 2;
            for (qsizetype w = line.size() - 1; w > 0 && column >= 0; --w) {
                if (!number.match(line[w].text).hasMatch())
                    continue;
                const bool underItsTitle = std::abs(line[w].right - edges[column--]) < 1.5;
                shown.prepend(underItsTitle ? line[w].text
                                            : QStringLiteral("(%1 astray)").arg(line[w].text));
            }
            found << shown.join(u' ');
        }
        return found;
    };
    QCOMPARE(figures("Sous"), QStringList{"4 13 128.00"});
    QCOMPARE(figures("Total"), QStringList{"5 14 133.50"});
    // The lines of the red group, and its heading with the group's bottles and value.
    QCOMPARE(figures("Rouge"), (QStringList{"13 128.00", "1 1 8.00", "3 12 120.00"}));
}

void TestStat::savedWidths_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("kept");
    QTest::newRow("its own layout") << "5"
                                    << "COL1" << true;
    QTest::newRow("another number of columns") << "6"
                                               << "COL1" << false;
    QTest::newRow("a field the grid lacks") << "5"
                                            << "NOTE" << false;
}

void TestStat::savedWidths() {
    QFETCH(QString, count);
    QFETCH(QString, field);
    QFETCH(bool, kept);
    Cellar cellar;
    QVERIFY(cellar.ready);
    exampleCellar();
    const QString key = QStringLiteral("Software\\Vintrelo\\Grid\\Stat");
    {
        registry::Key saved;
        QVERIFY(saved.open(key, true));
        saved.writeString("Count", count);
        saved.writeString("0", field + QStringLiteral(",333"));
    }
    TForm_stat form;
    QCOMPARE(form.liste_stat->columnWidth(0) == 333, kept);
    QCOMPARE(registry::keyExists(key), kept);
    form.liste_stat->setColumnWidth(0, 222);
    form.accept();
    TForm_stat again;
    QCOMPARE(again.liste_stat->columnWidth(0), 222);
}

void TestStat::columnsWholeAtOpening_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("scaled");
    QTest::newRow("French, sized to its contents") << 0 << false;
    QTest::newRow("French, scaled to the screen") << 0 << true;
    QTest::newRow("English, sized to its contents") << 1 << false;
    QTest::newRow("English, scaled to the screen") << 1 << true;
}

// On a 1024x768 screen the window opens showing every column whole, with the size it gives
// itself, and keeps them whole when the user chooses another axis.
void TestStat::columnsWholeAtOpening() {
    QFETCH(int, language);
    QFETCH(bool, scaled);
    Cellar cellar;
    QVERIFY(cellar.ready);
    namedCellar();
    anglais = language;
    scale_ecran = scaled;
    TForm_stat form;
    QVERIFY(userhand::showWindow(&form));
    QCOMPARE(form.screen()->geometry().size(), smallScreenSize);
    QVERIFY(form.screen()->availableGeometry().contains(form.frameGeometry()));
    QCOMPARE(cutColumns(form), QString());
    for (const int axis : {int(statRegion), int(statCountry)}) {
        QVERIFY(userhand::click(form.select_typeItems->button(axis)));
        QCOMPARE(form.axis(), axis);
        QCOMPARE(cutColumns(form), QString());
    }
}

void TestStat::pricesOfAnySize_data() {
    QTest::addColumn<double>("price");
    QTest::newRow("1e17") << 1e17;
    QTest::newRow("the largest a price holds") << 3.4e38;
}

// A price far beyond any cellar's, as a typing slip or an import may store, is added up like the
// others on every axis: no error, no empty grid, totals that agree with the database's.
void TestStat::pricesOfAnySize() {
    QFETCH(double, price);
    Cellar cellar;
    QVERIFY(cellar.ready);
    exampleCellar();
    addWine(wine("Rouge", "Bordeaux", 3, price, QStringLiteral("2001")));
    const double value =
        scalar("select sum(cast(PRIX_ACHAT as double precision)*QUANTITE) from VTRO_CAVE")
            .toDouble();
    TForm_stat form;
    QVERIFY(userhand::showWindow(&form));
    for (int axis = 0; axis < statAxisCount; ++axis) {
        QVERIFY(userhand::click(form.select_typeItems->button(axis)));
        QCOMPARE(form.axis(), axis);
        QVERIFY2(cellar.env.sink.warnings.empty(), qPrintable(cellar.env.sink.lastWarning()));
        QCOMPARE(form.totals().wines, 5);
        QCOMPARE(form.totals().bottles, 16.0);
        QVERIFY2(qFuzzyCompare(form.totals().value, value),
                 qPrintable(QString::number(form.totals().value)));
        QVERIFY(qFuzzyCompare(QLocale().toDouble(form.footerText(StatModel::columnValue)), value));
        double groups = 0;
        for (const StatGroup& g : form.groups())
            groups += g.value;
        QVERIFY(qFuzzyCompare(groups, value));
    }
}

int main(int argc, char** argv) {
    return runOnSmallScreen<TestStat>(argc, argv);
}
#include "tst_stat.moc"
