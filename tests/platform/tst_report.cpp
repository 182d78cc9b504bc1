/*
 * Tests report.h. A Report describes a title, variables, columns, rows, group lines and summary
 * lines; renderReportToPdf writes it out, and printReport picks a printer, a preview or a PDF
 * file. Helpers choose the target printer and the PDF folder and substitute [name] variables.
 * Output is read back through toolOutput with the poppler tools pdftotext and pdfinfo, including
 * word positions to check the layout. Dialogs and questions go through TestEnv's sink, whose
 * queued answers and onExec hook stand in for the user; the tests for the no-printer path skip
 * themselves where a printer is installed.
 */
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include "platform/report.h"
#include "platform/toolkitlanguage.h"
#include "platform/windowkit.h"
#include "testenv.h"

namespace {

// A cellar list as the cellar book prints it: grouped by colour, one stretched cell, totals.
Report cellarList(int rowCount) {
    Report r;
    r.title = QStringLiteral("[Titre]");
    // Variable names appear in brackets in the title, the column headings and the summary, and the
    // rendered text shows them replaced by these values.
    r.variables = {{"Titre", "Liste des vins en cave"},
                   {"imp_couleur", "Couleur"},
                   {"imp_appellation", "Appellation"},
                   {"imp_qte", "Qté"},
                   {"imp_place", "Emplacement"},
                   {"imp_total0", "Nombre de vins :"},
                   {"imp_total1", "Nombre de bouteilles :"}};
    // Mixes ReportColumn::mm and ReportColumn::share widths and right-aligns the quantity column.
    r.columns = {ReportColumn::mm("[imp_couleur]", 25), ReportColumn::share("[imp_appellation]", 2),
                 ReportColumn::mm("[imp_qte]", 15, Qt::AlignRight),
                 ReportColumn::share("[imp_place]", 1)};
    // The amount named QTE sits at index 0 of each row's amounts; [GroupSum:QTE] and [Sum:QTE] add
    // it up.
    r.amounts = {{"QTE", 0}};
    const QStringList colours{"Blanc", "Rosé", "Rouge"};
    for (int i = 0; i < rowCount; ++i) {
        // The rows split evenly into three colour groups: with 60 rows, i*3/60 is 0 up to i=19, 1
        // from i=20 and 2 from i=40. With rowCount 0 the loop never runs, so there is no division
        // by zero.
        const QString colour = colours[i * colours.size() / rowCount];
        QString place = QStringLiteral("Cave %1").arg(i);
        // Row 5's place has two line breaks, so its cell takes three lines; twoPageListToPdf
        // checks that the row height follows.
        if (i == 5)
            place = QStringLiteral("Cave du bas\nCasier trois\nRang quatre");
        // The name is zero-padded to three digits (row 5 gives Appellation005), so each name is a
        // single word pdftotext can find; the quantity cell and the QTE amount both hold i % 7 +
        // 1.
        r.rows.push_back({{colour, QStringLiteral("Appellation%1").arg(i, 3, 10, QChar('0')),
                           QString::number(i % 7 + 1), place},
                          {double(i % 7 + 1)}});
    }
    // Consecutive rows with the same colour form a group; the rows are built in colour order.
    r.groupKey = [](const ReportRow& row) { return row.cells.value(0); };
    r.groupHeader = QStringLiteral("[Group]");
    // [Group], [GroupCount], [GroupSum:QTE], [Count] and [Sum:QTE] are not in variables; the
    // rendered lines checked below show them filled in for each group and for the whole list.
    r.groupFooter =
        QStringLiteral("Sous-total [Group] : [GroupCount] vins, [GroupSum:QTE] bouteilles");
    r.summary = {QStringLiteral("[imp_total0] [Count]"), QStringLiteral("[imp_total1] [Sum:QTE]")};
    return r;
}

// One word of pdftotext output: y is its yMin, where a larger value is further down the page, and
// page counts from 1.
struct Word {
    QString text;
    double y = 0;
    int page = 0;
};

// Words with their page and top edge, from pdftotext's bounding-box output.
QList<Word> wordsOf(const QString& pdf) {
    const QString html = toolOutput("pdftotext", {"-bbox", pdf, "-"});
    // Matches either the start of a page or a word; group 1 is the word's yMin and group 2 its
    // text.
    static const QRegularExpression token(
        QStringLiteral(R"re(<page |<word xMin="[\d.]+" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re"));
    QList<Word> words;
    int page = 0;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Each "<page" starts the next page, so words on the first page get page 1.
        if (m.captured(0).startsWith("<page"))
            ++page;
        else
            words.append({m.captured(2), m.captured(1).toDouble(), page});
    }
    return words;
}

