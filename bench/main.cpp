// Vintrelo's benchmark: builds a synthetic cellar and times what a user waits for, each figure
// printed as "bench NAME ms=MILLISECONDS ratio=RATIO ref=REFERENCE".
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/Uglobale.h"
#include "app/vocabulary.h"
#include "cellargen.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/registry.h"
#include "rawfetch.h"

namespace {

// Best of `runs` timings of `work`, in milliseconds.
double bestOf(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void report(const char* name, double ms, double ratio, const char* reference) {
    std::printf("bench %s ms=%.2f ratio=%.3f ref=%s\n", name, ms, ratio, reference);
    std::fflush(stdout);
}

const QString livreSql = QStringLiteral("select * from VTRO_CAVE order by couleur asc,region asc,millesime asc");
// The same columns as query_livre keeps (every column but the picture).
const QString rawLivreSql = QStringLiteral(
    "select CLE,PAYS,REGION,APPELLATION,COULEUR,MILLESIME,QUANTITE,PROPRIETAIRE,DOMAINE,DATE_ACHAT,PRIX_ACHAT,"
    "LIEU,VOLUME,NOTE,ANNEE_CONSO,REMARQUES,PLACE,INDICE_ACHETE from VTRO_CAVE order by couleur asc,region "
    "asc,millesime asc");

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("wines"), QStringLiteral("Wines in the synthetic cellar."), QStringLiteral("N"),
                      QStringLiteral("20000")});
    parser.process(app);
    const int wines = std::max(1, parser.value(QStringLiteral("wines")).toInt());

    QTemporaryDir dir;
    registry::setSettingsFile(dir.filePath(QStringLiteral("Vintrelo.ini")));
    netdirpath = dir.path();
    TDatamodule1 module;
    Datamodule1 = &module;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("vintrelo.fdb"));
    QElapsedTimer timer;
    timer.start();
    generateCellar(path, {wines, 200});
    std::printf("bench generate_%d ms=%.0f ratio=1.000 ref=none\n", wines, timer.nsecsElapsed() / 1e6);
    ferme_database();
    ouvre_database();

    // query_livre_open: the cellar book's query with every row, its places and remarks.
    int rawRows = 0;
    const double raw = bestOf(3, [&] {
        rawRows = rawFetch(path, database_user, database_password, rawLivreSql).rows;
    });
    FbQuery& livre = module.query_livre;
    livre.setSql(livreSql);
    const double open = bestOf(3, [&] {
        livre.close();
        livre.open();
    });
    if (livre.recordCount() != rawRows || rawRows != wines) {
        std::fprintf(stderr, "row counts differ: %d %d %d\n", livre.recordCount(), rawRows, wines);
        return 1;
    }
    report("query_livre_open", open, open / raw, "raw_object_api_fetch");

    // livre_filter_pass: one pass of the cellar book filter with a search text that matches nothing.
    r_coul = r_appel = r_cave = lib_toutes[anglais];
    r_datec = 0;
    r_chaine = QStringLiteral("introuvable");
    livre.setFiltered(true);
    const double firstPass = bestOf(1, [&] { livre.refilter(); });
    const double pass = bestOf(5, [&] { livre.refilter(); });
    if (livre.recordCount() != 0) {
        std::fprintf(stderr, "the search text matched %d wines\n", livre.recordCount());
        return 1;
    }
    report("livre_filter_first_pass", firstPass, firstPass / 16.0, "frame_16ms");
    report("livre_filter_pass", pass, pass / 16.0, "frame_16ms");

    ferme_database();
    Datamodule1 = nullptr;
    return 0;
}
