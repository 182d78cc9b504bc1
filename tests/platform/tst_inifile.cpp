// Windows INI files as the backup sets hold them, and the code pages their texts come in.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "platform/codepage.h"
#include "platform/inifile.h"

class tst_inifile : public QObject {
    Q_OBJECT

private slots:
    // Checks parsing: section and key lookups ignore case, blanks around keys and values are
    // dropped, and CR LF and bare LF endings may mix in one file.
    void readsAsWindowsDoes() {
        // Written by hand as a Windows program leaves it: "file" in lower case, a raw path,
        // the Windows page, CR LF, a comment, blanks and quotes.
        const QByteArray bytes = "; backup set\r\n"
                                 "[Save]\r\n"
                                 "file=backup\r\n"
                                 "Idsave=05/03/2009 21:40\r\n"
                                 "DatabasePath=C:\\Documents and Settings\\Andr\xe9\\Vintrelo\\\r\n"
                                 "  Windows =  \"Windows XP (Service Pack 3)\"  \r\n"
                                 "\r\n"
                                 "[OPTIONS]\n"
                                 "Language=Francais\n"
                                 "Empty=\n";
        const IniFile ini = IniFile::fromBytes(bytes);
        // The stored key is "file" in lower case, so both the section and the key are looked up
        // without regard to case.
        QCOMPARE(ini.value("Save", "File"), QStringLiteral("backup"));
        QCOMPARE(ini.value("save", "IDSAVE"), QStringLiteral("05/03/2009 21:40"));
        QCOMPARE(ini.value("Save", "DatabasePath"),
                 QString::fromUtf8("C:\\Documents and Settings\\André\\Vintrelo\\"));
        // The blanks around the key and the value go first, and then the double quotes that
        // enclose the value.
        QCOMPARE(ini.value("Save", "Windows"), QStringLiteral("Windows XP (Service Pack 3)"));
        QCOMPARE(ini.value("Options", "language"), QStringLiteral("Francais"));
        QVERIFY(ini.contains("Options", "Empty"));
        // A key that is present but empty gives an empty string, not the default passed in.
        QCOMPARE(ini.value("Options", "Empty", "None"), QString());
        QVERIFY(!ini.contains("Options", "Compress"));
        QCOMPARE(ini.value("Options", "Compress", "None"), QStringLiteral("None"));
        // A key is looked up only in its own section; "Language" under [Options] is not found
        // under [Save].
        QCOMPARE(ini.value("Save", "Language", "None"), QStringLiteral("None"));

        // The same file saved as UTF-8 since.
        QByteArray utf8 = bytes;
        // The single Windows byte becomes its two UTF-8 bytes, so the reader has to tell the two
        // encodings apart from the bytes alone.
        utf8.replace("Andr\xe9", "Andr\xc3\xa9");
        QCOMPARE(IniFile::fromBytes(utf8).value("Save", "DatabasePath"),
                 QString::fromUtf8("C:\\Documents and Settings\\André\\Vintrelo\\"));
    }

    void writesInPlaceAndKeepsTheRest() {
        IniFile ini = IniFile::fromBytes("; kept\r\n[Save]\r\nfile=old\r\nCustom=mine\r\n\r\n"
                                         "[Options]\r\nLanguage=English\r\n");
        ini.setValue("Save", "File", "backup");
        ini.setValue("Save", "Idsave", "01/02/2024 10:05");
        ini.setValue("Options", "Compress", "Yes");
        ini.setValue("Extra", "Note", QString::fromUtf8("Château"));
        // A new key goes after the last key of its section, ahead of the blank line that closes
        // it. A changed key keeps its written spelling ("file"), a new section goes at the end
        // with CR LF, and "Château" still fits in one Windows byte.
        QCOMPARE(ini.toBytes(), QByteArray("; kept\r\n[Save]\r\nfile=backup\r\nCustom=mine\r\n"
                                           "Idsave=01/02/2024 10:05\r\n\r\n"
                                           "[Options]\r\nLanguage=English\r\nCompress=Yes\r\n"
                                           "[Extra]\r\nNote=Ch\xe2teau\r\n"));

        // A character the Windows page lacks: the file goes to UTF-8 and reads back the same.
        ini.setValue("Save", "DatabasePath", QString::fromUtf8("/home/Ωmega/caves"));
        // After a character outside the Windows page, the whole file is written as UTF-8, so
        // "Château", written earlier, must read back unchanged too.
        const IniFile reread = IniFile::fromBytes(ini.toBytes());
        QCOMPARE(reread.value("Save", "DatabasePath"), QString::fromUtf8("/home/Ωmega/caves"));
        QCOMPARE(reread.value("Extra", "Note"), QString::fromUtf8("Château"));
        QCOMPARE(reread.value("Save", "Custom"), QStringLiteral("mine"));
    }

    void savedThroughATemporaryName() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Vintrelo.id");
        IniFile ini;
        ini.setValue("Save", "file", "auto_bck");
        QVERIFY(ini.save(path));
        // Hidden files are listed too, so a temporary file left beside the target would make the
        // list differ.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Vintrelo.id"});
        IniFile loaded;
        QVERIFY(loaded.load(path));
        QCOMPARE(loaded.value("SAVE", "FILE"), QStringLiteral("auto_bck"));
        QString error;
        // On failure the optional error string is filled with a message.
        QVERIFY(!loaded.load(dir.filePath("missing.id"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!ini.save(dir.filePath("no/such/folder/Vintrelo.id"), &error));
    }

    void codePagesAgreeWithTheSystemConverter_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("1252") << 1252;
        QTest::newRow("850") << 850;
        QTest::newRow("437") << 437;
    }
    void codePagesAgreeWithTheSystemConverter() {
        QFETCH(int, page);
        QByteArray upper;
        // Only the upper half is compared, where these pages differ from ASCII; each row compares
        // the whole half at once.
        for (int b = 0x80; b < 0x100; ++b) {
            // Bytes the Windows page leaves undefined have no conversion to compare with.
            if (page == 1252 && (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D))
                continue;
            upper.append(char(b));
        }
        QProcess iconv;
        // Runs the iconv found on the path; if it cannot start, waitForFinished returns false and
        // the row fails.
        iconv.start("iconv", {"-f", QStringLiteral("CP%1").arg(page), "-t", "UTF-8"});
        iconv.write(upper);
        iconv.closeWriteChannel();
        QVERIFY(iconv.waitForFinished());
        QCOMPARE(iconv.exitCode(), 0);
        const QString expected = QString::fromUtf8(iconv.readAllStandardOutput());
        QCOMPARE(codepage::decode(upper, page), expected);
        QVERIFY(codepage::isKnown(page));
    }

    void windowsEncodingRefusesWhatItCannotHold() {
        QByteArray out;
        QVERIFY(codepage::encodeWindows(QString::fromUtf8("Œuvre 12 € — ÿ"), out));
        QCOMPARE(out, QByteArray("\x8cuvre 12 \x80 \x97 \xff"));
        // The result is false, and out is replaced, not appended to: the character that does not
        // fit becomes "?".
        QVERIFY(!codepage::encodeWindows(QString::fromUtf8("Ω"), out));
        QCOMPARE(out, QByteArray("?"));
        // An unknown page reads as the Windows page.
        QCOMPARE(codepage::decode("\x80", 1250), QString::fromUtf8("€"));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_inifile)
#include "tst_inifile.moc"
