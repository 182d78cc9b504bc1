// The about box: the wine of the day and its best-vintages rule, the system description, the
// start-up choice written only by OK, and the messages when no browser or mail program answers.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include "app/Upropos.h"
#include "base/Uglobale.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/registry.h"
#include "platform/systeminfo.h"
#include "testcellar.h"
#include "testenv.h"

namespace {

// Registry key that holds the about box's Welcome value; the test writes its starting value there
// and welcome() reads it back from the same key, so both must name the same path.
const QString optionsKey = QStringLiteral("Software\\Vintrelo\\Options");

// Adds one appellation row with positional parameters in column order; the English dishes column
// gets a default-constructed QString unless a test gives one, so rows added only for drawing carry
// the French memo alone.
void addAppellation(const AppellationFacts& f, const QString& dishesUs = QString()) {
    Datamodule1->execSql(
        QStringLiteral("INSERT INTO VTRO_APPELLATION (PAYS, REGION, APPELLATION, COULEUR, "
                       "MILLESIME, METS_FR, METS_US) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {f.pays, f.region, f.appellation, f.couleur, f.millesime, f.mets, dishesUs});
}

// Returns "<missing>" when the Welcome value is absent, so a row can tell a value never written
// from a written "Yes" or "No".
QString welcome() {
    registry::Key key;
    key.open(optionsKey, true);
    return key.valueExists(QStringLiteral("Welcome")) ? key.readString(QStringLiteral("Welcome"))
                                                      : QStringLiteral("<missing>");
}

// Shared appellation: the dishes memo has one "category:dish" line per dish, the vintages memo one
// "year,rating" line per vintage, both ended by CR LF; tests copy it and replace only the two
// memos.
const AppellationFacts margaux{QStringLiteral("France"),
                               QStringLiteral("Bordeaux"),
                               QStringLiteral("Margaux"),
                               QStringLiteral("Rouge"),
                               QStringLiteral("Viande :Agneau de lait rôti\r\n"
                                              "Fromage:Comté\r\n"),
                               QStringLiteral("2000,14\r\n2005,18\r\n2009,18\r\n2010,16\r\n")};

} // namespace

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void bestVintages_data();
    void bestVintages();
    void wineOfTheDayText_data();
    void wineOfTheDayText();
    void wineOfTheDayFromTheDatabase();
    void everyRowCanBeDrawn();
    void showsVersionAndSystem_data();
    void showsVersionAndSystem();
    void systemFiles_data();
    void systemFiles();
    void welcomeWrittenOnlyByOk_data();
    void welcomeWrittenOnlyByOk();
    void links_data();
    void links();
};

// Vintages are ordered by rating, highest first, equal ratings with the later year first, and at
// most three are kept. In the first row, 2005 and 2009 tie at 18 and give "2009", "2005"; 2010 at
// 16 comes next; 2000 at 14 is dropped.
void TestAbout::bestVintages_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QStringList>("years");
    QTest::newRow("equal ratings: later year first")
        << "2000,14\r\n2005,18\r\n2009,18\r\n2010,16" << QStringList{"2009", "2005", "2010"};
    QTest::newRow("only the three best") << "1990,19\r\n1995,12\r\n1998,15\r\n2001,17\r\n2003,11"
                                         << QStringList{"1990", "2001", "1998"};
    QTest::newRow("single line") << "2015,17\r\n" << QStringList{"2015"};
    QTest::newRow("two lines, blank lines ignored") << "\r\n2016,15\r\n\r\n2018,16\r\n"
                                                    << QStringList{"2018", "2016"};
    // "2011,9" against "2012,10": 2012 comes first, so ratings compare as numbers; compared as
    // text, "9" would rank above "10".
    QTest::newRow("one-digit rating below two digits")
        << "2011,9\r\n2012,10" << QStringList{"2012", "2011"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestAbout::bestVintages() {
    QFETCH(QString, memo);
    // The scope operator reaches the free function, which this slot's own name would otherwise
    // hide.
    QTEST(::bestVintages(memo), "years");
}

// Language 0 is French and 1 English, as the global anglais holds it; region and country come from
// the margaux fixture in every row.
void TestAbout::wineOfTheDayText_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("dishes");
    QTest::addColumn<QString>("vintages");
    QTest::addColumn<QString>("text");
    QTest::newRow("French, vintages and dishes")
        << 0 << margaux.mets << margaux.millesime
        << "Margaux (Bordeaux-France) :  Ses meilleures années : 2009, 2005, 2010. Ce vin Rouge "
           "peut se boire avec les plats suivants : Agneau de lait rôti, Comté.";
    QTest::newRow("English, vintages only")
        << 1 << ""
        << "2009,18"
        << "Margaux (Bordeaux-France) :  Its best vintages : 2009.";
    // The dish is the text after the colon, so "Meat   :" goes; it is then cut to 30 characters,
    // which ends at "garl" in "Roast saddle of lamb with garl".
    QTest::newRow("English, dishes only, cut at 30 characters")
        << 1 << "Meat   :Roast saddle of lamb with garlic and rosemary\r\n"
        << ""
        << "Margaux (Bordeaux-France) :  This Rouge wine can be drunk with the following "
           "dishes : Roast saddle of lamb with garl.";
    // With neither memo the text has one blank after the colon and no final full stop; the French
    // row shows that a memo of only a line break counts as empty.
    QTest::newRow("English, nothing known")
        << 1 << ""
        << ""
        << "Margaux (Bordeaux-France) : No information available for this wine in the database";
    QTest::newRow("French, nothing known")
        << 0 << "\r\n"
        << ""
        << "Margaux (Bordeaux-France) : Aucune information sur ce vin dans la base";
}

void TestAbout::wineOfTheDayText() {
    QFETCH(int, language);
    QFETCH(QString, dishes);
    QFETCH(QString, vintages);
    TestEnv env;
    anglais = language;
    // Starting from the fixture keeps names, region, country and colour fixed, so only the two
    // fetched memos change the expected text.
    AppellationFacts facts = margaux;
    facts.mets = dishes;
    facts.millesime = vintages;
    QTEST(::wineOfTheDayText(facts), "text");
}

void TestAbout::wineOfTheDayFromTheDatabase() {
    TestEnv env;
    anglais = 1;
    OpenDatabase db;
    QVERIFY(check_database());
    {
        TForm_Propos empty;
        QVERIFY(empty.Vin_jour->toPlainText().isEmpty());
    }
    addAppellation(margaux, QStringLiteral("Meat   :Roast lamb\r\n"));
    const QString expected = QStringLiteral(
        "Margaux (Bordeaux-France) :  Its best vintages : 2009, 2005, 2010. This Rouge wine can "
        "be drunk with the following dishes : Roast lamb.");
    // With a single appellation row every draw must pick it, so three boxes in turn must all show
    // the same text, read-only and never taking focus.
    for (int i = 0; i < 3; ++i) {
        TForm_Propos box;
        QCOMPARE(box.Vin_jour->toPlainText(), expected);
        QVERIFY(box.Vin_jour->isReadOnly());
        QCOMPARE(box.Vin_jour->focusPolicy(), Qt::NoFocus);
    }
}

void TestAbout::everyRowCanBeDrawn() {
    TestEnv env;
    OpenDatabase db;
    QVERIFY(check_database());
    const QStringList names{QStringLiteral("Chablis"), QStringLiteral("Margaux"),
                            QStringLiteral("Tavel")};
    for (const QString& name : names) {
        AppellationFacts f = margaux;
        f.appellation = name;
        addAppellation(f);
    }
    // Three equally likely rows all turn up within 60 draws, unless the draw is biased
    // (missing one by chance has a probability of about 1e-10).
    QSet<QString> seen;
    for (int i = 0; i < 60 && seen.size() < names.size(); ++i)
        seen << wineOfTheDay().section(u' ', 0, 0);
    QCOMPARE(seen, QSet<QString>(names.begin(), names.end()));
}

void TestAbout::showsVersionAndSystem_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("memoryUnit");
    QTest::addColumn<QString>("checkBox");
    // Only the title, the memory unit and the check box text depend on the language.
    QTest::newRow("French") << 0 << "A Propos de ..."
                            << " Mo RAM"
                            << "Affichez cette fenêtre au demarrage";
    QTest::newRow("English") << 1 << "About..."
                             << " MB RAM"
                             << "Display this window when Vintrelo starts";
}

