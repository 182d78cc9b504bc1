/*
 * Tests the settings store from registry.h, which keeps registry-style keys (backslash paths
 * holding named string or binary values and sub-keys) in an INI file chosen with setSettingsFile.
 * Most tests open a registry::Key with open(path, create) and write through it. They then call
 * rereadFromCopy, so the checks read what reached the disk rather than what the writer still
 * holds. Other tests cover deleting keys and values, the day-count date encoding, file
 * permissions, WriteBatch grouping of rewrites, stale lock recovery and the default file location.
 * Each test builds its own TestEnv, which supplies the root folder and the settings file path.
 */
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QTest>
#include <cmath>
#include <limits>

#include "platform/registry.h"
#include "testenv.h"

namespace {

// Sibling keys under one parent: deleteKeyTakesItsSubKeysOnly deletes gridKey and checks that
// optionsKey is untouched.
const QString optionsKey = QStringLiteral("Software\\Vintrelo\\Options");
const QString gridKey = QStringLiteral("Software\\Vintrelo\\Grid");

// Points the store at a copy of the file, so what is read next comes from the disk and not
// from what the writer still holds in memory.
void rereadFromCopy(const TestEnv& env) {
    const QString copy = QDir(env.root()).filePath(QStringLiteral("copy.ini"));
    // QFile::copy does not overwrite an existing file, so an earlier copy made by the same test is
    // removed first.
    QFile::remove(copy);
    QVERIFY(QFile::copy(env.settingsFile(), copy));
    // From here on the store reads and writes copy.ini; tests that write to their own file again
    // call setSettingsFile(env.settingsFile()) first.
    registry::setSettingsFile(copy);
}

// Replaces the whole settings file with the given bytes, so a test can start from text that no
// writer produced.
void writeRawFile(const TestEnv& env, const QByteArray& text) {
    QFile file(env.settingsFile());
    // WriteOnly truncates whatever the file held before.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class tst_registry : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a value name with a string that INI or QSettings syntax could mangle: commas
    // that QSettings would split into a list, leading and trailing blanks, quotes, brackets and
    // comment characters, a leading @ that QSettings uses for typed values, backslashes, non-ASCII
    // text, and names holding slashes, backslashes, percent escapes and spaces.
    void stringsRoundTripThroughTheFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("comma") << "1"
                               << "CLE,40,Key,F";
        QTest::newRow("comma and blanks") << "0_Sort"
                                          << " 2 , x ,";
        QTest::newRow("count") << "Count"
                               << "12";
        QTest::newRow("empty") << "Proxyurl"
                               << "";
        QTest::newRow("edge blanks") << "Lastsave"
                                     << "  padded  ";
        QTest::newRow("quotes") << "Title"
                                << "say \"cheers\"";
        QTest::newRow("ini syntax") << "Raw"
                                    << "[x]\n;c=d #e";
        QTest::newRow("at sign") << "Mail"
                                 << "@ByteArray(not binary)";
        QTest::newRow("backslashes") << "Path"
                                     << "C:\\Caves\\";
        QTest::newRow("accents") << "Region" << QString::fromUtf8("Côtes du Rhône €");
        QTest::newRow("separator in name") << "a/b\\c%2F"
                                           << "x";
        QTest::newRow("spaces in name") << "Nom du vin"
                                        << "y";
    }
    void stringsRoundTripThroughTheFile() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        TestEnv env;
        registry::Key key;
        QVERIFY(key.open(optionsKey, true));
        key.writeString(name, value);
        // A second value in the same key shows that the tested value neither swallows the line
        // after it nor spills into it.
        key.writeString(QStringLiteral("Neighbour"), QStringLiteral("n"));

