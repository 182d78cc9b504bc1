// Delimited text as other programs write it: encodings, separators, quoting, and files that
// must be refused whole.
#include <QTest>

#include "platform/delimitedtext.h"

using delimited::Encoding;

// Registered so that the enums can be columns in the data-driven tables.
Q_DECLARE_METATYPE(delimited::Encoding)
Q_DECLARE_METATYPE(delimited::Error)

class TestDelimitedText : public QObject {
    Q_OBJECT
private slots:
    void encodings_data();
    void encodings();
    void records_data();
    void records();
    void separators_data();
    void separators();
    void refused_data();
    void refused();
};

void TestDelimitedText::encodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<bool>("mixed");
    QTest::addColumn<QString>("text");

    // Each line has characters outside ASCII and ends in CR LF, so every encoding row can be
    // compared with this one string.
    const QString text = QStringLiteral("Château;Rosé\r\nŒil;1\r\n");
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << Encoding::Utf8
                                    << false << false << text;
    QTest::newRow("UTF-8") << text.toUtf8() << Encoding::Utf8 << false << false << text;
    QByteArray le("\xFF\xFE");
    QByteArray be("\xFE\xFF");
    // Builds UTF-16 by hand from each code unit, low byte first for LE and high byte first for BE,
    // after each one's two leading marker bytes.
    for (const QChar c : text) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    QTest::newRow("UTF-16 LE (spreadsheet 'Unicode text')") << le << Encoding::Utf16LE << false
                                                            << false << text;
    QTest::newRow("UTF-16 BE") << be << Encoding::Utf16BE << false << false << text;
    // "Château;Rosé" and "Œil" in the Windows page: é = E9, â = E2, Œ = 8C.
    QTest::newRow("Windows-1252") << QByteArray("Ch\xE2teau;Ros\xE9\r\n\x8Cil;1\r\n")
                                  << Encoding::Windows1252 << false << false << text;
    // A UTF-8 line pasted under a Windows-1252 one.
    QTest::newRow("mixed") << QByteArray("Ch\xE2teau;Ros\xE9\r\n") + QStringLiteral("Œil;1\r\n").toUtf8()
                           << Encoding::Windows1252 << false << true << QString();
    QTest::newRow("binary (a picture)") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
                                        << Encoding::Utf8 << true << false << QString();
}

void TestDelimitedText::encodings() {
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, encoding);
    QFETCH(bool, binary);
    QFETCH(bool, mixed);
    QFETCH(QString, text);
    const delimited::Detection d = delimited::detect(bytes);
    QCOMPARE(d.binary, binary);
    // For binary input the encoding is not checked at all.
    if (binary)
        return;
    QCOMPARE(d.encoding, encoding);
    QCOMPARE(d.mixed, mixed);
    // Mixed text is not decoded; the test only expects firstBadLine to be 1.
    if (mixed)
        QCOMPARE(d.firstBadLine, 1);
    else
        QCOMPARE(delimited::decode(bytes, d.encoding), text);
}