void TestAbout::showsVersionAndSystem() {
    QFETCH(int, language);
    QFETCH(QString, memoryUnit);
    TestEnv env;
    anglais = language;
    scale_ecran = false; // the box at its natural size, as the pictures show it
    // Version and release are joined by a dot, giving "Version : 7.30".
    version_num = QStringLiteral("7");
    release_num = QStringLiteral("30");
    OpenDatabase db;
    QVERIFY(check_database());
    addAppellation(margaux, QStringLiteral("Meat   :Roast lamb\r\nCheese :Comté\r\n"));

    TForm_Propos box;
    QTEST(box.windowTitle(), "title");
    QCOMPARE(box.LMDLabelFill1->text(), QStringLiteral("Vintrelo"));
    QCOMPARE(box.Version_number->text(), QStringLiteral("Version : 7.30"));
    QCOMPARE(box.Systeme->text(), QSysInfo::prettyProductName());
    QVERIFY(!box.process->text().isEmpty());
    QVERIFY(!box.langue->text().isEmpty());
    QVERIFY(box.Memtot->text().endsWith(memoryUnit));
    // The memory text is a number, a blank, then the unit, so its first word must parse as a
    // positive count.
    QVERIFY(box.Memtot->text().section(u' ', 0, 0).toLongLong() > 0);
    QTEST(box.affiche_debut->text(), "checkBox");
    QVERIFY(box.Label2->text().contains(QStringLiteral("https://www.vintrelo.example")));
    QVERIFY(box.Label4->text().contains(QStringLiteral("support@vintrelo.example")));

    // Pictures are saved only when this variable names a folder; the window must be exposed before
    // grab() or the picture may be blank.
    const QString dir = qEnvironmentVariable("VINTRELO_SHOTS");
    if (!dir.isEmpty()) {
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QDir().mkpath(dir);
        QVERIFY(box.grab().save(
            QDir(dir).filePath(QStringLiteral("about-%1.png").arg(language == 1 ? "en" : "fr"))));
    }
}

