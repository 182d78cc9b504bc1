// The label window over a real cellar row: n identical labels, the price line, the picture
// label and the choice locked when the wine has no picture. Labels are read back from the PDF.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "database/Udata.h"
#include "database/database.h"
#include "records/Usticker.h"
#include "records/stickerlabel.h"
#include "testcellar.h"
#include "testenv.h"

namespace {

// Each test builds its own Cellar; the ready member runs check_database() only after the
// TestCellar base is fully constructed, and every test checks ready before touching Datamodule1.
struct Cellar : TestCellar {
    bool ready = check_database();
};

// Appends and posts a wine; base_cave stays on it, as the record windows leave it.
void addWine(const QVariant& price, const QByteArray& picture = {}) {
    // The wine is written through base_cave itself rather than by SQL, so after post() the table's
    // current row is this wine, which is the row TForm_sticker reads when it opens.
    FbTable& t = Datamodule1->base_cave;
    t.append();
    t.setField("PAYS", QStringLiteral("France"));
    t.setField("REGION", QStringLiteral("Bordeaux"));
    t.setField("APPELLATION", QStringLiteral("Pomerol"));
    t.setField("COULEUR", QStringLiteral("Rouge"));
    t.setField("MILLESIME", QStringLiteral("2005"));
    t.setField("DOMAINE", QStringLiteral("Clos Bellevue"));
    t.setField("PROPRIETAIRE", QStringLiteral("Famille Marchand"));
    t.setField("QUANTITE", 6);
    t.setField("PRIX_ACHAT", price);
    t.setField("ANNEE_CONSO", QStringLiteral("2030"));
    // IMAGE is only set for a non-empty picture, so a wine added without one never gets an IMAGE
    // value from this helper.
    if (!picture.isEmpty())
        t.setField("IMAGE", picture);
    t.post();
}

// A label picture: a red mark on a white ground.
QByteArray labelPicture() {
    // 120×80 white ground; the mark spans x 30 to 89 and y 20 to 59, so pictureLabel's probe at
    // (5,5) is on the white and its probe at (60,40) is inside the mark.
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(30, 20, 60, 40, QColor(0x7b, 0x1e, 0x2c));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A row of `pdfimages -list` whose type (third column) matches.
QRegularExpression imageRow(const QString& type) {
    // With MultilineOption, ^ anchors at every line of the listing: optional blanks, two numeric
    // columns, then the type and a blank. The trailing \s keeps "image" from matching a longer
    // word. The type is spliced in unescaped, so callers may pass a pattern such as "s?mask",
    // which matches both "smask" and "mask".
    return QRegularExpression(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+%1\\s").arg(type),
                              QRegularExpression::MultilineOption);
}

// Presses OK with the preview standing in for the screen: the pages go to `pdf`.
void printThroughPreview(Cellar& cellar, TForm_sticker& form, const QString& pdf) {
    // The hook on the sink's exec replaces the modal run of any dialog the form opens; only a
    // QPrintPreviewDialog gets its printer pointed at the PDF file.
    affiche_preview = true;
    cellar.env.sink.onExec = [pdf](QDialog& dialog) {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog)) {
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            preview->printer()->setOutputFileName(pdf);
            // The preview is never shown, so nothing would draw the pages; emitting paintRequested
            // makes the form's connected slots render every label into the PDF printer before exec
            // returns.
            emit preview->paintRequested(preview->printer());
        }
        // Every dialog, preview or not, reports Accepted, so the form carries on as if the user
        // had confirmed.
        return int(QDialog::Accepted);
    };
    form.printButton->click();
}

} // namespace

class TestSticker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void identicalLabels_data();
    void identicalLabels();
    void priceLine_data();
    void priceLine();
    void unsavedEditsAreShown();
    void longTextsAreNotCut();
    void pictureLabel();
    void pictureStoredOnceForManyLabels();
    void withoutPictureOnlyTheTextLabel();
    void countByArrowsOnly();
};

// This check depends on main() having set LC_MONETARY before QApplication was built; if that
// fails, every price expectation below fails too.
void TestSticker::initTestCase() {
    // main() gave the process French regional settings, so the currency is a real symbol.
    QCOMPARE(new_devise(), QStringLiteral("€"));
}

// Labels go two to a page, so the page count is the count halved and rounded up: 1 gives 1, 3
// gives 2, and 80 gives 40.
void TestSticker::identicalLabels_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pages");
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("three, two to a page") << 3 << 2;
    QTest::newRow("eighty") << 80 << 40;
}