// Returns the first word with exactly this text, or null; the pointer points into words and is
// valid only while that list lives.
const Word* find(const QList<Word>& words, const QString& text) {
    for (const Word& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void twoPageListToPdf_data();
    void twoPageListToPdf();
    void landscapeAndEmptyList();
    void setUpPaperReachesThePage();
    void targetPrinter_data();
    void targetPrinter();
    void noPrinterOffersPdf_data();
    void noPrinterOffersPdf();
    void pdfStartsInAFolderThatExists();
    void saveDialogKeepsItsOwnLook_data();
    void saveDialogKeepsItsOwnLook();
    void previewGoesThroughTheSink();
    void variables_data();
    void variables();
};

void TestReport::initTestCase() {
    // Skipping in initTestCase skips every test in the class.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the reports back");
}

void TestReport::twoPageListToPdf_data() {
    QTest::addColumn<bool>("fromCallback");
    QTest::newRow("rows from a vector") << false;
    QTest::newRow("rows from a callback") << true;
}

void TestReport::twoPageListToPdf() {
    QFETCH(bool, fromCallback);
    TestEnv env;
    Report report = cellarList(60);
    if (fromCallback) {
        // The rows move into a shared vector that is read through nextRow; shared_ptr keeps the
        // lambda copyable and keeps its read position alive across calls.
        auto source = std::make_shared<std::vector<ReportRow>>(std::move(report.rows));
        // A moved-from vector has unspecified contents, so rows is cleared to make sure the
        // renderer can only get rows from nextRow.
        report.rows.clear();
        auto next = std::make_shared<size_t>(0);
        report.nextRow = [source, next](ReportRow& row) {
            if (*next >= source->size())
                return false;
            // Copies out the next row and advances; returning false at the end tells the renderer
            // the list is finished.
            row = (*source)[(*next)++];
            return true;
        };
    }
    const QString pdf = QDir(env.root()).filePath("list.pdf");
    QVERIFY(renderReportToPdf(report, pdf));
    // Nothing but the finished file is left in the folder.
    QCOMPARE(QDir(env.root()).entryList({"list*"}, QDir::Files), QStringList{"list.pdf"});

    const QString text = toolOutput("pdftotext", {"-raw", pdf, "-"});
    // pdftotext ends each page with a form feed, so splitting on it gives one string per page.
    const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages[0].contains("Liste des vins en cave"));
    // The title prints on the first page only; the column headings print on every page.
    QVERIFY(!pages[1].contains("Liste des vins en cave"));
    for (const QString& page : pages) {
        QVERIFY(page.contains(QRegularExpression("Couleur\\s+Appellation\\s+Qté\\s+Emplacement")));
        // Every page carries today's date in the locale's short format.
        QVERIFY(page.contains(
            QDate::currentDate().toString(QLocale().dateFormat(QLocale::ShortFormat))));
    }
    // The page number and page total end each page's text.
    QVERIFY(pages[0].contains(QRegularExpression("\\b1 / 2\\s*$")));
    QVERIFY(pages[1].contains(QRegularExpression("\\b2 / 2\\s*$")));
    // Rows 0-19 are white: 1+2+...+7 twice, then 1..6 -> 77 bottles.
    QVERIFY(text.contains("Sous-total Blanc : 20 vins, 77 bouteilles"));
    // Only the count is checked in the Rouge subtotal, not its bottle total.
    QVERIFY(text.contains("Sous-total Rouge : 20 vins,"));
    QVERIFY(text.contains("Nombre de vins : 60"));
    // The full total is computed here: 60 rows are eight cycles of 1..7 (8 × 28 = 224) plus 1..4
    // for rows 56 to 59, giving 234.
    int bottles = 0;
    for (int i = 0; i < 60; ++i)
        bottles += i % 7 + 1;
    QVERIFY(pages[1].contains(QStringLiteral("Nombre de bouteilles : %1").arg(bottles)));
    // The summary comes after the last group footer.
    QVERIFY(text.indexOf("Sous-total Rouge") < text.indexOf("Nombre de vins"));

    // The place cell of row 5 takes three lines and the next row starts below the last of them.
    const QList<Word> words = wordsOf(pdf);
    const Word* first = find(words, "bas");
    const Word* second = find(words, "trois");
    const Word* third = find(words, "quatre");
    const Word* next = find(words, "Appellation006");
    const Word* same = find(words, "Appellation005");
    QVERIFY(first && second && third && next && same);
    // The first line of the tall cell is level with the name in the same row.
    QCOMPARE(first->y, same->y);
    QVERIFY(second->y > first->y);
    QVERIFY(third->y > second->y);
    // The next row starts below the third line of the tall cell.
    QVERIFY(next->y > third->y);
}