// The processor is the text after the colon on the first "model name" line, with runs of blanks
// reduced to one. Memory is MemTotal in kB turned into MB to the nearest whole: 16318476 kB is
// 15936.01 MB, giving 15936; 1536 kB is 1.5 MB, giving 2.
void TestAbout::systemFiles_data() {
    QTest::addColumn<QString>("cpuinfo");
    QTest::addColumn<QString>("processor");
    QTest::addColumn<QString>("meminfo");
    QTest::addColumn<qint64>("megabytes");
    QTest::newRow("x86") << "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R)  "
                            "Core(TM) i5-8250U CPU @ 1.60GHz\nprocessor\t: 1\nmodel name\t: other\n"
                         << "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz"
                         << "MemTotal:       16318476 kB\nMemFree:         1203212 kB\n"
                         << qint64(15936);
    QTest::newRow("rounded up") << "model name : X"
                                << "X"
                                << "MemTotal: 1536 kB" << qint64(2);
    // No "model name" line gives an empty processor, and no MemTotal line gives no value, shown
    // here as -1.
    QTest::newRow("unnamed processor") << "processor\t: 0\nBogoMIPS\t: 108.00\n"
                                       << ""
                                       << "MemFree: 1 kB\n"
                                       << qint64(-1);
}

void TestAbout::systemFiles() {
    QFETCH(QString, cpuinfo);
    QFETCH(QString, meminfo);
    QFETCH(qint64, megabytes);
    QTEST(systeminfo::processorFromCpuInfo(cpuinfo), "processor");
    // value_or(-1) maps an absent memory size to -1, so rows can state "no value" in a qint64
    // column.
    QCOMPARE(systeminfo::memoryMBFromMemInfo(meminfo).value_or(-1), megabytes);
}

