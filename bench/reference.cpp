/*
 * Times the reference and statistics windows against either a raw object-API fetch of the same
 * rows or a fixed millisecond budget. runReferenceBench first checks which sections the caller
 * wants; when none is wanted it returns before touching the database. Otherwise fillAppellations
 * tops the appellation table up, so every section works on the same 3,000 rows. Each section
 * builds the real window, shows it through show() so the first paint and pending events are timed,
 * checks one figure against a count query, and passes its time and ratio to report. A failed check
 * prints to stderr and returns false at once, so the later sections do not run.
 */
#include "reference.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeView>
#include <algorithm>
#include <cstdio>

#include "base/Uglobale.h"
#include "database/Udata.h"
#include "figures.h"
#include "platform/datagrid.h"
#include "platform/headerlist.h"
#include "rawfetch.h"
#include "reference/UChoixp.h"
#include "reference/Uadmin.h"
#include "reference/Uchoixv.h"
#include "reference/choixvquery.h"
#include "stats/Ustat.h"

namespace {

// Target row count. fillAppellations inserts only the difference, so running the bench again on
// the same file adds nothing.
constexpr int appellationRows = 3000;

// Brings the table to 3,000 rows, each with six dishes (one of them shared by every row, so a
// pairing finds them all) and twenty rated vintages.
void fillAppellations(TDatamodule1& dm) {
    // The loop below starts from the rows already present. With 1,200 rows present, i runs from
    // 1200 to 2999 and inserts 1,800 rows. With 3,000 or more rows, nothing is inserted and the
    // commit has nothing to write.
    const int present = dm.scalar(QStringLiteral("select count(*) from VTRO_APPELLATION")).toInt();
    ActionScope action(dm);
    fb::Statement insert(
        dm.transaction(),
        QStringLiteral("insert into VTRO_APPELLATION (PAYS,REGION,APPELLATION,COULEUR,"
                       "TEMPERATURE_FR,GARDE_FR,TEMPERATURE_US,GARDE_US,MILLESIME,METS_FR,"
                       "METS_US) values (?,?,?,?,?,?,?,?,?,?,?)"));
    const QStringList regions{"Bordeaux",  "Bourgogne",     QStringLiteral("Rhône"),
                              "Alsace",    "Pays de Loire", "Provence",
                              "Sud Ouest", "Champagne"};
    const QStringList colours{"Rouge", "Blanc", QStringLiteral("Rosé")};
    for (int i = present; i < appellationRows; ++i) {
        QString vintages;
        // Twenty "year,rating" lines from 2003 to 2022, each rating 10 + (y + i) % 10, so always
        // 10 to 19. For i = 0 and y = 2003 the line is "2003,13".
        for (int y = 2003; y <= 2022; ++y)
            vintages += QStringLiteral("%1,%2\r\n").arg(y).arg(10 + (y + i) % 10);
        // Every row carries "Gigot d'agneau", so choosing that dish in the pairing window matches
        // all rows. The other dishes cycle with i: for i = 1201 they are Terrine 1, Plat 1,
        // Volaille 11 and Tarte 1. "Plat 1" occurs whenever i % 200 == 1, which is what the
        // pairing section looks for.
        const QString fr = QStringLiteral("Entrées:Terrine %1\r\nPlats  :Gigot d'agneau\r\n"
                                          "Plats  :Plat %2\r\nPlats  :Volaille %3\r\n"
                                          "Fromage:Comté\r\nDessert:Tarte %4\r\n")
                               .arg(i % 50)
                               .arg(i % 200)
                               .arg(i % 70)
                               .arg(i % 30);
        const QString us = QStringLiteral("Starter:Terrine %1\r\nCourses:Leg of lamb\r\n"
                                          "Courses:Dish %2\r\nCourses:Poultry %3\r\n"
                                          "Cheeses:Comte\r\nDessert:Tart %4\r\n")
                               .arg(i % 50)
                               .arg(i % 200)
                               .arg(i % 70)
                               .arg(i % 30);
        // Names are zero-padded to four digits (i = 7 gives "Appellation 0007"). Regions cycle
        // through the eight entries and colours through the three.
        insert.bindAll({"France", regions[i % regions.size()],
                        QStringLiteral("Appellation %1").arg(i, 4, 10, QLatin1Char('0')),
                        colours[i % colours.size()], QStringLiteral("16-18 °C"),
                        QStringLiteral("5 à 10 ans"), QStringLiteral("61-64 °F"),
                        QStringLiteral("5 to 10 years"), vintages, fr, us});
        insert.execute();
    }
    action.commit();
}

// repaint() paints synchronously and processEvents() runs whatever the showing queued, so a timer
// stopped after show() includes the first full paint.
void show(QWidget& window) {
    window.show();
    window.repaint();
    QApplication::processEvents();
}

} // namespace

