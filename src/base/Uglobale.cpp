/*
 * Defines every process-wide global with its start value, and the helpers that fill the version
 * and program folder and find the files the program ships with. reset_globals writes back the same
 * values the definitions give, so the two lists have to be changed together. programDataFile
 * builds on program_path, which Getinfo sets. database_file_path builds on database_path; while
 * either folder is still empty, the path returned is relative.
 */
#include "base/Uglobale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

int anglais = 0;
QString langue;
QString version_num = QStringLiteral("0");
QString release_num = QStringLiteral("0");
QString version_base;
QString nouvelle_base;

QString program_path;
QString netdirpath;
QString path_cur;
QString database_path;
QString path_saveauto;

bool affiche_propos = true;
bool affiche_aide = false;
bool affiche_preview = false;
bool affiche_simple = false;
bool affiche_letter = true;
bool affiche_valeur = true;
bool scale_ecran = true;
int ecran169 = 0;
bool select_app = false;
bool select_loc = true;
bool select_check = false;
QDate date_check;
bool select_saveauto = false;
int select_saveautonb = 5;
bool zip_backup = false;
bool emplacement_uneligne = false;
int protocol_version = 1;
QString proxy_address = QStringLiteral("None");
QString proxy_port = QStringLiteral("None");
QString proxy_user = QStringLiteral("None");
QString proxy_password = QStringLiteral("None");

bool debut_prog = true;

QString r_coul;
QString r_appel;
QString r_pays;
QString r_chaine;
QString r_invite;
QString r_cave;
QDate r_dateb;
QDate r_datef;
int r_datec = 0;

int indice_tri = -1;
int repere_cave = -1;
QString coulg;
QString regig;
QString appelg;
QString anneeg;
QString paysg;
bool selection = false;

TDatamodule1* Datamodule1 = nullptr;
QWidget* MainForm = nullptr;

QString database_user = QStringLiteral("VINTRELO");
QString database_password = QStringLiteral("QUILMANDREX");

// Mirrors the initialisers above value for value; a value left out here would carry one test
// case's state into the next.
void reset_globals() {
    anglais = 0;
    langue.clear();
    version_num = QStringLiteral("0");
    release_num = QStringLiteral("0");
    version_base.clear();
    nouvelle_base.clear();
    program_path.clear();
    netdirpath.clear();
    path_cur.clear();
    database_path.clear();
    path_saveauto.clear();
    affiche_propos = true;
    affiche_aide = false;
    affiche_preview = false;
    affiche_simple = false;
    affiche_letter = true;
    affiche_valeur = true;
    scale_ecran = true;
    ecran169 = 0;
    select_app = false;
    select_loc = true;
    select_check = false;
    date_check = QDate();
    select_saveauto = false;
    select_saveautonb = 5;
    zip_backup = false;
    emplacement_uneligne = false;
    protocol_version = 1;
    proxy_address = proxy_port = proxy_user = proxy_password = QStringLiteral("None");
    debut_prog = true;
    r_coul.clear();
    r_appel.clear();
    r_pays.clear();
    r_chaine.clear();
    r_invite.clear();
    r_cave.clear();
    r_dateb = r_datef = QDate();
    r_datec = 0;
    indice_tri = -1;
    repere_cave = -1;
    coulg.clear();
    regig.clear();
    appelg.clear();
    anneeg.clear();
    paysg.clear();
    selection = false;
    database_user = QStringLiteral("VINTRELO");
    database_password = QStringLiteral("QUILMANDREX");
}

// Example: with program_path /opt/vintrelo/bin/ and no guide beside it,
// /opt/vintrelo/share/vintrelo/<name> is tried, cleanPath folding the "..". When neither file
// exists, the path beside the program is returned, so a later existence check reports the file as
// missing.
QString programDataFile(const QString& name) {
    const QDir program(program_path);
    const QString beside = program.filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed =
        QDir::cleanPath(program.filePath(QStringLiteral("../share/vintrelo/") + name));
    return QFileInfo::exists(installed) ? installed : beside;
}

void Getinfo() {
    version_num = QStringLiteral("0");
    release_num = QStringLiteral("0");
    // Given a trailing separator, unlike the other folder globals, as the header states.
    program_path = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    if (!program_path.endsWith(QDir::separator()))
        program_path += QDir::separator();

    const QString version = QStringLiteral(VINTRELO_PRODUCT_VERSION);
    // The split is at the first dot: "7.29" gives 7 and 29, and "7.29.1" gives 7 and "29.1". Text
    // with no dot all goes into version_num. Empty text leaves both at the "0" set just above, so
    // a repeated call never keeps old values.
    const qsizetype dot = version.indexOf(QLatin1Char('.'));
    if (version.isEmpty())
        return;
    if (dot < 0) {
        version_num = version;
        return;
    }
    version_num = version.left(dot);
    release_num = version.mid(dot + 1);
}

QString database_file_path() {
    return QDir(database_path).filePath(QString::fromLatin1(database_file_name));
}