        rereadFromCopy(env);
        registry::Key reread;
        QVERIFY(reread.open(optionsKey, false));
        QVERIFY(reread.valueExists(name));
        QCOMPARE(reread.readString(name), value);
        QCOMPARE(reread.readString(QStringLiteral("Neighbour")), QStringLiteral("n"));
        // valueNames has no order the test relies on, so both lists are sorted before the exact
        // comparison, which also catches any extra name.
        QStringList names = reread.valueNames();
        names.sort();
        QStringList expected{name, QStringLiteral("Neighbour")};
        expected.sort();
        QCOMPARE(names, expected);
        // A slash or backslash inside a value name must not split it into a sub-key.
        QVERIFY(reread.subKeyNames().isEmpty());
    }

    // Hand-edited files carry values QSettings would read as lists; the store keeps one string.
    void handEditedFile_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QByteArray("Welcome=No\n") << "No";
        QTest::newRow("unquoted commas") << QByteArray("Welcome=a,b,c\n") << "a,b,c";
        // The quotes are removed and the blank inside them is kept.
        QTest::newRow("quoted commas") << QByteArray("Welcome=\"a, b\"\n") << "a, b";
        // The @ByteArray wrapper is taken off and its text returned as the string.
        QTest::newRow("binary") << QByteArray("Welcome=@ByteArray(Yes)\n") << "Yes";
    }
    void handEditedFile() {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        TestEnv env;
        // The section header uses the same backslash path that open() is given, so the
        // hand-written values are found under that key.
        writeRawFile(env, "[Software\\Vintrelo\\Options]\n" + text);
        registry::Key key;
        // Opened without create: the key already exists because the file holds its section.
        QVERIFY(key.open(optionsKey, false));
        QCOMPARE(key.readString(QStringLiteral("Welcome")), expected);
    }

    void gridLayoutNamesRoundTrip() {
        TestEnv env;
        registry::Key list;
        QVERIFY(list.open(gridKey + QStringLiteral("\\List_CellarBook"), true));
        list.writeString(QStringLiteral("Count"), QStringLiteral("3"));
        list.writeString(QStringLiteral("1"), QStringLiteral("NOM,120,Nom,F"));
        list.writeString(QStringLiteral("1_Sort"), QStringLiteral("2,1"));
        registry::Key guests;
        // The trailing backslash gives a sub-key named just "Guests", as the sub-key list below
        // shows, not an extra empty level.
        QVERIFY(guests.open(gridKey + QStringLiteral("\\Guests\\"), true));
        guests.writeString(QStringLiteral("0"), QStringLiteral("CLE,0"));

        rereadFromCopy(env);
        registry::Key grid;
        QVERIFY(grid.open(gridKey, false));
        QStringList subKeys = grid.subKeyNames();
        subKeys.sort();
        QCOMPARE(subKeys,
                 (QStringList{QStringLiteral("Guests"), QStringLiteral("List_CellarBook")}));
        // Grid is only a path to its children and holds no values of its own.
        QVERIFY(grid.valueNames().isEmpty());
        // An ancestor that was never opened directly still counts as existing once a descendant
        // holds values.
        QVERIFY(registry::keyExists(QStringLiteral("Software\\Vintrelo")));
        registry::Key reread;
        QVERIFY(reread.open(gridKey + QStringLiteral("\\List_CellarBook"), false));
        QStringList names = reread.valueNames();
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("1"), QStringLiteral("1_Sort"),
                                     QStringLiteral("Count")}));
        QCOMPARE(reread.readString(QStringLiteral("1")), QStringLiteral("NOM,120,Nom,F"));
        QCOMPARE(reread.readString(QStringLiteral("1_Sort")), QStringLiteral("2,1"));
    }

    void binaryValues() {
        TestEnv env;
        registry::Key key;
        QVERIFY(key.open(optionsKey, true));
        // The six bytes include a NUL, a 0xff, and the comma, newline and quote that INI text
        // treats specially; the explicit length keeps the NUL from ending the array.
        const QByteArray bytes("\x00\x01\xff,\n\"", 6);
        key.writeBinary(QStringLiteral("Blob"), bytes);
        key.writeString(QStringLiteral("Text"), QStringLiteral("abc"));

        rereadFromCopy(env);
        registry::Key reread;
        QVERIFY(reread.open(optionsKey, false));
        QCOMPARE(reread.readBinary(QStringLiteral("Blob")), std::optional<QByteArray>(bytes));
        // A string value is not readable as binary: readBinary gives an empty optional, the same
        // as for a missing name.
        QVERIFY(!reread.readBinary(QStringLiteral("Text")).has_value());
        QVERIFY(!reread.readBinary(QStringLiteral("Missing")).has_value());
        QVERIFY(!reread.valueExists(QStringLiteral("Missing")));
        // A missing value reads as a null QString rather than failing.
        QCOMPARE(reread.readString(QStringLiteral("Missing")), QString());
    }

    void deleteKeyTakesItsSubKeysOnly() {
        TestEnv env;
        registry::Key grid, list, sibling, parent;
        QVERIFY(grid.open(gridKey, true));
        QVERIFY(list.open(gridKey + QStringLiteral("\\List_Wine\\Deep"), true));
        QVERIFY(sibling.open(optionsKey, true));
        QVERIFY(parent.open(QStringLiteral("Software\\Vintrelo"), true));
        grid.writeString(QStringLiteral("Count"), QStringLiteral("1"));
        list.writeString(QStringLiteral("1"), QStringLiteral("x"));
        sibling.writeString(QStringLiteral("Language"), QStringLiteral("English"));
        // The parent holds a value with the same name as the key being deleted, so the test can
        // tell that deleteKey removes keys and leaves values alone.
        parent.writeString(QStringLiteral("Grid"), QStringLiteral("a value, not the key"));

        registry::deleteKey(gridKey);

        rereadFromCopy(env);
        QVERIFY(!registry::keyExists(gridKey));
        QVERIFY(!registry::keyExists(gridKey + QStringLiteral("\\List_Wine\\Deep")));
        registry::Key check;
        // A failed open leaves the Key closed; the same object is then reopened on other paths
        // below.
        QVERIFY(!check.open(gridKey, false));
        QVERIFY(!check.isOpen());
        QVERIFY(check.open(optionsKey, false));
        QCOMPARE(check.readString(QStringLiteral("Language")), QStringLiteral("English"));
        QVERIFY(check.open(QStringLiteral("Software\\Vintrelo"), false));
        QCOMPARE(check.readString(QStringLiteral("Grid")), QStringLiteral("a value, not the key"));
        // Only Options remains: Grid and everything under it, down to List_Wine\Deep, are gone.
        QCOMPARE(check.subKeyNames(), QStringList{QStringLiteral("Options")});
    }

    void deleteValueKeepsSameNamedSubKey() {
        TestEnv env;
        registry::Key parent, child;
        QVERIFY(parent.open(gridKey, true));
        QVERIFY(child.open(gridKey + QStringLiteral("\\Stat"), true));
        parent.writeString(QStringLiteral("Stat"), QStringLiteral("v"));
        parent.writeString(QStringLiteral("Other"), QStringLiteral("o"));
        child.writeString(QStringLiteral("Count"), QStringLiteral("4"));

        // Removes only the value named Stat; the sub-key Stat and its Count must stay.
        parent.deleteValue(QStringLiteral("Stat"));

        rereadFromCopy(env);
        registry::Key check;
        QVERIFY(check.open(gridKey, false));
        QVERIFY(!check.valueExists(QStringLiteral("Stat")));
        QVERIFY(check.valueExists(QStringLiteral("Other")));
        QVERIFY(check.open(gridKey + QStringLiteral("\\Stat"), false));
        QCOMPARE(check.readString(QStringLiteral("Count")), QStringLiteral("4"));
    }

    void dayCount_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("days");
        // Day counts start at 30 December 1899 as day 0.
        QTest::newRow("day zero") << QDate(1899, 12, 30) << 0.0;
        // 1 March 1900 is day 61: one day to 31 December, 31 for January, 28 for February since
        // 1900 is not a leap year, and one more for 1 March, so 1+31+28+1 = 61.
        QTest::newRow("1900 not a leap year") << QDate(1900, 3, 1) << 61.0;
        QTest::newRow("2000") << QDate(2000, 1, 1) << 36526.0;
        QTest::newRow("leap day") << QDate(2024, 2, 29) << 45351.0;
        // Days before day zero are negative.
        QTest::newRow("before day zero") << QDate(1899, 12, 29) << -1.0;
    }
    void dayCount() {
        QFETCH(QDate, date);
        QFETCH(double, days);
        QCOMPARE(registry::dayCountFromDate(date), days);
        QCOMPARE(registry::dateFromDayCount(days), date);
        // A time of day does not change the day, on either side of day zero.
        QCOMPARE(registry::dateFromDayCount(days + (days < 0 ? -0.75 : 0.75)), date);
        // Encoding and then decoding must give back exactly the same double.
        QCOMPARE(registry::decodeDayCount(registry::encodeDayCount(days)),
                 std::optional<double>(days));
    }

    void dayCountBytes() {
        // Little-endian IEEE double, whatever the machine.
        QCOMPARE(registry::encodeDayCount(36526.0).toHex(), QByteArray("00000000c0d5e140"));
        QCOMPARE(registry::decodeDayCount(QByteArray::fromHex("0000000010f9e540")),
                 std::optional<double>(45000.5));
        // Seven bytes and nine bytes are both refused; only an input of exactly eight bytes
        // decodes.
        QVERIFY(!registry::decodeDayCount(QByteArray::fromHex("00000000c0d5e1")).has_value());
        QVERIFY(!registry::decodeDayCount(QByteArray::fromHex("00000000c0d5e14000")).has_value());
        // A NaN can be encoded, but decoding it gives no value, so a stored NaN never turns into a
        // date.
        QVERIFY(!registry::decodeDayCount(
                     registry::encodeDayCount(std::numeric_limits<double>::quiet_NaN()))
                     .has_value());
        // A count far beyond any representable date gives an invalid QDate.
        QVERIFY(!registry::dateFromDayCount(1e300).isValid());
    }

    void fileIsReadableByItsOwnerOnly() {
        TestEnv env;
        // After any write the file must allow reading and writing by its owner and nothing for
        // group or others.
        constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        registry::Key key;
        QVERIFY(key.open(optionsKey, true));
        key.writeString(QStringLiteral("Help"), QStringLiteral("No"));
        // The User flags are masked out because QFile sets them from the current user's access,
        // which depends on who runs the test and not on the file's mode bits.
        QCOMPARE(QFile::permissions(env.settingsFile()) & ~(QFile::ReadUser | QFile::WriteUser),
                 ownerOnly);
        // A file left readable by everyone (an older version wrote it so) is closed at the next
        // write, and keeps what it held.
        QVERIFY(QFile::setPermissions(env.settingsFile(),
                                      ownerOnly | QFile::ReadGroup | QFile::ReadOther));
        key.writeString(QStringLiteral("Letter"), QStringLiteral("Yes"));
        QCOMPARE(QFile::permissions(env.settingsFile()) & ~(QFile::ReadUser | QFile::WriteUser),
                 ownerOnly);
        // Tightening the permissions rewrote the file without losing the earlier value.
        QCOMPARE(key.readString(QStringLiteral("Help")), QStringLiteral("No"));
    }

    void batchRewritesTheFileOnce() {
        TestEnv env;
        registry::Key key;
        QVERIFY(key.open(optionsKey, true));
        // fileRewrites counts how often the settings file has been written out; the count taken
        // here leaves out any rewrites made before this point.
        const int before = registry::fileRewrites();
        {
            registry::WriteBatch action;
            {
                registry::WriteBatch inner; // a helper's own batch joins the action's
                key.writeString(QStringLiteral("Help"), QStringLiteral("Yes"));
            }
            // Within the batch a key deletion is mixed with value writes and deletes, and their
            // order still holds: Help ends as "No" though it was written, deleted and written
            // again.
            registry::deleteKey(gridKey);
            key.writeString(QStringLiteral("Letter"), QStringLiteral("No"));
            key.deleteValue(QStringLiteral("Help"));
            key.writeString(QStringLiteral("Help"), QStringLiteral("No"));
            // Read back within the action as written, before the file has them.
            QCOMPARE(key.readString(QStringLiteral("Letter")), QStringLiteral("No"));
            QCOMPARE(registry::fileRewrites(), before);
            // The file does not exist yet, so nothing in the batch has reached the disk.
            QVERIFY(!QFile::exists(env.settingsFile()));
        }
        // Leaving the outer batch writes everything in one rewrite; the end of the inner batch
        // wrote nothing.
        QCOMPARE(registry::fileRewrites(), before + 1);
        rereadFromCopy(env);
        QVERIFY(key.open(optionsKey, false));
        QCOMPARE(key.readString(QStringLiteral("Letter")), QStringLiteral("No"));
        QCOMPARE(key.readString(QStringLiteral("Help")), QStringLiteral("No"));
        // Without a batch, each write is its own.
        registry::setSettingsFile(env.settingsFile());
        key.writeString(QStringLiteral("Welcome"), QStringLiteral("No"));
        QCOMPARE(registry::fileRewrites(), before + 2);
    }

    void lockOfADeadWriterIsTakenOver() {
        TestEnv env;
        // The lock used by the store's writers is the settings path with ".lock" appended.
        const QString lockPath = env.settingsFile() + QStringLiteral(".lock");
        // A writer killed right after creating the lock leaves it empty.
        {
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::WriteOnly));
        }
        // An empty lock names no owner, so it is removed and the call reports a takeover.
        QVERIFY(registry::takeOverStaleLock());
        QVERIFY(!QFile::exists(lockPath));
        registry::Key key;
        // With the stale lock gone, writing works again.
        QVERIFY(key.open(optionsKey, true));
        key.writeString(QStringLiteral("Help"), QStringLiteral("Yes"));
        rereadFromCopy(env);
        QCOMPARE(key.readString(QStringLiteral("Help")), QStringLiteral("Yes"));
        registry::setSettingsFile(env.settingsFile());

        // A lock that a running process holds stays.
        QLockFile held(lockPath);
        // This process holds the lock and is alive, so takeOverStaleLock must leave the lock in
        // place.
        QVERIFY(held.tryLock());
        QVERIFY(!registry::takeOverStaleLock());
        QVERIFY(QFile::exists(lockPath));
        held.unlock();
        QVERIFY(!registry::takeOverStaleLock()); // nothing left to take over
    }

    void defaultFileIsInTheConfigFolder() {
        // Test mode points QStandardPaths at test folders, so the expected path is worked out
        // without touching the user's real configuration.
        QStandardPaths::setTestModeEnabled(true);
        // An empty path resets the store to its default file.
        registry::setSettingsFile(QString());
        const QString expected =
            QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                .filePath(QStringLiteral("Vintrelo/Vintrelo.ini"));
        QCOMPARE(registry::settingsFile(), expected);
        // An explicit path is returned as given, and resetting with an empty path brings back the
        // default.
        registry::setSettingsFile(QStringLiteral("/tmp/other.ini"));
        QCOMPARE(registry::settingsFile(), QStringLiteral("/tmp/other.ini"));
        registry::setSettingsFile(QString());
        QCOMPARE(registry::settingsFile(), expected);
    }
};

// Runs the tests with a QCoreApplication, since none of them needs widgets.
QTEST_GUILESS_MAIN(tst_registry)
#include "tst_registry.moc"