// Only accepting the box stores the check box: OK or Enter writes the toggled state, while Escape
// leaves the value written before the box opened.
void TestAbout::welcomeWrittenOnlyByOk_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("startChecked");
    QTest::addColumn<QString>("welcome");
    QTest::newRow("OK after unchecking") << "ok" << true << "No";
    QTest::newRow("Enter after unchecking") << "enter" << true << "No";
    QTest::newRow("OK after checking") << "ok" << false << "Yes";
    QTest::newRow("Escape after unchecking") << "escape" << true << "Yes";
    QTest::newRow("Escape after checking") << "escape" << false << "No";
}

void TestAbout::welcomeWrittenOnlyByOk() {
    QFETCH(QString, how);
    QFETCH(bool, startChecked);
    TestEnv env;
    // The global and the stored value start equal, so the box's check box starts from a known
    // state before it is toggled.
    affiche_propos = startChecked;
    {
        registry::Key key;
        key.open(optionsKey, true);
        key.writeString(QStringLiteral("Welcome"),
                        startChecked ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
    TForm_Propos box;
    QCOMPARE(box.affiche_debut->isChecked(), startChecked);
    box.affiche_debut->setChecked(!startChecked);
    if (how == QLatin1String("ok"))
        box.okButton->click();
    else if (how == QLatin1String("enter"))
        QTest::keyClick(box.affiche_debut, Qt::Key_Return);
    else
        QTest::keyClick(box.affiche_debut, Qt::Key_Escape);

    QTEST(welcome(), "welcome");
    // After the box closes, either way, the global matches what is stored.
    QCOMPARE(affiche_propos, welcome() == QLatin1String("Yes"));
    QCOMPARE(box.result(),
             int(how == QLatin1String("escape") ? QDialog::Rejected : QDialog::Accepted));
}

// openLink returns whether the desktop took the address; false must give one warning in the
// language in force, naming the browser or the mail program.
void TestAbout::links_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("mail");
    QTest::addColumn<bool>("desktopAnswers");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("message");
    const QString web = QStringLiteral("https://www.vintrelo.example");
    const QString mail = QStringLiteral("mailto:support@vintrelo.example");
    QTest::newRow("web opens") << 0 << false << true << web << "";
    QTest::newRow("mail opens") << 1 << true << true << mail << "";
    QTest::newRow("no browser, French")
        << 0 << false << false << web << "Impossible d'accéder à un navigateur internet";
    QTest::newRow("no browser, English")
        << 1 << false << false << web << "Internet browser not found";
    QTest::newRow("no mail program, French")
        << 0 << true << false << mail << "Impossible d'accéder à la messagerie";
    QTest::newRow("no mail program, English")
        << 1 << true << false << mail << "Mail function not found";
}

void TestAbout::links() {
    QFETCH(int, language);
    QFETCH(bool, mail);
    QFETCH(bool, desktopAnswers);
    QFETCH(QString, message);
    TestEnv env;
    anglais = language;
    TForm_Propos box;
    QStringList opened;
    // Replacing the opener keeps any real program from starting; it records each address and
    // answers as the row says.
    box.openLink = [&](const QUrl& url) {
        opened << url.toString();
        return desktopAnswers;
    };
    // As a click on the link does.
    QLabel* label = mail ? box.Label4 : box.Label2;
    // The box opens its own fixed address whatever text the signal carries.
    emit label->linkActivated(QStringLiteral("ignored"));

    QCOMPARE(opened.size(), 1);
    QTEST(opened.first(), "opened");
    QCOMPARE(env.sink.lastWarning(), message);
    // A failed opening gives exactly one warning, a successful one none.
    QCOMPARE(env.sink.warnings.size(), size_t(message.isEmpty() ? 0 : 1));
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