// Each label prints the same wine, so every field must appear exactly count times in the text, and
// the page count is read from pdftotext's form feeds.
void TestSticker::identicalLabels() {
    QFETCH(int, count);
    QFETCH(int, pages);
    Cellar cellar;
    QVERIFY(cellar.ready);
    addWine(12.5);
    TForm_sticker form;
    form.nb_sticker->setValue(count);
    const QString pdf = QDir(cellar.env.root()).filePath("labels.pdf");
    printThroughPreview(cellar, form, pdf);

    // result() being Accepted shows the window closed itself through accept once the print
    // finished.
    QCOMPARE(form.result(), int(QDialog::Accepted)); // printing closes the window
    const QString text = toolOutput("pdftotext", {pdf, "-"});
    // pdftotext ends every page with a form feed, so the number of '\f' equals the number of
    // pages.
    QCOMPARE(text.count(QChar('\f')), pages);
    for (const char* word : {"Pomerol", "Rouge", "Bordeaux", "Clos Bellevue", "Famille Marchand",
                             "2005", "A boire avant : 2030"})
        QCOMPARE(text.count(QString::fromUtf8(word)), count);
}

// language 0 is French and 1 English; both rows use a decimal comma and the euro sign because the
// numeric and monetary settings stay French whatever the language. 12.5 must appear with two
// decimals as "12,50", and a null price leaves only the currency sign after the colon.
void TestSticker::priceLine_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QString>("line");
    QTest::newRow("french") << 0 << QVariant(12.5) << QStringLiteral("Prix d'achat : 12,50 €");
    QTest::newRow("english") << 1 << QVariant(8.0) << QStringLiteral("Puchase price : 8,00 €");
    QTest::newRow("english, no price") << 1 << QVariant() << QStringLiteral("Puchase price : €");
}

void TestSticker::priceLine() {
    QFETCH(int, language);
    QFETCH(QVariant, price);
    QFETCH(QString, line);
    Cellar cellar;
    QVERIFY(cellar.ready);
    // anglais is a process-wide setting, so it has to be set before the form is built for the
    // captions to follow it.
    anglais = language;
    addWine(price);
    TForm_sticker form;
    const QString pdf = QDir(cellar.env.root()).filePath("price.pdf");
    printThroughPreview(cellar, form, pdf);

    // pdftotext rebuilds the blanks from the gaps; compare with single blanks.
    const QString text = toolOutput("pdftotext", {"-raw", pdf, "-"}).simplified();
    // On failure, QVERIFY2 prints the whole extracted text, which shows how the line was actually
    // laid out.
    QVERIFY2(text.contains(line), qPrintable(text));
}

// The appellation is changed in the edit buffer and never posted: the label must print the
// buffered value, and afterwards the table must still be in Edit, so printing neither posts nor
// cancels the change.
void TestSticker::unsavedEditsAreShown() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addWine(12.5);
    Datamodule1->base_cave.edit();
    Datamodule1->base_cave.setField("APPELLATION", QStringLiteral("Lalande-de-Pomerol"));
    TForm_sticker form;
    const QString pdf = QDir(cellar.env.root()).filePath("edited.pdf");
    printThroughPreview(cellar, form, pdf);
    QVERIFY(toolOutput("pdftotext", {pdf, "-"}).contains("Lalande-de-Pomerol"));
    QCOMPARE(Datamodule1->base_cave.state(), FbTable::State::Edit);
}

// Both texts are far longer than a label line; wrapping them still passes, because simplified()
// turns the line breaks pdftotext emits into single blanks, while any dropped or cut characters
// fail.
void TestSticker::longTextsAreNotCut() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addWine(12.5);
    const QString domaine = QStringLiteral(
        "Domaine du Château de la Tour Blanche et des Coteaux de Saint-Martin-de-Sescas");
    const QString proprietaire = QStringLiteral(
        "Société civile d'exploitation agricole des héritiers Marchand-Dubois et fils");
    FbTable& t = Datamodule1->base_cave;
    // edit() then post() change the row addWine just posted, which stays current in base_cave.
    t.edit();
    t.setField("DOMAINE", domaine);
    t.setField("PROPRIETAIRE", proprietaire);
    t.post();
    TForm_sticker form;
    const QString pdf = QDir(cellar.env.root()).filePath("long.pdf");
    printThroughPreview(cellar, form, pdf);

    const QString text = toolOutput("pdftotext", {"-raw", pdf, "-"}).simplified();
    QVERIFY2(text.contains(domaine), qPrintable(text));
    QVERIFY2(text.contains(proprietaire), qPrintable(text));
}