bool runReferenceBench(TDatamodule1& module, const QString& path,
                       const std::function<bool(const char*)>& wanted) {
    // Returning here also skips fillAppellations, so a run that wants none of these sections
    // leaves the database as it was.
    if (!wanted("stats") && !wanted("appellation") && !wanted("pairing") && !wanted("choixv"))
        return true;
    fillAppellations(module);
    const QString user = database_user;
    const QString password = database_password;

    if (wanted("stats")) {
        // stat_open: the window built and shown, grid, pie and legend drawn.
        const int bottles =
            module.scalar(QStringLiteral("select sum(QUANTITE) from VTRO_CAVE")).toInt();
        double open = 1e300;
        double slowestSwitch = 0;
        // Three runs per section. The opening time keeps the fastest run, while the axis switch
        // keeps the slowest click seen across all runs.
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            TForm_stat form;
            show(form);
            open = std::min(open, timer.nsecsElapsed() / 1e6);
            // The window's bottle total, truncated to an int, must equal the sum of QUANTITE in
            // the cellar table. Any mismatch ends the whole bench with false.
            if (int(form.totals().bottles) != bottles) {
                std::fprintf(stderr, "statistics show %g bottles, the cellar holds %d\n",
                             form.totals().bottles, bottles);
                return false;
            }
            // stat_axis_switch: the slowest of the axes chosen one after the other.
            for (int axis : {1, 2, 3, 4, 0}) {
                QElapsedTimer change;
                change.start();
                form.select_typeItems->button(axis)->click();
                form.repaint();
                QApplication::processEvents();
                slowestSwitch = std::max(slowestSwitch, change.nsecsElapsed() / 1e6);
            }
            form.close();
        }
        // Ratios are against a 100 ms budget: an opening of 42 ms reports 0.42.
        report("stat_open", open, open / 100.0, "budget_100ms");
        report("stat_axis_switch", slowestSwitch, slowestSwitch / 100.0, "budget_100ms");
    }

    if (wanted("appellation")) {
        // appellation_open: the window with every row's names and dishes, against the raw fetch
        // of the same rows.
        const QString sql =
            QStringLiteral("select CLE,PAYS,REGION,APPELLATION,COULEUR,METS_FR from "
                           "VTRO_APPELLATION order by CLE");
        // The reference time is three raw fetches of the same select through rawFetch, taken
        // through bestOf.
        const double raw = bestOf(3, [&] { rawFetch(path, user, password, sql); });
        double open = 1e300;
        double filter = 0;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            TForm_admin form;
            show(form);
            open = std::min(open, timer.nsecsElapsed() / 1e6);
            // The name list must hold exactly as many entries as there are distinct APPELLATION
            // values in the table.
            const int names = module
                                  .scalar(QStringLiteral("select count(distinct APPELLATION) from "
                                                         "VTRO_APPELLATION"))
                                  .toInt();
            if (form.filtre_appel->count() != names) {
                std::fprintf(stderr, "the appellations window lists %d names\n",
                             form.filtre_appel->count());
                return false;
            }
            // appellation_filter: the slowest filter change, list refilled and repainted.
            for (int colour = 1; colour < form.filtre_coul->count(); ++colour) {
                QElapsedTimer change;
                change.start();
                form.filtre_coul->setCurrentIndex(colour);
                form.filtre_appel->repaint();
                filter = std::max(filter, change.nsecsElapsed() / 1e6);
            }
            form.close();
        }
        // appellation_build: the same window built (every row read, lists filled) but not yet
        // painted, to tell the reading apart from the window's first paint.
        const double build = bestOf(3, [] { TForm_admin form; });
        // Example: an opening of 120 ms against a raw fetch of 40 ms reports a ratio of 3.0.
        report("appellation_open", open, open / raw, "raw_object_api_fetch");
        report("appellation_build", build, build / raw, "raw_object_api_fetch");
        report("appellation_filter", filter, filter / 30.0, "budget_30ms");
    }

    if (wanted("pairing")) {
        // pairing_click: one dish chosen in the cellar display, the lines shown; the first click
        // also reads which wines the cellar holds.
        double first = 1e300;
        double next = 1e300;
        for (int run = 0; run < 3; ++run) {
            TForm_choixp form;
            show(form);
            // The dish list is filled by these two choices; both dishes must then be present, or
            // the section fails.
            form.select_caveItems->button(1)->click();
            form.select_platsItems[1]->setChecked(true);
            const auto lamb =
                form.Liste_plats->findItems(QStringLiteral("Gigot d'agneau"), Qt::MatchExactly);
            const auto other =
                form.Liste_plats->findItems(QStringLiteral("Plat 1"), Qt::MatchExactly);
            if (lamb.isEmpty() || other.isEmpty()) {
                std::fprintf(stderr, "the pairing window lists no such dish\n");
                return false;
            }
            QElapsedTimer timer;
            timer.start();
            // The first click is timed on its own. The next two clicks, to the other dish and back
            // to the lamb, are timed together and divided by 2e6 to get milliseconds per click:
            // 30,000,000 ns gives 15 ms.
            form.Liste_plats->setCurrentItem(lamb.first());
            form.liste_vins->repaint();
            first = std::min(first, timer.nsecsElapsed() / 1e6);
            timer.restart();
            form.Liste_plats->setCurrentItem(other.first());
            form.liste_vins->repaint();
            form.Liste_plats->setCurrentItem(lamb.first());
            form.liste_vins->repaint();
            next = std::min(next, timer.nsecsElapsed() / 2e6);
            form.close();
        }
        report("pairing_click", first, first / 50.0, "budget_50ms");
        report("pairing_click_next", next, next / 50.0, "budget_50ms");
    }

    if (wanted("choixv")) {
        // choixv_cherche: the list built again in each display, against the raw fetch of the
        // same statement (its two texts written in for the raw engine only).
        for (const bool cellar : {false, true}) {
            const ChoixvQuery q =
                choixvQuery(cellar, QStringLiteral("Rouge"), QStringLiteral("France"),
                            QStringLiteral("APPELLATION"), false);
            // Each '?' is replaced, in order, by the next parameter in single quotes. For example,
            // "where a = ? and b = ?" with Rouge and France becomes "where a = 'Rouge' and b =
            // 'France'".
            QString literal = q.lines.join(u' ');
            for (const QVariant& p : q.params)
                literal.replace(literal.indexOf(u'?'), 1, u'\'' + p.toString() + u'\'');
            const double raw = bestOf(3, [&] { rawFetch(path, user, password, literal); });
            // The window is given the same colour, country and display as the query, so cherche()
            // runs the statement the raw fetch read.
            TForm_choixv form;
            show(form);
            form.Liste_coul->setCurrentText(QStringLiteral("Rouge"));
            form.liste_pays->setCurrentText(QStringLiteral("France"));
            form.select_caveItems->button(cellar ? 1 : 0)->click();
            const double search = bestOf(3, [&] {
                form.cherche();
                form.liste_vins->repaint();
            });
            form.close();
            report(cellar ? "choixv_cherche_cellar" : "choixv_cherche_all", search, search / raw,
                   "raw_object_api_fetch");
        }
    }
    // Reached only when every wanted section passed its check.
    return true;
}
