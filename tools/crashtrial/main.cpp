// crashtrial MODE ROOT [FILE LINES]
// Runs one piece of the program's own work on the cellar of the folder ROOT, so that a script
// can kill it at any moment, then checks what the kill left behind.
//   prepare ROOT              a fresh cellar in ROOT/db, settings in ROOT/Vintrelo.ini
//   save ROOT                 enters new wines through the new wine window, one OK after another
//   settings ROOT             presses OK in the options window, over and over
//   import ROOT FILE          imports FILE through the cellar import (a question is answered no)
//   check ROOT [FILE LINES]   starts as the program does, times it, and checks the cellar: every
//                             wine with its purchase, no import half there, the settings whole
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
#include <QSettings>
#include <cstdio>

#include "app/Uoption.h"
#include "base/Uglobale.h"
#include "cellar/cellarimport.h"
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

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: crashtrial prepare|save|settings|import|check ROOT ...\n");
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
    if (mode == QLatin1String("import") && args.size() == 3) {
        const ImportSummary summary = importfile(args.at(2));
        say(QStringLiteral("imported %1").arg(summary.accepted));
        return 0;
    }
    std::fprintf(stderr, "crashtrial: unknown mode %s\n", qPrintable(mode));
    return 2;
}