void TestSticker::pictureLabel() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addWine(12.5, labelPicture());
    // Read back as the editor finds it: from the database, not from the row just written.
    QVERIFY(Datamodule1->base_cave.locate({"APPELLATION"}, {QStringLiteral("Pomerol")}));
    TForm_sticker form;
    // The choice of picture label has to be enabled before item 1 can be selected.
    form.setPictureAvailable(true);
    form.select_image->setItemIndex(1);
    const QString pdf = QDir(cellar.env.root()).filePath("picture.pdf");
    printThroughPreview(cellar, form, pdf);

    // One picture with a mask (its white made transparent), and no text of the wine.
    const QString images = toolOutput("pdfimages", {"-list", pdf});
    // Exactly one image row plus one mask row means the picture was drawn once, with its
    // transparency carried as a mask.
    QCOMPARE(images.count(imageRow("image")), 1);
    QCOMPARE(images.count(imageRow("s?mask")), 1);
    QVERIFY(!toolOutput("pdftotext", {pdf, "-"}).contains("Pomerol"));

    // Applies the same white-to-transparent step to the bytes read back from IMAGE: the white
    // corner at (5,5) must get alpha 0 and the mark at (60,40) must keep its colour.
    const QImage image =
        whiteAsTransparent(QImage::fromData(Datamodule1->base_cave.field("IMAGE").toByteArray()));
    QCOMPARE(qAlpha(image.pixel(5, 5)), 0);
    QCOMPARE(image.pixelColor(60, 40), QColor(0x7b, 0x1e, 0x2c));
}

void TestSticker::pictureStoredOnceForManyLabels() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    // A photograph-like picture, which compresses badly.
    QImage photo(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x + y) % 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    addWine(12.5, bytes);

    // sizes[0] holds the PDF size for one label, sizes[1] the size for twenty.
    qint64 sizes[2] = {};
    const int counts[2] = {1, 20};
    for (int i = 0; i < 2; ++i) {
        // A fresh form for each round, so the second round does not inherit the first one's count
        // or choice.
        TForm_sticker form;
        form.setPictureAvailable(true);
        form.select_image->setItemIndex(1);
        form.nb_sticker->setValue(counts[i]);
        const QString pdf = QDir(cellar.env.root()).filePath(QStringLiteral("photo%1.pdf").arg(i));
        printThroughPreview(cellar, form, pdf);
        sizes[i] = QFileInfo(pdf).size();
        QVERIFY(sizes[i] > 0);
    }
    // Twenty labels of one wine carry its picture once, not twenty times.
    QVERIFY2(sizes[1] < 2 * sizes[0],
             qPrintable(QStringLiteral("%1 then %2").arg(sizes[0]).arg(sizes[1])));
}

// Item 1 is selected first so the test proves setPictureAvailable(false) moves the choice back to
// item 0, not just that it started there.
void TestSticker::withoutPictureOnlyTheTextLabel() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    addWine(12.5);
    TForm_sticker form;
    form.select_image->setItemIndex(1);
    form.setPictureAvailable(false);
    QCOMPARE(form.select_image->itemIndex(), 0);
    // A real mouse click on the picture item must not select it once the choice is locked.
    QTest::mouseClick(form.select_image->item(1), Qt::LeftButton);
    QCOMPARE(form.select_image->itemIndex(), 0);

    const QString pdf = QDir(cellar.env.root()).filePath("text.pdf");
    printThroughPreview(cellar, form, pdf);
    QVERIFY(toolOutput("pdftotext", {pdf, "-"}).contains("Pomerol"));
    // With the choice locked, the PDF carries the wine's text and no image row at all.
    QCOMPARE(toolOutput("pdfimages", {"-list", pdf}).count(imageRow("image")), 0);
}

// No wine is added: the count spin box is checked on an empty cellar, starting at 1.
void TestSticker::countByArrowsOnly() {
    Cellar cellar;
    QVERIFY(cellar.ready);
    TForm_sticker form;
    QCOMPARE(form.nb_sticker->value(), 1);
    auto* text = form.nb_sticker->findChild<QLineEdit*>();
    // The spin box's line edit is read-only, so the typed "5" below is ignored and only the arrows
    // change the count.
    QVERIFY(text && text->isReadOnly());
    QTest::keyClicks(form.nb_sticker, "5");
    QCOMPARE(form.nb_sticker->value(), 1);
    QTest::keyClick(form.nb_sticker, Qt::Key_Up);
    QCOMPARE(form.nb_sticker->value(), 2);
    // QSpinBox clamps setValue to its maximum, so 81 coming back as 80 shows the maximum is 80,
    // the largest count identicalLabels prints.
    form.nb_sticker->setValue(81);
    QCOMPARE(form.nb_sticker->value(), 80);
}

int main(int argc, char** argv) {
    // French regional settings for the whole run: the decimal comma and the euro sign.
    qunsetenv("LC_ALL");
    qputenv("LC_NUMERIC", "fr_FR.UTF-8");
    qputenv("LC_MONETARY", "fr_FR.UTF-8");
    QApplication app(argc, argv);
    TestSticker test;
    // Records this source file's folder for the test library's data lookups.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sticker.moc"