void TestReport::setUpPaperReachesThePage() {
    // The paper of the printer set-up holds for every document printed afterwards; the
    // orientation stays the document's own.
    TestEnv env;
    // Sets Letter paper with no printer named. The choice is reset with {} right after rendering
    // and before any check can end the test, so a failure does not carry Letter into later tests.
    setPrinterChoice({QString(), QPageSize(QPageSize::Letter)});
    Report report = cellarList(12);
    report.orientation = PageOrientation::Landscape;
    const QString pdf = QDir(env.root()).filePath("letter.pdf");
    const bool rendered = renderReportToPdf(report, pdf);
    setPrinterChoice({});
    QVERIFY(rendered);
    // Letter in landscape, in points: 11 × 72 = 792 wide and 8.5 × 72 = 612 high.
    QVERIFY(toolOutput("pdfinfo", {pdf}).contains(QRegularExpression("Page size:\\s+792 x 612")));
    QVERIFY(toolOutput("pdftotext", {"-raw", pdf, "-"}).contains("Nombre de vins : 12"));
}

void TestReport::targetPrinter_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("target");
    const QStringList two{"Bureau", "Salon"};
    // The default printer is used when nothing is chosen or the chosen printer is no longer
    // installed; the first installed printer is used when there is no default; an empty name comes
    // back when none is installed, even if one was chosen.
    QTest::newRow("nothing chosen: the default") << two << "Salon"
                                                 << ""
                                                 << "Salon";
    QTest::newRow("the chosen one") << two << "Salon"
                                    << "Bureau"
                                    << "Bureau";
    QTest::newRow("chosen one removed since") << two << "Salon"
                                              << "Cave"
                                              << "Salon";
    QTest::newRow("no default: the first") << two << ""
                                           << ""
                                           << "Bureau";
    QTest::newRow("none installed") << QStringList{} << ""
                                    << "Bureau"
                                    << "";
}

void TestReport::targetPrinter() {
    QFETCH(QStringList, installed);
    QFETCH(QString, defaultName);
    QFETCH(QString, chosen);
    // QTEST compares the result with the row's "target" column.
    QTEST(targetPrinterName(installed, defaultName, chosen), "target");
}

