// The characteristics window over a real appellation table: the dish order, the vintages and the
// selected vintage, the exact lookup, the printed sheet read back from its PDF, the kept widths.
#include <QDir>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include "base/Uglobale.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/headerlist.h"
#include "platform/registry.h"
#include "records/Ucaract.h"
#include "records/caractlists.h"
#include "records/caractreport.h"
#include "testcellar.h"
#include "testenv.h"

namespace {

// A fresh database in the case's folder, with the data module in place.
struct Cellar : TestCellar {
    // Evaluated when a Cellar is built, after its TestCellar base is set up; each case checks it
    // with QVERIFY before it touches any table.
    bool ready = check_database();
};

// A red Pomerol (France, Bordeaux) with its advice in both languages.
void addAppellation(const QString& millesime, const QString& metsFr = {},
                    const QString& metsUs = {}) {
    // Adds one row to the appellation table: fields are set between append() and post(). The
    // vintage memo holds lines of "year,note" joined by CRLF, as the callers pass it.
    FbTable& t = Datamodule1->base_appellation;
    t.append();
    t.setField("PAYS", QStringLiteral("France"));
    t.setField("REGION", QStringLiteral("Bordeaux"));
    t.setField("APPELLATION", QStringLiteral("Pomerol"));
    t.setField("COULEUR", QStringLiteral("Rouge"));
    t.setField("TEMPERATURE_FR", QStringLiteral("16-18 °C"));
    t.setField("GARDE_FR", QStringLiteral("10 à 20 ans"));
    t.setField("TEMPERATURE_US", QStringLiteral("61-64 °F"));
    t.setField("GARDE_US", QStringLiteral("10 to 20 years"));
    t.setField("METS_FR", metsFr);
    t.setField("METS_US", metsUs);
    t.setField("MILLESIME", millesime);
    t.post();
}

// The order as stored: a dessert, a cheese, two mains, a starter.
const QString metsFr = QStringLiteral(
    "Dessert:Tarte aux poires\r\nFromage:Comté\r\nPlats  :Veau\r\nPlats  :Agneau\r\nEntrées:Foie "
    "gras\r\n");
// Holds the same five dishes in the same stored order as metsFr, under English type names, so both
// languages are expected to sort into the same dish order.
const QString metsUs = QStringLiteral(
    "Dessert:Pear tart\r\nCheeses:Comte\r\nCourses:Veal\r\nCourses:Lamb\r\nStarter:Foie gras\r\n");

// TForm_caract reads the wine it shows from these globals, so each case calls this before it
// constructs the form.
void setWine(const QString& appellation, const QString& couleur, const QString& annee) {
    paysg = QStringLiteral("France");
    regig = QStringLiteral("Bordeaux");
    appelg = appellation;
    coulg = couleur;
    anneeg = annee;
}

// Collects the text of column c from every line of a HeaderList, top to bottom, so a whole column
// can be compared in one QCOMPARE.
QStringList column(const HeaderList* list, int c) {
    QStringList cells;
    for (int i = 0; i < list->lineCount(); ++i)
        cells << list->cellText(i, c);
    return cells;
}

// With -layout, pdftotext keeps columns that sit side by side on one text line. With "-" it writes
// the text to standard output, and it puts a form feed between pages.
QString pdfText(const QString& pdf) {
    return toolOutput("pdftotext", {"-layout", pdf, "-"});
}

// Plays the preview: its pages are painted onto a PDF file instead of the screen.
void previewToPdf(RecordingSink& sink, const QString& pdf) {
    // Stands in for exec(): for a print preview it points the printer at a PDF file and emits
    // paintRequested, so the form's own painting code writes the pages there. Any dialog, preview
    // or not, reports Accepted without being shown.
    sink.onExec = [pdf](QDialog& dialog) {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog)) {
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            preview->printer()->setOutputFileName(pdf);
            emit preview->paintRequested(preview->printer());
        }
        return int(QDialog::Accepted);
    };
}

} // namespace

