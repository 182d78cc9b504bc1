// Keeping times as people write them, in French and in English, read as years after the
// vintage; a text that names no years gives no bound.
#include <QTest>

#include "base/keepingtime.h"

// Each row gives a text and the bounds, in years, that readKeepingTime should return for it.
class TestKeepingTime : public QObject {
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
};

void TestKeepingTime::reading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from"); // -1: no bound
    QTest::addColumn<int>("until");
    // The text is also used as the row's tag, so a failing row is reported under the text it read.
    const auto row = [](const char* text, int from, int until) {
        QTest::newRow(text) << QString::fromUtf8(text) << from << until;
    };
    row("8 à 20 ans", 8, 20);
    row("8 a 20 ans", 8, 20);
    row("De 8 à 20 ans", 8, 20);
    row("entre 8 et 20 ans", 8, 20);
    row("8-20 ans", 8, 20);
    row("8 – 20 ans", 8, 20);
    row("8 ans à 20 ans", 8, 20);
    row("20 à 100 ans", 20, 100);
    row("5-10 years", 5, 10);
    row("5 to 10 years", 5, 10);
    row("between 5 and 10 years", 5, 10);
    row("5-10", 5, 10);
    // A range written the wrong way round is put in order, so 20 to 8 gives 8 to 20.
    row("20 à 8 ans", 8, 20);
    // Months become whole years: 6 to 18 months gives 0 to 2 years.
    row("6 à 18 mois", 0, 2);
    row("10 ans", -1, 10);
    row("10 years", -1, 10);
    row("1 an", -1, 1);
    row("10", -1, 10);
    row("jusqu'à 15 ans", -1, 15);
    row("Jusqu’à 15 ans", -1, 15);
    row("up to 15 years", -1, 15);
    row("15 ans maximum", -1, 15);
    // "Within N years" and "drink young" give a lower bound of 0, and "drink young" has an upper
    // bound of 2.
    row("à boire dans les 3 ans", 0, 3);
    row("drink within 3 years", 0, 3);
    row("à boire jeune", 0, 2);
    row("À boire jeune.", 0, 2);
    row("to drink young", 0, 2);
    row("drink young", 0, 2);
    row("à boire dans l'année", 0, 1);
    row("drink within the year", 0, 1);
    // "More than" and "at least" forms set only the lower bound.
    row("plus de 20 ans", 20, -1);
    row("20 ans et plus", 20, -1);
    row("10+ years", 10, -1);
    row("at least 5 years", 5, -1);
    row("", -1, -1);
    // A temperature range and texts with no year count give no bound at all.
    row("16-18 °C", -1, -1);
    row("longue garde", -1, -1);
    row("selon le millésime", -1, -1);
}

void TestKeepingTime::reading() {
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, until);
    // A bound that is absent comes back as -1, to match the rows.
    const KeepingTime read = readKeepingTime(text);
    QCOMPARE(read.from.value_or(-1), from);
    QCOMPARE(read.until.value_or(-1), until);
    // known() is true when either bound is present.
    QCOMPARE(read.known(), from >= 0 || until >= 0);
}

QTEST_GUILESS_MAIN(TestKeepingTime)
#include "tst_keepingtime.moc"