void TestDelimitedText::records_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QList<QStringList>>("records");
    // lines gives the line, counted from 1, on which each record starts.
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("plain, CR LF") << "a,b,c\r\n1,2,3\r\n" << ","
                                  << QList<QStringList>{{"a", "b", "c"}, {"1", "2", "3"}}
                                  << QList<int>{1, 2};
    QTest::newRow("LF, no final line end") << "a;b\n1;2" << ";"
                                           << QList<QStringList>{{"a", "b"}, {"1", "2"}}
                                           << QList<int>{1, 2};
    QTest::newRow("CR alone (old Mac)") << "a\tb\r1\t2\r" << "\t"
                                        << QList<QStringList>{{"a", "b"}, {"1", "2"}}
                                        << QList<int>{1, 2};
    QTest::newRow("doubled quotes") << "\"Dit \"\"le Clos\"\"\",2\r\n" << ","
                                    << QList<QStringList>{{"Dit \"le Clos\"", "2"}}
                                    << QList<int>{1};
    QTest::newRow("separator inside quotes") << "\"Bordeaux, rive gauche\",12,50\r\n" << ","
                                             << QList<QStringList>{{"Bordeaux, rive gauche", "12", "50"}}
                                             << QList<int>{1};
    QTest::newRow("line breaks inside quotes count as lines")
        << "n,r\r\n1,\"un\r\ndeux\ntrois\"\r\n2,x\r\n"
        << "," << QList<QStringList>{{"n", "r"}, {"1", "un\r\ndeux\ntrois"}, {"2", "x"}}
        << QList<int>{1, 2, 5};
    QTest::newRow("empty fields and a final separator")
        << "a,,c,\r\n" << "," << QList<QStringList>{{"a", "", "c", ""}} << QList<int>{1};
    QTest::newRow("blank lines name no record")
        << "a\r\n\r\n\r\nb\r\n" << "," << QList<QStringList>{{"a"}, {"b"}} << QList<int>{1, 4};
    // A quote opens a quoted field only at the field's start; anywhere else it is kept as text.
    QTest::newRow("a quote inside an unquoted field is a character")
        << "12\" bottle,x\r\n" << "," << QList<QStringList>{{"12\" bottle", "x"}} << QList<int>{1};
}

void TestDelimitedText::records() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QList<QStringList>, records);
    QFETCH(QList<int>, lines);
    // Only the first character of the separator string is used.
    const delimited::Table table = delimited::parse(text, separator.front());
    QCOMPARE(table.error, delimited::Error::None);
    QCOMPARE(table.records, records);
    QCOMPARE(table.lines, lines);
}

void TestDelimitedText::separators_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::newRow("comma") << "Wine,Vintage,Price\nA,2015,12.5\nB,2016,9\n" << ",";
    // A French spreadsheet: semicolons between fields, commas in the numbers.
    QTest::newRow("semicolon with decimal commas")
        << "Vin;Millésime;Prix\nA;2015;12,50\nB;2016;9,90\n" << ";";
    // A comma inside a field must not outweigh the tab.
    QTest::newRow("tab") << "Wine\tRegion\nA, the first\tBordeaux\nB\tLoire\n" << "\t";
    // Commas inside quotes do not count toward choosing the separator.
    QTest::newRow("commas only inside quotes")
        << "Vin;Note\n\"Moelleux, doux\";3\n\"A, B\";4\n" << ";";
}

void TestDelimitedText::separators() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QCOMPARE(QString(delimited::detectSeparator(text)), separator);
}

void TestDelimitedText::refused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<delimited::Error>("error");
    QTest::addColumn<int>("line");

    QTest::newRow("cut short inside a quote")
        << "a,b\r\n1,2\r\n3,\"never closed\r\nand more" << delimited::Error::UnclosedQuote << 3;
    QString wide = QStringLiteral("x");
    for (int i = 1; i < 10000; ++i)
        wide += QStringLiteral(",x");
    QTest::newRow("10,000 columns") << "a\r\n" + wide << delimited::Error::TooManyColumns << 2;
    QTest::newRow("a line of 10 MB") << "a,b\r\n" + QString(10 * 1024 * 1024, QLatin1Char('y'))
                                     << delimited::Error::LineTooLong << 2;
    QTest::newRow("10 MB inside quotes")
        << "a,\"" + QString(10 * 1024 * 1024, QLatin1Char('y')) + "\"" << delimited::Error::LineTooLong
        << 1;
}

void TestDelimitedText::refused() {
    QFETCH(QString, text);
    QFETCH(delimited::Error, error);
    QFETCH(int, line);
    // Every refused row is parsed with a comma separator.
    const delimited::Table table = delimited::parse(text, QLatin1Char(','));
    QCOMPARE(table.error, error);
    QCOMPARE(table.errorLine, line);
    QVERIFY(table.records.isEmpty()); // nothing read in part
}

// Nothing here needs widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestDelimitedText)
#include "tst_delimitedtext.moc"
