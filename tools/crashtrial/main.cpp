// crashtrial MODE ROOT [FILE LINES | SEED FILES]
// Runs one piece of the program's own work on the cellar of the folder ROOT, so that a script
// can kill it at any moment, then checks what the kill left behind.
//   prepare ROOT              a fresh cellar in ROOT/db, settings in ROOT/Vintrelo.ini
//   save ROOT                 enters new wines through the new wine window, one OK after another
//   settings ROOT             presses OK in the options window, over and over
//   import ROOT FILE          imports FILE through the cellar import (a question is answered no)
//   check ROOT [FILE LINES]   starts as the program does, times it, and checks the cellar: every
//                             wine with its purchase, no import half there, the settings whole
//   fuzz ROOT SEED FILES      imports FILES files of random and half-broken lines (built from
//                             SEED), then checks that no stored price is beyond what a price can
//                             be and no date outside the years 1 to 9999, and that the totals of
//                             the cellar still add up. Meant to run under the sanitizers.
//   csvfuzz ROOT SEED FILES   the same for the import of other programs' files: FILES files of
//                             CSV bytes broken at random (quotes left open, separators and line
//                             ends anywhere, bytes of other encodings, NULs, byte-order marks),
//                             each read, mapped, planned and written when it can be read; then
//                             the same checks of the stored values.
// Each line it prints is one fact: "saved N", "ok ...", or "FAULT ...".
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <cstdio>

#include "app/Uoption.h"
#include "base/Uglobale.h"
#include "cellar/cellarimport.h"
#include "cellar/importrun.h"
#include "cellar/importsource.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/registry.h"
#include "platform/uisink.h"
#include "records/Unouveau.h"
#include "records/winefields.h"