// Each case that builds a Cellar gets a fresh database and sets the language, the wine globals and
// the preview flag itself before it creates the form.
class TestCaract : public QObject {
    Q_OBJECT
private slots:
    void dishOrder_data();
    void dishOrder();
    void vintages_data();
    void vintages();
    void showsTheAppellationRow_data();
    void showsTheAppellationRow();
    void noRowShowsOnlyTheIdentity_data();
    void noRowShowsOnlyTheIdentity();
    void printsTheSheet();
    void longListsContinueOnAnotherPage();
    void longAdviceWrapsOnTheSheet();
    void longTitleStaysInItsBand();
    void okKeepsTheVintageColumnWidths();
};

// The expected order puts starters first, then mains, cheeses and dessert. The two mains are
// stored as Veau then Agneau but must come out as Agneau then Veau (Lamb then Veal).
void TestCaract::dishOrder_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QStringList>("dishes");
    QTest::newRow("french types") << metsFr
                                  << QStringList{"Foie gras", "Agneau", "Veau", "Comté",
                                                 "Tarte aux poires"};
    QTest::newRow("english types")
        << metsUs << QStringList{"Foie gras", "Lamb", "Veal", "Comte", "Pear tart"};
    QTest::newRow("unknown type ranks with the starters")
        << QStringLiteral("Plats  :Boeuf\r\nApéro  :Olives\r\nEntrées:Asperges\r\n")
        << QStringList{"Asperges", "Olives", "Boeuf"};
    // The dessert line has a type and no name, yet it keeps its row and its rank. The last line
    // has no trailing CRLF and must still be parsed.
    QTest::newRow("a nameless dish still ranks by its type")
        << QStringLiteral("Dessert:\r\nEntrées:Salade") << QStringList{"Salade", ""};
    // The kept prefix "Filet de boeuf en croûte sauce" is exactly 30 characters, so the cut falls
    // right after "sauce".
    QTest::newRow("name cut to 30 characters")
        << QStringLiteral("Plats  :Filet de boeuf en croûte sauce périgueux\r\n")
        << QStringList{"Filet de boeuf en croûte sauce"};
}

// dishRows parses the memo and sortDishes reorders the list in place. Only the dish names are
// compared here; the types are checked in showsTheAppellationRow.
void TestCaract::dishOrder() {
    QFETCH(QString, memo);
    QFETCH(QStringList, dishes);
    QList<DishRow> rows = dishRows(memo);
    sortDishes(rows);
    QStringList names;
    for (const DishRow& row : rows)
        names << row.dish;
    QCOMPARE(names, dishes);
}

void TestCaract::vintages_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("selected");
    // Each "2005,16" line becomes "2005|16/20", newest year first. The selected index is 1 because
    // 2005 ends up on the second line.
    QTest::newRow("newest first, 2005 selected")
        << QStringLiteral("2005,16\r\n2010,18\r\n") << QStringLiteral("2005")
        << QStringList{"2010|18/20", "2005|16/20"} << 1;
    // The ",12" line has no year and is dropped. The note "09" keeps its leading zero, giving
    // "09/20".
    QTest::newRow("line without year hidden")
        << QStringLiteral(",12\r\n2001,09\r\n") << QStringLiteral("2001")
        << QStringList{"2001|09/20"} << 0;
    // A year missing from the list and an empty year both give -1, meaning no line is selected.
    QTest::newRow("vintage not rated")
        << QStringLiteral("2005,16") << QStringLiteral("1999") << QStringList{"2005|16/20"} << -1;
    QTest::newRow("no vintage asked")
        << QStringLiteral("2005,16") << QString() << QStringList{"2005|16/20"} << -1;
}

void TestCaract::vintages() {
    QFETCH(QString, memo);
    QFETCH(QString, year);
    QFETCH(QStringList, lines);
    QFETCH(int, selected);
    // vintageLineOf is given the expected lines. The first comparison has already proved that they
    // equal the parsed lines, so the index is checked against what the window would show.
    QCOMPARE(vintageLines(memo), lines);
    QCOMPARE(vintageLineOf(lines, year), selected);
}

void TestCaract::showsTheAppellationRow_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("temperature");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("dishes");
    // The types are shown exactly as stored, including the two trailing blanks of "Plats  ". Only
    // the dish order changes.
    QTest::newRow("french") << 0 << QStringLiteral("16-18 °C")
                            << QStringList{"Entrées", "Plats  ", "Plats  ", "Fromage", "Dessert"}
                            << QStringList{"Foie gras", "Agneau", "Veau", "Comté",
                                           "Tarte aux poires"};
    QTest::newRow("english") << 1 << QStringLiteral("61-64 °F")
                             << QStringList{"Starter", "Courses", "Courses", "Cheeses", "Dessert"}
                             << QStringList{"Foie gras", "Lamb", "Veal", "Comte", "Pear tart"};
}

