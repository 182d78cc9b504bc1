/*
 * Tests the shared helpers: messages sent through the UI sink (err, confirm), fixed-width padding,
 * conversion between row numbers and one- or two-letter labels, two-character number fields,
 * screen scaling, and file and folder operations inside a temporary root. Every test run gets a
 * fresh TestEnv from init, which cleanup destroys, so files and recorded warnings never carry over
 * from one run to the next. Several tests set globals such as anglais, affiche_letter and
 * program_path before calling a helper, because the expected results change with them. main gives
 * the offscreen platform a screen of known width before it builds the QApplication, and scale
 * depends on that width.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "testenv.h"

namespace {

// Keeps the button captions as well, which the recording sink does not.
class ButtonSink : public RecordingSink {
public:
    // Caption of the yes button passed to the most recent question call.
    QString yes;
    // Caption of the no button passed to the most recent question call.
    QString no;
    bool question(const QString& title, const QString& text, const QString& yesText,
                  const QString& noText) override {
        // The captions are kept before forwarding, so they are available even though the base
        // class records only the question text.
        questionTitle = title;
        yes = yesText;
        no = noText;
        // Forwarding keeps the base behaviour: the question text is appended to questions and the
        // queued answer is returned as the reply.
        return RecordingSink::question(title, text, yesText, noText);
    }
    // Title passed to the most recent question call, checked against the program's fixed dialog
    // title.
    QString questionTitle;
};

// The offscreen screen is given this width, so that scale has a factor to apply.
constexpr int screen_width = 1600;

// Succeeds only if the file opens and every byte is written; a short write counts as a failure, so
// a QVERIFY around it catches a partial file.
bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// Each data row of a data-driven slot runs as a separate test run, with its own init and cleanup.
class tst_helpers : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test run: emplace builds a new environment and replaces any earlier one.
    void init() { env.emplace(); }
    // Destroying the environment after each run removes its temporary files before the next run
    // starts.
    void cleanup() { env.reset(); }

    void err_data();
    void err();
    void confirm_data();
    void confirm();

    void longueur_data();
    void longueur();
    void spaces_data();
    void spaces();

    void ligne_aa_data();
    void ligne_aa();
    void ligne_1_data();
    void ligne_1();
    void rowLettersRoundTrip();
    void rowLettersOff();
    void deuxcar_data();
    void deuxcar();

    void scale_data();
    void scale();

    void DelDir();
    void DelDirRefusesEmptyPath();
    void DelDirLeavesLinkTarget();
    void RenameDir();
    void efface();
    void ouvre();
    void programDataFileBesideOrInstalled();

private:
    // Held in an optional so it can be rebuilt for each run instead of living for the whole test
    // object.
    std::optional<TestEnv> env;
};

// The message number decides what is shown: a number known to the catalogue (3) replaces the
// caller's text in the current language, while 0 or a number with no entry (17) shows the caller's
// text unchanged.
void tst_helpers::err_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("catalogue wins over caller's text")
        << 3 << 0 << QStringLiteral("Couleur ?")
        << QStringLiteral("La couleur du vin n'est pas sélectionnée");
    QTest::newRow("catalogue in English")
        << 3 << 1 << QStringLiteral("La couleur du vin n'est pas sélectionnée")
        << QStringLiteral("The colour of the wine is not selected");
    QTest::newRow("no number shows the text")
        << 0 << 1 << QStringLiteral("Built by the caller") << QStringLiteral("Built by the caller");
    QTest::newRow("unused number shows the text")
        << 17 << 1 << QStringLiteral("Texte de l'appelant")
        << QStringLiteral("Texte de l'appelant");
}

void tst_helpers::err() {
    QFETCH(int, n);
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // anglais picks the catalogue language: 0 gives French and 1 gives English, as the two rows
    // for number 3 show.
    anglais = language;

    ::err(text, n);

    // err must produce exactly one warning, with the fixed program title and the chosen text.
    QCOMPARE(env->sink.warnings.size(), std::size_t(1));
    QCOMPARE(env->sink.warnings.front().title, QStringLiteral("Vintrelo"));
    QCOMPARE(env->sink.warnings.front().text, shown);
}

void tst_helpers::confirm_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");

    // confirm returns 6 when the sink answers yes and 7 when it answers no; the captions follow
    // anglais.
    QTest::newRow("French, yes") << 0 << true << 6 << QStringLiteral("Oui")
                                 << QStringLiteral("Non");
    QTest::newRow("French, no") << 0 << false << 7 << QStringLiteral("Oui")
                                << QStringLiteral("Non");
    QTest::newRow("English, yes") << 1 << true << 6 << QStringLiteral("Yes")
                                  << QStringLiteral("No");
    QTest::newRow("English, no") << 1 << false << 7 << QStringLiteral("Yes")
                                 << QStringLiteral("No");
}

void tst_helpers::confirm() {
    QFETCH(int, language);
    QFETCH(bool, answer);
    QFETCH(int, result);
    QFETCH(QString, yes);
    QFETCH(QString, no);
    // A local sink replaces the environment's sink so that the button captions can be checked.
    ButtonSink sink;
    // Queued answer that the base sink's question returns as the reply.
    sink.answers.push_back(answer);
    setUiSink(&sink);
    anglais = language;

    QCOMPARE(::confirm(QStringLiteral("Supprimer ce vin ?")), result);

    // The environment's sink is restored before any comparison, because a failing QCOMPARE returns
    // at once and would otherwise leave the global sink pointing at this local, which is destroyed
    // on return.
    setUiSink(&env->sink);
    QCOMPARE(sink.questions, std::vector<QString>{QStringLiteral("Supprimer ce vin ?")});
    QCOMPARE(sink.questionTitle, QStringLiteral("Vintrelo"));
    QCOMPARE(sink.yes, yes);
    QCOMPARE(sink.no, no);
}

// longueur returns exactly n characters, padding with blanks on the right or cutting from the
// right; n of zero or below gives an empty string.
void tst_helpers::longueur_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    QTest::newRow("padded") << QStringLiteral("abc") << 5 << QStringLiteral("abc  ");
    QTest::newRow("cut") << QStringLiteral("abc") << 2 << QStringLiteral("ab");
    QTest::newRow("exact") << QStringLiteral("abc") << 3 << QStringLiteral("abc");
    // A null input is padded like an empty one: three blanks.
    QTest::newRow("empty padded") << QString() << 3 << QStringLiteral("   ");
    QTest::newRow("blanks kept") << QStringLiteral(" a ") << 4 << QStringLiteral(" a  ");
    // The precomposed "ô" is one QChar, so "Rhône" has 5 characters and width 6 adds one blank.
    QTest::newRow("accents count once") << QStringLiteral("Rhône") << 6 << QStringLiteral("Rhône ");
    QTest::newRow("zero") << QStringLiteral("abc") << 0 << QString();
    QTest::newRow("negative") << QStringLiteral("abc") << -1 << QString();
}

void tst_helpers::longueur() {
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(::longueur(text, n), expected);
}

// spaces returns n blanks; zero or a negative count gives an empty string.
void tst_helpers::spaces_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("three") << 3 << QStringLiteral("   ");
    QTest::newRow("zero") << 0 << QString();
    QTest::newRow("negative") << -4 << QString();
}

void tst_helpers::spaces() {
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(::spaces(n), expected);
}

// Numbers 1 to 26 become one letter followed by a blank, and 27 to 702 become two letters. For
// example, 53 = 2×26 + 1 gives B then A, and 702 = 26×26 + 26 gives ZZ.
void tst_helpers::ligne_aa_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("expected");

    QTest::newRow("1") << QStringLiteral("1") << QStringLiteral("A ");
    QTest::newRow("25") << QStringLiteral("25") << QStringLiteral("Y ");
    QTest::newRow("26") << QStringLiteral("26") << QStringLiteral("Z ");
    QTest::newRow("27") << QStringLiteral("27") << QStringLiteral("AA");
    QTest::newRow("52") << QStringLiteral("52") << QStringLiteral("AZ");
    QTest::newRow("53") << QStringLiteral("53") << QStringLiteral("BA");
    QTest::newRow("78") << QStringLiteral("78") << QStringLiteral("BZ");
    QTest::newRow("702") << QStringLiteral("702") << QStringLiteral("ZZ");
    // Leading blanks or zeros are read as part of the number, so " 7" and "03" are accepted.
    QTest::newRow("blank-padded field") << QStringLiteral(" 7") << QStringLiteral("G ");
    QTest::newRow("zero-padded field") << QStringLiteral("03") << QStringLiteral("C ");
    // Input that is not a number, is empty, is 0 or is above 702 comes back unchanged.
    QTest::newRow("not a number") << QStringLiteral("x1") << QStringLiteral("x1");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("zero has no letter") << QStringLiteral("0") << QStringLiteral("0");
    QTest::newRow("past ZZ") << QStringLiteral("703") << QStringLiteral("703");
}

void tst_helpers::ligne_aa() {
    QFETCH(QString, row);
    QFETCH(QString, expected);
    // Letter labels apply only when affiche_letter is set; rowLettersOff covers the other case.
    affiche_letter = true;
    QCOMPARE(::ligne_aa(row), expected);
}

// ligne_1 is the inverse of ligne_aa. It returns the row number with at least two digits ("01"),
// and returns any input that is not letters unchanged.
void tst_helpers::ligne_1_data() {
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("expected");

    QTest::newRow("A ") << QStringLiteral("A ") << QStringLiteral("01");
    QTest::newRow("Z ") << QStringLiteral("Z ") << QStringLiteral("26");
    QTest::newRow("AA") << QStringLiteral("AA") << QStringLiteral("27");
    QTest::newRow("AZ") << QStringLiteral("AZ") << QStringLiteral("52");
    QTest::newRow("BA") << QStringLiteral("BA") << QStringLiteral("53");
    QTest::newRow("ZZ") << QStringLiteral("ZZ") << QStringLiteral("702");
    // A single letter without its trailing blank is still accepted, so "C" gives "03".
    QTest::newRow("trailing blank dropped by a trim")
        << QStringLiteral("C") << QStringLiteral("03");
    QTest::newRow("digits are not letters") << QStringLiteral("12") << QStringLiteral("12");
    QTest::newRow("empty") << QString() << QString();
}

void tst_helpers::ligne_1() {
    QFETCH(QString, letters);
    QFETCH(QString, expected);
    affiche_letter = true;
    QCOMPARE(::ligne_1(letters), expected);
}

// Walks the whole labelled range. Each label must be two characters long, must not repeat, and
// must convert back to its own number.
void tst_helpers::rowLettersRoundTrip() {
    affiche_letter = true;
    QSet<QString> seen;
    for (int row = 1; row <= 702; ++row) {
        // rightJustified pads to two digits but never truncates, so 5 gives "05" while 702 stays
        // "702", matching ligne_1's output.
        const QString number = QString::number(row).rightJustified(2, u'0');
        const QString letters = ::ligne_aa(QString::number(row));
        QCOMPARE(letters.size(), 2);
        QVERIFY2(!seen.contains(letters), qPrintable(letters));
        seen.insert(letters);
        QCOMPARE(::ligne_1(letters), number);
    }
}

// With letters off, both conversions return their input unchanged, whether or not it could be
// converted.
void tst_helpers::rowLettersOff() {
    affiche_letter = false;
    QCOMPARE(::ligne_aa(QStringLiteral("27")), QStringLiteral("27"));
    QCOMPARE(::ligne_aa(QStringLiteral(" 7")), QStringLiteral(" 7"));
    QCOMPARE(::ligne_1(QStringLiteral("AA")), QStringLiteral("AA"));
    QCOMPARE(::ligne_1(QStringLiteral("27")), QStringLiteral("27"));
}

// deuxcar right-aligns a number in two characters with a leading blank. "07" gives " 7" and
// surrounding blanks are trimmed, while three-digit or non-numeric input is returned unchanged.
void tst_helpers::deuxcar_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");

    QTest::newRow("blank and digit") << QStringLiteral(" 7") << QStringLiteral(" 7");
    QTest::newRow("two digits") << QStringLiteral("12") << QStringLiteral("12");
    QTest::newRow("one digit") << QStringLiteral("7") << QStringLiteral(" 7");
    QTest::newRow("nine") << QStringLiteral("9") << QStringLiteral(" 9");
    QTest::newRow("ten") << QStringLiteral("10") << QStringLiteral("10");
    QTest::newRow("zero-padded") << QStringLiteral("07") << QStringLiteral(" 7");
    QTest::newRow("blanks around") << QStringLiteral(" 12 ") << QStringLiteral("12");
    QTest::newRow("three digits") << QStringLiteral("123") << QStringLiteral("123");
    QTest::newRow("not a number") << QStringLiteral("ab") << QStringLiteral("ab");
    QTest::newRow("empty") << QString() << QString();
}

void tst_helpers::deuxcar() {
    QFETCH(QString, number);
    QFETCH(QString, expected);
    QCOMPARE(::deuxcar(number), expected);
}

// On the configured 1600-wide screen, scale doubles its argument: 16 gives 32 and 801 gives 1602.
void tst_helpers::scale_data() {
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("expected");
    QTest::newRow("16") << 16 << 32;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("801") << 801 << 1602;
}

void tst_helpers::scale() {
    QFETCH(int, a);
    QFETCH(int, expected);
    // Checks the screen width first, so that a platform setup that did not apply fails here rather
    // than looking like a wrong scale result.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().width(), screen_width);
    QCOMPARE(::scale(a), expected);
}

// DelDir removes a folder together with its subfolders and files, and returns true.
void tst_helpers::DelDir() {
    const QString folder = QDir(env->root()).filePath(QStringLiteral("old/sub"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("a.txt")), "a"));
    const QString top = QDir(env->root()).filePath(QStringLiteral("old"));

    QVERIFY(::DelDir(top));
    QVERIFY(!QFileInfo::exists(top));
    // Already gone: nothing to do, and no error.
    QVERIFY(::DelDir(top));
}

void tst_helpers::DelDirRefusesEmptyPath() {
    // An empty path must not be taken as the current directory.
    const QString keep = QDir(env->root()).filePath(QStringLiteral("keep.txt"));
    QVERIFY(writeFile(keep, "keep"));
    const QString previous = QDir::currentPath();
    // The current folder is moved into the test root, so an empty path treated as "." would delete
    // keep.txt.
    QVERIFY(QDir::setCurrent(env->root()));

    // Both an empty path and a blank one must be refused with false.
    const bool removedEmpty = ::DelDir(QString());
    const bool removedBlank = ::DelDir(QStringLiteral("  "));

    // The previous current folder is restored before any check, so that a failing QVERIFY does not
    // leave it changed for later tests.
    QDir::setCurrent(previous);
    QVERIFY(!removedEmpty);
    QVERIFY(!removedBlank);
    QVERIFY(QFileInfo::exists(keep));
}

// Deleting a symbolic link to a folder must remove only the link and leave the target's contents
// in place.
void tst_helpers::DelDirLeavesLinkTarget() {
    const QString target = QDir(env->root()).filePath(QStringLiteral("target"));
    QVERIFY(QDir().mkpath(target));
    const QString inside = QDir(target).filePath(QStringLiteral("wine.txt"));
    QVERIFY(writeFile(inside, "x"));
    const QString link = QDir(env->root()).filePath(QStringLiteral("link"));
    // The test cannot go on without the link, so a failure to create it stops the test here.
    QVERIFY(QFile::link(target, link));

    QVERIFY(::DelDir(link));

    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo::exists(inside));
}

// RenameDir moves a whole folder tree, subfolders included, to the new name.
void tst_helpers::RenameDir() {
    const QDir root(env->root());
    QVERIFY(root.mkpath(QStringLiteral("before/sub")));
    QVERIFY(writeFile(root.filePath(QStringLiteral("before/sub/a.txt")), "a"));

    ::RenameDir(root.filePath(QStringLiteral("before")), root.filePath(QStringLiteral("after")));

    // The source name must be gone and the nested file must be found under the new name.
    QVERIFY(!root.exists(QStringLiteral("before")));
    QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("after/sub/a.txt"))));

    // A missing source is silently ignored.
    ::RenameDir(root.filePath(QStringLiteral("nowhere")), root.filePath(QStringLiteral("else")));
    QVERIFY(!root.exists(QStringLiteral("else")));
    // Renaming a source that does not exist creates nothing and sends no warning through the sink.
    QVERIFY(env->sink.warnings.empty());
}

// efface deletes a file. Calling it on a file that is already gone, or on a folder, does nothing
// and sends no warning.
void tst_helpers::efface() {
    const QDir root(env->root());
    const QString file = root.filePath(QStringLiteral("import.err"));
    QVERIFY(writeFile(file, "line"));

    ::efface(file);
    QVERIFY(!QFileInfo::exists(file));

    ::efface(file); // already gone: no effect, no message
    // A folder passed to efface must still exist afterwards.
    QVERIFY(root.mkpath(QStringLiteral("folder")));
    ::efface(root.filePath(QStringLiteral("folder")));
    QVERIFY(root.exists(QStringLiteral("folder")));
    QVERIFY(env->sink.warnings.empty());
}

// ouvre opens a file for reading and reports success; a missing file gives false without a
// warning.
void tst_helpers::ouvre() {
    const QString path = QDir(env->root()).filePath(QStringLiteral("Import.sav"));
    // The content uses CRLF line ends, to show that ouvre reads in text mode.
    QVERIFY(writeFile(path, "first\r\nsecond\r\n"));

    QFile present(path);
    QVERIFY(::ouvre(present));
    // The CR is dropped from the line that is read, which is what QIODevice::Text does when
    // reading.
    QCOMPARE(present.readLine(), QByteArray("first\n"));
    // Opening again starts over from the beginning.
    QVERIFY(::ouvre(present));
    // The second call on a file that is already open must return true and read from the start
    // again.
    QCOMPARE(present.readLine(), QByteArray("first\n"));

    QFile missing(QDir(env->root()).filePath(QStringLiteral("missing.txt")));
    QVERIFY(!::ouvre(missing));
    QVERIFY(env->sink.warnings.empty());
}

// The primary screen's width is what scale works from, so the offscreen platform is given a
// screen of known width before the application starts.
// The guides lie beside the program in the build folder and under share/vintrelo once installed.
void tst_helpers::programDataFileBesideOrInstalled() {
    // Builds a fake install tree: a bin folder that holds the program and a share folder beside
    // it.
    const QString root = env->root();
    QVERIFY(QDir(root).mkpath(QStringLiteral("usr/bin")));
    QVERIFY(QDir(root).mkpath(QStringLiteral("usr/share/vintrelo")));
    // programDataFile builds its first candidate by appending the name to program_path, so the
    // trailing separator is needed.
    program_path = root + QStringLiteral("/usr/bin/");
    const QString name = QStringLiteral("Vintrelo version 7-fr.pdf");
    const QString beside = program_path + name;
    const QString installed = root + QStringLiteral("/usr/share/vintrelo/") + name;

    // When neither copy exists, the path beside the program is returned even though no file is
    // there.
    QCOMPARE(programDataFile(name), beside); // neither: where it would be beside the program
    QFile file(installed);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // With only the installed copy present, its path is returned.
    QCOMPARE(programDataFile(name), installed);
    QFile besideFile(beside);
    QVERIFY(besideFile.open(QIODevice::WriteOnly));
    besideFile.close();
    // When both copies exist, the copy beside the program takes priority over the installed one.
    QCOMPARE(programDataFile(name), beside); // a build folder's own copy comes first
}

// The platform plugin is chosen when QApplication is constructed, so its configuration has to be
// in place before that.
int main(int argc, char** argv) {
    // The temporary folder lives until main returns, so the config file still exists while the
    // application is starting and while the tests run.
    QTemporaryDir platformDir;
    const QString config = platformDir.filePath(QStringLiteral("screens.json"));
    // A single screen whose width comes from screen_width; %1 is filled in by arg.
    const QByteArray json = QStringLiteral(R"({"screens": [{"name": "wide", "x": 0, "y": 0,
        "width": %1, "height": 900, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                                .arg(screen_width)
                                .toUtf8();
    // If the config cannot be written, main exits with 1 and runs no tests, since scale would be
    // checked against the wrong screen.
    if (!platformDir.isValid() || !writeFile(config, json))
        return 1;
    // encodeName converts the path to the local 8-bit encoding that an environment variable holds.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));

    QApplication app(argc, argv);
    tst_helpers test;
    // Records where this source lives, so test data can be found relative to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helpers.moc"