namespace {

void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Messages are printed; questions (an import of a file already imported) are answered no.
class PrintingSink final : public UiSink {
public:
    int messages = 0;
    void warning(const QString&, const QString& text) override {
        ++messages;
        say(QStringLiteral("message ") + QString(text).replace(QLatin1Char('\n'), u' '));
    }
    bool question(const QString&, const QString& text, const QString&, const QString&) override {
        say(QStringLiteral("question ") + QString(text).replace(QLatin1Char('\n'), u' '));
        return false;
    }
    int exec(QDialog& dialog) override {
        dialog.accept();
        return QDialog::Accepted;
    }
};

PrintingSink sink;

// The trials run in French, whatever the machine's language.
void enterRoot(const QString& root) {
    QDir().mkpath(QDir(root).filePath(QStringLiteral("db")));
    registry::setSettingsFile(QDir(root).filePath(QStringLiteral("Vintrelo.ini")));
    registry::Key options;
    if (options.open(QStringLiteral("Software\\Vintrelo\\Options"), true) &&
        !options.valueExists(QStringLiteral("Language")))
        options.writeString(QStringLiteral("Language"), QStringLiteral("Francais"));
    netdirpath = QDir(root).filePath(QStringLiteral("db"));
    database_path = netdirpath;
}

void choose(QComboBox* combo, const QString& text) {
    combo->setCurrentIndex(combo->findText(text));
}

int save() {
    TForm_new form;
    form.show();
    WineFields* f = form.fields;
    for (int n = 1;; ++n) {
        choose(f->liste_coul, QStringLiteral("Rouge"));
        f->Liste_coulChange();
        choose(f->liste_pays, QStringLiteral("France"));
        f->liste_paysChange();
        choose(f->liste_region, QStringLiteral("Bordeaux"));
        f->Liste_regionChange();
        f->liste_appel->setEditText(QStringLiteral("Pauillac"));
        f->Liste_appelChange();
        f->Millesime->setText(QStringLiteral("2015"));
        f->millesimeExit();
        f->quantite->setText(QStringLiteral("6"));
        f->QuantiteExit();
        f->liste_domaine->setEditText(QStringLiteral("trial %1").arg(n));
        const int before = sink.messages;
        form.LMDShapeButton1Click();
        // Said only once the OK went through, so "saved N" is a promise the check holds.
        if (sink.messages != before)
            return 1;
        say(QStringLiteral("saved %1").arg(n));
    }
}

int settings() {
    for (int n = 1;; ++n) {
        TForm_option form;
        form.findChild<QAbstractButton*>(QStringLiteral("select_aide"))->click();
        form.okButton->click();
        say(QStringLiteral("settings %1").arg(n));
    }
}

int check(const QString& root, const QStringList& rest) {
    int faults = 0;
    const auto fault = [&faults](const QString& what) {
        ++faults;
        say(QStringLiteral("FAULT ") + what);
    };
    // As the program starts: the lock of a killed writer taken over, the settings read (and
    // completed), the database opened.
    QElapsedTimer start;
    start.start();
    registry::takeOverStaleLock();
    Lire_init();
    database_path = QDir(root).filePath(QStringLiteral("db"));
    const bool opened = check_database();
    say(QStringLiteral("ok start ms=%1").arg(start.elapsed()));
    if (!opened) {
        fault(QStringLiteral("the database could not be opened"));
        return 1;
    }
    {
        QSettings file(registry::settingsFile(), QSettings::IniFormat);
        if (file.status() != QSettings::NoError)
            fault(QStringLiteral("the settings file cannot be read"));
        if (file.value(QStringLiteral("Software/Vintrelo/Options/Language")).toString().isEmpty())
            fault(QStringLiteral("the settings file lost its values"));
    }
    TDatamodule1& dm = *Datamodule1;
    // Every wine entered came with its purchase, and every purchase with its wine.
    const int wines = dm.scalar(QStringLiteral("SELECT COUNT(*) FROM VTRO_CAVE WHERE DOMAINE "
                                               "STARTING WITH 'trial '"))
                          .toInt();
    const int halves =
        dm.scalar(QStringLiteral("SELECT COUNT(*) FROM VTRO_CAVE c WHERE c.DOMAINE STARTING WITH "
                                 "'trial ' AND NOT EXISTS (SELECT 1 FROM VTRO_PURCHASE p WHERE "
                                 "p.CLE = c.INDICE_ACHETE)"))
            .toInt() +
        dm.scalar(QStringLiteral("SELECT COUNT(*) FROM VTRO_PURCHASE p WHERE p.DOMAINE STARTING "
                                 "WITH 'trial ' AND NOT EXISTS (SELECT 1 FROM VTRO_CAVE c WHERE "
                                 "c.INDICE_ACHETE = p.CLE)"))
            .toInt();
    say(QStringLiteral("ok wines=%1").arg(wines));
    if (halves > 0)
        fault(QStringLiteral("%1 wine(s) or purchase(s) without the other").arg(halves));
    if (rest.size() == 2) {
        // An import is all its lines or none, and the database knows it when it is all.
        const int lines = rest.at(1).toInt();
        const int imported =
            dm.scalar(QStringLiteral("SELECT COUNT(*) FROM VTRO_CAVE WHERE LIEU = 'import'"))
                .toInt();
        say(QStringLiteral("ok imported=%1").arg(imported));
        if (imported % lines != 0)
            fault(QStringLiteral("half an import: %1 of %2 lines").arg(imported).arg(lines));
    }
    dm.commitIfIdle();
    return faults == 0 ? 0 : 1;
}

// Pieces a line of an import file is made of: good values, values just beyond what the
// database holds, and malformed ones.
const QList<QByteArray> colours{"Rouge",   "Blanc", "Rosé", "ROUGE",
                                " rouge ", "Vert",  "",     "Ros\xe9"};
const QList<QByteArray> numbers{
    "12.5", "1e39",  "3.5e38",     "-3.5e38", "3.4e38", "inf",   "-inf",
    "nan",  "1e-50", "-0",         "0x10",    "1e308",  "1e309", "99999999999999999999",
    "6",    "-3",    "2147483648", "",        "abc",    "12,50", "  7 "};
const QList<QByteArray> dates{"1/1/-0001",   "0/0/0",       "31/02/2010", "29/02/2000",
                              "2010-04-03",  "-0001-01-01", "9999-12-31", "10000-01-01",
                              "1/1/1",       "15/3/10",     "1/1/0000",   "30/12/1899",
                              "15 Mar 2010", "2010-13-45",  "",           "99/99/99999"};

QByteArray randomText(QRandomGenerator& random, int longest) {
    QByteArray text;
    const int length = int(random.bounded(longest + 1));
    for (int i = 0; i < length; ++i) {
        // Mostly letters, sometimes a separator, a line end or a byte from the top half.
        const quint32 pick = random.bounded(100);
        if (pick < 80)
            text += char('a' + random.bounded(26));
        else if (pick < 88)
            text += ';';
        else if (pick < 90)
            text += '\r';
        else
            text += char(0x80 + random.bounded(0x80));
    }
    return text;
}

QByteArray randomLine(QRandomGenerator& random) {
    const auto any = [&random](const QList<QByteArray>& list) {
        return list.at(int(random.bounded(list.size())));
    };
    QByteArrayList fields;
    fields << any(colours) << any({QByteArray("France"), QByteArray("Italie"), QByteArray("")})
           << any({QByteArray("Bordeaux"), QByteArray("Toscane"), randomText(random, 12)})
           << randomText(random, 20)
           << any({QByteArray("2005"), QByteArray("05"), QByteArray("20o5")})
           << randomText(random, 30) << randomText(random, 30) << randomText(random, 140)
           << any(numbers) << any(numbers) << any(dates) << randomText(random, 30)
           << any({QByteArray("2015"), QByteArray(" 2015"), QByteArray("")})
           << any({QByteArray("Bon"), QByteArray("Sublime"), QByteArray("")})
           << any({QByteArray("Bouteille"), QByteArray("Magnum"), QByteArray("")});
    // Sometimes fields go missing or the line is cut short.
    if (random.bounded(10) == 0)
        fields.removeAt(int(random.bounded(fields.size())));
    QByteArray line = fields.join(';') + ';';
    if (random.bounded(20) == 0)
        line.truncate(int(random.bounded(line.size() + 1)));
    return line;
}

int fuzz(const QString& root, quint32 seed, int files) {
    QRandomGenerator random(seed);
    TDatamodule1& dm = *Datamodule1;
    int faults = 0;
    int lines = 0;
    for (int f = 0; f < files; ++f) {
        QByteArray content;
        const int count = 1 + int(random.bounded(400));
        for (int i = 0; i < count; ++i)
            content += randomLine(random) + (random.bounded(3) == 0 ? "\n" : "\r\n");
        const QString path = QDir(root).filePath(QStringLiteral("fuzz%1.txt").arg(f));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return 2;
        file.close();
        importfile(path);
        lines += count;
    }
    const auto count = [&dm](const char* where) {
        return dm
            .scalar(QStringLiteral("SELECT COUNT(*) FROM VTRO_CAVE WHERE ") +
                    QString::fromLatin1(where))
            .toInt();
    };
    const int wines = count("1 = 1");
    // A FLOAT holds at most 3.4e38: anything beyond is an infinity, and NaN equals nothing.
    const int badPrices = count(
        "PRIX_ACHAT > 3.4028235e38 OR PRIX_ACHAT < -3.4028235e38 OR PRIX_ACHAT <> PRIX_ACHAT");
    const int badDates = count("DATE_ACHAT < DATE '0001-01-01' OR DATE_ACHAT > DATE '9999-12-31'");
    say(QStringLiteral("ok fuzz lines=%1 wines=%2").arg(lines).arg(wines));
    if (badPrices > 0) {
        ++faults;
        say(QStringLiteral("FAULT %1 price(s) beyond what a price can be").arg(badPrices));
    }
    if (badDates > 0) {
        ++faults;
        say(QStringLiteral("FAULT %1 impossible date(s)").arg(badDates));
    }
    // The statistics' totals.
    try {
        const QVariant total =
            dm.scalar(QStringLiteral("SELECT SUM(PRIX_ACHAT * QUANTITE) FROM VTRO_CAVE"));
        say(QStringLiteral("ok total=%1").arg(total.toDouble()));
    } catch (const fb::Error& e) {
        ++faults;
        say(QStringLiteral("FAULT the totals fail: ") + e.text());
    }
    dm.commitIfIdle();
    return faults == 0 ? 0 : 1;
}

// A valid CSV of wines, then broken at random places in random ways.
QByteArray brokenCsv(QRandomGenerator& random) {
    const QList<QByteArray> headers{"Color,Country,Region,Appellation,Vintage,Quantity,Price,"
                                    "Size,Rating,PurchaseDate,Location,Bin,Notes",
                                    "Couleur;Pays;Région;Millésime;Qté;Prix;Format;Note;Casier;Case",
                                    "Wine type\tCountry\tVintage\tYour rating\tUser cellar count"};
    const QList<QByteArray> cells{"Red",     "Rouge",  "Tinto",   "\"Bordeaux, rive\"", "2015",
                                  "NV",      "6",      "0",       "-1",  "12,50",  "1e309",
                                  "750ml",   "1.5L",   "Magnum",  "92",  "4.5",    "17/20",
                                  "3/15/2019", "31/02/2010", "2010-04-03", "Casier A", "B2",
                                  "\"a\"\"b\"",  "\"multi\nline\"", "\xE9t\xE9", "\xC3\xA9t\xC3\xA9",
                                  ""};
    const char separator = ",;\t"[random.bounded(3)];
    // One encoding per file, as programs write them (a file of two is refused whole).
    const bool utf8 = random.bounded(2) == 0;
    QByteArray text = headers.at(int(random.bounded(headers.size())));
    const int lines = 1 + int(random.bounded(200));
    for (int l = 0; l < lines; ++l) {
        text += random.bounded(4) == 0 ? "\n" : "\r\n";
        const int count = int(random.bounded(16));
        for (int c = 0; c < count; ++c) {
            if (c > 0)
                text += separator;
            QByteArray cell = cells.at(int(random.bounded(cells.size())));
            if (cell == "\xE9t\xE9" && utf8)
                cell = "\xC3\xA9t\xC3\xA9";
            else if (cell == "\xC3\xA9t\xC3\xA9" && !utf8)
                cell = "\xE9t\xE9";
            text += cell;
        }
    }
    // Damage: bytes flipped, a piece cut out, a byte-order mark or a NUL put somewhere.
    const int damage = int(random.bounded(4));
    for (int d = 0; d < damage && !text.isEmpty(); ++d) {
        const int at = int(random.bounded(text.size()));
        switch (random.bounded(6)) {
        case 0:
            text[at] = char(random.bounded(256));
            break;
        case 1:
            text.remove(at, int(random.bounded(40)));
            break;
        case 2:
            text.insert(at, '"');
            break;
        case 3:
            text.prepend(random.bounded(2) ? QByteArray("\xEF\xBB\xBF") : QByteArray("\xFF\xFE"));
            break;
        case 4:
            text.insert(at, '\0');
            break;
        default:
            text.truncate(at);
            break;
        }
    }
    return text;
}

int csvFuzz(const QString& root, quint32 seed, int files) {
    QRandomGenerator random(seed);
    TDatamodule1& dm = *Datamodule1;
    int records = 0;
    int refused = 0;
    int written = 0;
    int faults = 0;
    for (int f = 0; f < files; ++f) {
        const QByteArray bytes = brokenCsv(random);
        const QString path = QDir(root).filePath(QStringLiteral("fuzz%1.csv").arg(f));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return 2;
        out.close();
        const SourceFile file = readImportFile(path);
        if (!file.error.isEmpty()) {
            ++refused;
            continue;
        }
        records += int(file.source.rows.size());
        const QList<WineField> fields = guessColumns(file.source.headers).fields;
        const ImportReferences refs = loadImportReferences(dm, true);
        const ImportPlan plan = planImport(file.source, fields, refs);
        if (plan.wineCount + plan.problems.size() > file.source.rows.size()) {
            ++faults;
            say(QStringLiteral("FAULT file %1: more wines and problems than lines").arg(f));
        }
        const ImportRunResult result =
            runImport(dm, plan, refs, QStringLiteral("fuzz.csv"), file.digest);
        if (result.outcome == ImportRunResult::Outcome::Failed) {
            ++faults;
            say(QStringLiteral("FAULT file %1: the engine refused a planned wine: %2")
                    .arg(f)
                    .arg(result.error));
        } else {
            written += result.wines;
        }
    }
    const auto count = [&dm](const char* where) {
        return dm
            .scalar(QStringLiteral("SELECT COUNT(*) FROM VTRO_CAVE WHERE ") +
                    QString::fromLatin1(where))
            .toInt();
    };
    const int badPrices = count(
        "PRIX_ACHAT > 3.4028235e38 OR PRIX_ACHAT < -3.4028235e38 OR PRIX_ACHAT <> PRIX_ACHAT");
    const int badDates = count("DATE_ACHAT < DATE '0001-01-01' OR DATE_ACHAT > DATE '9999-12-31'");
    const int badQuantities = count("QUANTITE IS NULL OR QUANTITE < 1");
    dm.commitIfIdle();
    say(QStringLiteral("ok csvfuzz files=%1 refused=%2 records=%3 wines=%4")
            .arg(files)
            .arg(refused)
            .arg(records)
            .arg(written));
    if (badPrices + badDates + badQuantities > 0) {
        ++faults;
        say(QStringLiteral("FAULT %1 price(s), %2 date(s), %3 quantity(ies) out of range")
                .arg(badPrices)
                .arg(badDates)
                .arg(badQuantities));
    }
    return faults == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: crashtrial prepare|save|settings|import|check|fuzz|csvfuzz ROOT ...\n");
        return 2;
    }
    const QString mode = args.at(0);
    const QString root = args.at(1);
    enterRoot(root);
    setUiSink(&sink);
    TDatamodule1 module;
    Datamodule1 = &module;
    if (mode == QLatin1String("check"))
        return check(root, args.mid(2));
    Lire_init();
    database_path = QDir(root).filePath(QStringLiteral("db"));
    if (!check_database())
        return 1;
    if (mode == QLatin1String("prepare"))
        return 0;
    if (mode == QLatin1String("save"))
        return save();
    if (mode == QLatin1String("settings"))
        return settings();
    if (mode == QLatin1String("fuzz") && args.size() == 4)
        return fuzz(root, args.at(2).toUInt(), args.at(3).toInt());
    if (mode == QLatin1String("csvfuzz") && args.size() == 4)
        return csvFuzz(root, args.at(2).toUInt(), args.at(3).toInt());
    if (mode == QLatin1String("import") && args.size() == 3) {
        const ImportSummary summary = importfile(args.at(2));
        say(QStringLiteral("imported %1").arg(summary.accepted));
        return 0;
    }
    std::fprintf(stderr, "crashtrial: unknown mode %s\n", qPrintable(mode));
    return 2;
}