void TestCaract::showsTheAppellationRow() {
    QFETCH(int, language);
    QFETCH(QString, temperature);
    QFETCH(QStringList, types);
    QFETCH(QStringList, dishes);
    Cellar cellar;
    QVERIFY(cellar.ready);
    // Zero picks the French columns and one the English ones: temperature, keeping period and
    // dishes.
    anglais = language;
    // The memo's ",12" line has no year, so only 2010 and 2005 should reach the vintage list.
    addAppellation(QStringLiteral("2005,16\r\n,12\r\n2010,18\r\n"), metsFr, metsUs);
    // Trailing blanks, as a CHAR field may hand them over: the row is still found, the
    // identity shown trimmed.
    setWine(QStringLiteral("Pomerol  "), QStringLiteral("Rouge"), QStringLiteral("2005"));

    // Constructing the form does the lookup and fills every field, so the checks below need no
    // further call.
    TForm_caract form;
    QCOMPARE(form.liste_appel->text(), QStringLiteral("Pomerol"));
    QCOMPARE(form.liste_region->text(), QStringLiteral("Bordeaux"));
    QCOMPARE(form.temperature->text(), temperature);
    QCOMPARE(column(form.liste_plats, 0), types);
    QCOMPARE(column(form.liste_plats, 1), dishes);
    // Every type reads in full, in the font the window ends up with.
    for (int i = 0; i < form.liste_plats->lineCount(); ++i) {
        const QModelIndex type = form.liste_plats->model()->index(i, 0);
        QVERIFY2(form.liste_plats->columnWidth(0) >=
                     form.liste_plats->sizeHintForIndex(type).width(),
                 qPrintable(type.data().toString() + " cut"));
    }
    QCOMPARE(column(form.liste_annee, 0), (QStringList{"2010", "2005"}));
    QCOMPARE(column(form.liste_annee, 1), (QStringList{"18/20", "16/20"}));
    QCOMPARE(form.liste_annee->currentLine(), 1);
    // When the row is found, the form raises no warning.
    QVERIFY(cellar.env.sink.warnings.empty());
}

void TestCaract::noRowShowsOnlyTheIdentity_data() {
    QTest::addColumn<QString>("appellation");
    QTest::addColumn<QString>("colour");
    QTest::newRow("other colour") << QStringLiteral("Pomerol") << QStringLiteral("Blanc");
    // "POMEROL" finds no row, so the lookup matches the appellation's case exactly.
    QTest::newRow("case differs") << QStringLiteral("POMEROL") << QStringLiteral("Rouge");
    QTest::newRow("unknown name") << QStringLiteral("Margaux") << QStringLiteral("Rouge");
}

void TestCaract::noRowShowsOnlyTheIdentity() {
    QFETCH(QString, appellation);
    QFETCH(QString, colour);
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation(QStringLiteral("2005,16"), metsFr);
    setWine(appellation, colour, QStringLiteral("2005"));
    // Printing would go through the preview dialog, but with no matching row the form must warn
    // and stop before any dialog runs.
    affiche_preview = true;

    TForm_caract form;
    QCOMPARE(form.liste_appel->text(), appellation);
    QCOMPARE(form.liste_coul->text(), colour);
    QCOMPARE(form.liste_pays->text(), QStringLiteral("France"));
    QVERIFY(form.temperature->text().isEmpty());
    QVERIFY(form.garde->text().isEmpty());
    QCOMPARE(form.liste_plats->lineCount(), 0);
    QCOMPARE(form.liste_annee->lineCount(), 0);

    // One click gives exactly one warning and no executed dialog: with no data there is nothing to
    // print.
    form.printButton->click();
    QCOMPARE(cellar.env.sink.warnings.size(), size_t(1));
    QCOMPARE(cellar.env.sink.lastWarning(),
             QStringLiteral("Aucune information dans la base pour ce vin"));
    QVERIFY(cellar.env.sink.execClasses.isEmpty());
}