void TestReport::landscapeAndEmptyList() {
    TestEnv env;
    Report report = cellarList(0);
    report.orientation = PageOrientation::Landscape;
    const QString pdf = QDir(env.root()).filePath("empty.pdf");
    QVERIFY(renderReportToPdf(report, pdf));
    // A4 in landscape: pdfinfo may print the width as 841.89 or as a rounded figure, so 841 or 842
    // with an optional fraction is accepted.
    QVERIFY(toolOutput("pdfinfo", {pdf})
                .contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595")));
    const QString text = toolOutput("pdftotext", {"-raw", pdf, "-"});
    QVERIFY(text.contains("Liste des vins en cave"));
    // With no rows the title, the summary and the page count still print, and no group line
    // appears.
    QVERIFY(text.contains("Nombre de vins : 0"));
    QVERIFY(text.contains("1 / 1"));
    QVERIFY(!text.contains("Sous-total"));

    // A folder that does not exist: no file, and a failure the caller can report.
    QVERIFY(!renderReportToPdf(report, QDir(env.root()).filePath("missing/empty.pdf")));
}

void TestReport::noPrinterOffersPdf_data() {
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("told"); // the message, "%1" the file's full path
    QTest::newRow("yes, and a path")
        << true << QStringLiteral("saved.pdf") << true
        << QStringLiteral("Le document a été enregistré dans le fichier PDF :\n%1");
    // The user agrees but the path chooser returns an empty path: nothing is written and no
    // warning is shown.
    QTest::newRow("yes, then cancelled") << true << QString() << false << QString();
    // Declining means the path chooser is not used, so the file name in this row has no effect.
    QTest::newRow("no") << false << QStringLiteral("saved.pdf") << false << QString();
    // The user reads why, as the system says it.
    QTest::newRow("a folder that is not there")
        << true << QStringLiteral("gone/saved.pdf") << false
        << QStringLiteral(
               "Le fichier PDF n'a pas pu être écrit :\n%1\n\nNo such file or directory");
}

void TestReport::noPrinterOffersPdf() {
    // Without a printer, printReport first asks whether to write a PDF instead, and only that case
    // is tested here.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed here");
    QFETCH(bool, answer);
    QFETCH(QString, chosen);
    QFETCH(bool, written);
    QFETCH(QString, told);

    TestEnv env;
    // The sink answers the PDF question with this row's value.
    env.sink.answers.push_back(answer);
    const QString target = chosen.isEmpty() ? QString() : QDir(env.root()).filePath(chosen);
    QString suggested;
    PrintOptions options;
    // Stands in for the save dialog: it records the suggested name and returns the row's path,
    // where an empty path means cancelled.
    options.choosePdfPath = [&](const QString& name) {
        suggested = name;
        return target;
    };
    QCOMPARE(printReport(cellarList(3), false, options), written);
    // Exactly one question is asked, whatever the answer, and it mentions PDF.
    QCOMPARE(env.sink.questions.size(), size_t(1));
    QVERIFY(env.sink.questions.front().contains("PDF"));
    QCOMPARE(QFileInfo::exists(QDir(env.root()).filePath("saved.pdf")), written);
    if (answer)
        QVERIFY(suggested.endsWith("Liste des vins en cave.pdf"));
    if (told.isEmpty()) {
        QVERIFY(env.sink.warnings.empty());
    } else {
        QCOMPARE(env.sink.warnings.size(), size_t(1));
        // %1 in the expected message becomes the full path that the chooser returned.
        QCOMPARE(env.sink.lastWarning(), told.arg(target));
    }
}

// The save dialog starts in a folder that exists, whatever the user's home holds.
void TestReport::pdfStartsInAFolderThatExists() {
    TestEnv env;
    const QString documents = QDir(env.root()).filePath(QStringLiteral("Documents"));
    // The preferred folder does not exist yet, so the fallback is returned.
    QCOMPARE(pdfFolder(documents, env.root()), env.root());
    QVERIFY(QDir().mkpath(documents));
    // Once the preferred folder has been created, it is returned instead.
    QCOMPARE(pdfFolder(documents, env.root()), documents);
    // With no preferred folder and a fallback that does not exist, the current directory is
    // returned.
    QCOMPARE(pdfFolder(QString(), QDir(env.root()).filePath(QStringLiteral("none"))),
             QDir::currentPath());
}

// The look of the program's windows (white captions over their own picture) stays out of the
// toolkit's dialogs, which keep their own readable colours.
void TestReport::saveDialogKeepsItsOwnLook_data() {
    QTest::addColumn<bool>("english");
    QTest::newRow("fr") << false;
    QTest::newRow("en") << true;
}

void TestReport::saveDialogKeepsItsOwnLook() {
    QFETCH(bool, english);
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed here");
    TestEnv env;
    // Sets the toolkit language for this row; it is set back to English at the end.
    useToolkitLanguage(english);
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Livre de cave"), &window));
    // Gives the parent window the program's own look, which must not carry over into the file
    // dialog.
    applyWindowConventions(&window, WindowConventions{});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Answers yes to the PDF question, so the save dialog opens.
    env.sink.answers.push_back(true);
    QStringList captionColours;
    // Runs in place of the dialog's exec: it shows and polishes the dialog, records the text
    // colour of every label with text, saves a screenshot, and rejects the dialog so no file is
    // written.
    env.sink.onExec = [&](QDialog& dialog) {
        dialog.show();
        dialog.ensurePolished();
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            label->ensurePolished();
            if (!label->text().isEmpty())
                captionColours << label->palette().color(label->foregroundRole()).name();
        }
        saveShot(dialog, english ? QStringLiteral("print-pdf-en") : QStringLiteral("print-pdf-fr"));
        return int(QDialog::Rejected);
    };
    PrintOptions options;
    options.parent = &window;
    options.english = english;
    // The dialog was rejected, so printReport returns false.
    QVERIFY(!printReport(cellarList(1), false, options));
    // The file dialog is the only dialog executed; the PDF question is answered through the sink
    // without going through exec.
    QCOMPARE(env.sink.execClasses, QStringList{"QFileDialog"});
    QVERIFY(!captionColours.isEmpty());
    // No label caption may be white.
    QVERIFY2(!captionColours.contains(QStringLiteral("#ffffff")),
             qPrintable(captionColours.join(' ')));
    useToolkitLanguage(true);
}