void TestCaract::printsTheSheet() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation(QStringLiteral("2005,16\r\n2010,18\r\n"), metsFr);
    setWine(QStringLiteral("Pomerol"), QStringLiteral("Rouge"), QStringLiteral("2005"));
    affiche_preview = true;
    const QString pdf = QDir(cellar.env.root()).filePath("sheet.pdf");
    // The sink must be set up before the click, because the preview is run from inside the print
    // handler.
    previewToPdf(cellar.env.sink, pdf);

    TForm_caract form;
    form.printButton->click();
    // Exactly one dialog runs, the preview; its paintRequested call writes the PDF before pdfText
    // reads it.
    QCOMPARE(cellar.env.sink.execClasses, QStringList{"QPrintPreviewDialog"});
    const QString text = pdfText(pdf);
    // pdftotext rebuilds blanks from the gaps between words, hence " +" between columns.
    const QStringList expected{"Pomerol - Rouge",
                               "Température de service : 16-18 °C",
                               "Période de garde : 10 à 20 ans",
                               "Plats : +Millésimes",
                               "Entrées +: Foie gras +2010 : 18/20", // side by side
                               "Plats +: Agneau +2005 : 16/20",
                               "Fromage +: Comté\\n",
                               "Dessert +: Tarte aux poires\\n",
                               "\\b1 ?/ ?1\\s*$"};
    for (const QString& line : expected)
        QVERIFY2(text.contains(QRegularExpression(line)),
                 qPrintable(line + " missing from:\n" + text));
    // The two mains must keep their sorted order on paper too: Agneau, then Veau, then the cheese.
    QVERIFY(text.indexOf("Agneau") < text.indexOf("Veau"));
    QVERIFY(text.indexOf("Veau") < text.indexOf("Comté"));
    // The sheet carries today's date in the locale's short format.
    QVERIFY(
        text.contains(QDate::currentDate().toString(QLocale().dateFormat(QLocale::ShortFormat))));
}

void TestCaract::longListsContinueOnAnotherPage() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    QString mets;
    // The two-digit padding (Plat00 to Plat98) keeps any name from matching inside another, as
    // "Plat1" would inside "Plat10", so the count checks below can be exact.
    for (int i = 0; i < 99; ++i)
        mets += QStringLiteral("Plats  :Plat%1\r\n").arg(i, 2, 10, QChar('0'));
    addAppellation(QStringLiteral("2005,16"), mets);
    // An empty year leaves no vintage selected, so this case checks only the dish list.
    setWine(QStringLiteral("Pomerol"), QStringLiteral("Rouge"), QString());
    affiche_preview = true;
    const QString pdf = QDir(cellar.env.root()).filePath("long.pdf");
    previewToPdf(cellar.env.sink, pdf);

    TForm_caract form;
    form.printButton->click();
    // Splitting on the form feed gives one string per page. SkipEmptyParts drops the empty piece
    // after the last form feed.
    const QStringList pages = pdfText(pdf).split(QChar('\f'), Qt::SkipEmptyParts);
    QVERIFY(pages.size() >= 2);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // Page i+1 of N must end with "i+1/N", and only the first page carries the "Pomerol -
        // Rouge" title.
        const QString number = QStringLiteral("\\b%1 ?/ ?%2\\s*$").arg(i + 1).arg(pages.size());
        QVERIFY(pages[i].contains(QRegularExpression(number)));
        QCOMPARE(pages[i].contains("Pomerol - Rouge"), i == 0);
    }
    // Every dish printed once and in order, none lost at a page break.
    const QString all = pages.join(QString());
    qsizetype last = -1;
    for (int i = 0; i < 99; ++i) {
        const QString dish = QStringLiteral("Plat%1").arg(i, 2, 10, QChar('0'));
        // Each dish must appear exactly once, at a later position than the one before, so none is
        // lost or repeated across page breaks.
        QCOMPARE(all.count(dish), 1);
        QVERIFY(all.indexOf(dish) > last);
        last = all.indexOf(dish);
    }
}

void TestCaract::longAdviceWrapsOnTheSheet() {
    // Needs no database: the sheet is filled by hand and goes through caractReportVariables, then
    // caractDocument, then renderDocumentToPdf.
    TestEnv env;
    anglais = 0;
    // Both columns hold up to 255 characters; an updated reference base fills them.
    CaractSheet sheet;
    sheet.appellation = QStringLiteral("Pomerol");
    sheet.couleur = QStringLiteral("Rouge");
    sheet.temperature = QStringLiteral(
        "16 à 18 °C, à carafer une heure avant le service pour les jeunes millésimes, à servir "
        "sans carafe pour les vieux millésimes afin de garder leur bouquet, dans un grand verre "
        "tulipe, températurefinale");
    sheet.garde = QStringLiteral(
        "10 à 20 ans selon le millésime, davantage pour les grandes années conservées dans une "
        "cave fraîche, humide et sombre, à l'abri des vibrations et des odeurs, gardefinale");
    sheet.dishes = {{QStringLiteral("Plats  "), QStringLiteral("Agneau")}};
    sheet.vintages = {QStringLiteral("2010|18/20")};
    const QString pdf = QDir(env.root()).filePath("advice.pdf");
    QVERIFY(renderDocumentToPdf(caractDocument(caractReportVariables(sheet)), pdf));

    // Nothing runs off the page, and the lists start below the advice.
    const QString text = pdfText(pdf).simplified();
    for (const char* word : {"températurefinale", "gardefinale"})
        QVERIFY2(text.contains(QString::fromUtf8(word)), qPrintable(text));
    // The temperature text must end before the next label starts, so the wrapped advice pushes the
    // following items down instead of overlapping them.
    QVERIFY(text.indexOf("températurefinale") < text.indexOf("Période de garde"));
    QVERIFY(text.indexOf("gardefinale") < text.indexOf("Plats :"));
}

void TestCaract::longTitleStaysInItsBand() {
    TestEnv env;
    anglais = 0;
    // The appellation and the colour at their 50 characters each.
    CaractSheet sheet;
    sheet.appellation = QStringLiteral("Premier début Coteaux Montagne Mâcon Milly Lamartin");
    sheet.couleur = QStringLiteral("Moelleux Mousseux Méthode Traditionnelle Tout Fin");
    sheet.temperature = QStringLiteral("8-10 °C");
    sheet.garde = QStringLiteral("5 ans");
    const QString pdf = QDir(env.root()).filePath("title.pdf");
    QVERIFY(renderDocumentToPdf(caractDocument(caractReportVariables(sheet)), pdf));

    // The whole title is on the page, above the rule and the advice.
    const QString text = pdfText(pdf).simplified();
    QVERIFY2(text.startsWith(QStringLiteral("Premier début Coteaux")), qPrintable(text));
    // After simplified(), the title's last words must run straight into the temperature label, so
    // the whole title prints before the advice.
    QVERIFY2(text.contains(QStringLiteral("Traditionnelle Tout Fin Température de service : 8-10")),
             qPrintable(text));
}

void TestCaract::okKeepsTheVintageColumnWidths() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addAppellation(QStringLiteral("2005,16"));
    setWine(QStringLiteral("Pomerol"), QStringLiteral("Rouge"), QString());
    // The form saves the vintage list's column widths under this registry path.
    const QString path = QStringLiteral("Software\\Vintrelo\\Grid\\List_Wine");
    {
        TForm_caract form;
        form.liste_annee->setColumnWidth(0, 77);
        form.liste_annee->setColumnWidth(1, 55);
        // Rejecting the dialog must leave the registry untouched; the keyExists check below proves
        // that no key was made.
        form.reject(); // Escape: nothing kept
    }
    QVERIFY(!registry::keyExists(path));
    {
        TForm_caract form;
        form.liste_annee->setColumnWidth(0, 77);
        form.liste_annee->setColumnWidth(1, 55);
        form.okButton->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    registry::Key key;
    QVERIFY(key.open(path, false));
    // Each column is saved under its index as "header,width".
    QCOMPARE(key.readString("0"), QStringLiteral("Année,77"));
    QCOMPARE(key.readString("1"), QStringLiteral("Note,55"));

    // A new form reads the saved widths back when it is built.
    TForm_caract again;
    QCOMPARE(again.liste_annee->columnWidth(0), 77);
    QCOMPARE(again.liste_annee->columnWidth(1), 55);
}

// The test class is declared in this .cpp file, so its moc output is included here for Q_OBJECT to
// link.
QTEST_MAIN(TestCaract)
#include "tst_caract.moc"