void TestReport::previewGoesThroughTheSink() {
    TestEnv env;
    const QString pdf = QDir(env.root()).filePath("preview.pdf");
    // Stand in for the preview widget: ask the dialog for its pages, onto a PDF we can read.
    env.sink.onExec = [&](QDialog& dialog) {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog)) {
            QPrinter* printer = preview->printer();
            // The preview's own printer is sent to a PDF file; emitting paintRequested then makes
            // the report draw its pages onto it.
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            emit preview->paintRequested(printer);
        }
        return int(QDialog::Accepted);
    };
    // The true argument asks for a preview rather than printing.
    QVERIFY(printReport(cellarList(3), true));
    QCOMPARE(env.sink.execClasses, QStringList{"QPrintPreviewDialog"});
    // A preview asks no question, even where no printer is installed.
    QVERIFY(env.sink.questions.empty());
    const QString text = toolOutput("pdftotext", {"-raw", pdf, "-"});
    QVERIFY(text.contains("Liste des vins en cave"));
    QVERIFY(text.contains("Nombre de vins : 3"));
}

void TestReport::variables_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("known") << QStringLiteral("[imp_total1] 12") << QStringLiteral("Bottles: 12");
    QTest::newRow("unknown kept") << QStringLiteral("[Bio] [imp_qte]")
                                  << QStringLiteral("[Bio] Qty");
    QTest::newRow("side by side") << QStringLiteral("[imp_qte][imp_qte]")
                                  << QStringLiteral("QtyQty");
    // [loop] becomes the text "[imp_qte]", which is left as it is, because substitution makes only
    // one pass.
    QTest::newRow("value not rescanned") << QStringLiteral("[loop]") << QStringLiteral("[imp_qte]");
    // The first "[" is followed by another "[" before any "]", so it stays as text and the
    // "[imp_qte]" after it is replaced.
    QTest::newRow("unbalanced") << QStringLiteral("[[imp_qte] ]") << QStringLiteral("[Qty ]");
}

void TestReport::variables() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QHash<QString, QString> vars{
        {"imp_total1", "Bottles:"}, {"imp_qte", "Qty"}, {"loop", "[imp_qte]"}};
    QCOMPARE(substituteReportVariables(text, vars), expected);
}

// QTEST_MAIN creates a QApplication, which the tests need because they show widgets and dialogs.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
