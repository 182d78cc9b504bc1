#pragma once
// Process-wide state of Vintrelo: the language, the folders, the version, the option flags read
// from the settings, the filter criteria of the list windows and the hand-over variables by
// which one window tells the next which record to work on. Everything runs on the GUI thread.

#include <QDate>
#include <QString>

class TDatamodule1;
class QWidget;

// Language and version
extern int anglais;           // 0 = French, 1 = English
extern QString langue;        // raw "Language" setting
extern QString version_num;   // "7"
extern QString release_num;   // "29"
extern QString version_base;  // reference data version, "None" / "Aucune"
extern QString nouvelle_base; // reference data version the update server offers

// Folders (no trailing separator, except program_path which has one)
extern QString program_path;
extern QString netdirpath;
extern QString path_cur;
extern QString database_path;
extern QString path_saveauto;

// Option flags
extern bool affiche_propos;
extern bool affiche_aide;
extern bool affiche_preview;
extern bool affiche_simple;
extern bool affiche_letter;
extern bool affiche_valeur;
extern bool scale_ecran;
extern int ecran169;
extern bool select_app;
extern bool select_loc;
extern bool select_check;
extern QDate date_check;
extern bool select_saveauto;
extern int select_saveautonb;
extern bool zip_backup;
extern bool emplacement_uneligne;
extern int protocol_version;
extern QString proxy_address;
extern QString proxy_port;
extern QString proxy_user;
extern QString proxy_password;

// Run state
extern bool debut_prog;

// Record-filter criteria
extern QString r_coul;
extern QString r_appel;
extern QString r_pays;
extern QString r_chaine;
extern QString r_invite;
extern QString r_cave;
extern QDate r_dateb;
extern QDate r_datef;
extern int r_datec;

// Hand-over variables
extern int indice_tri;
extern int repere_cave;
extern QString coulg;
extern QString regig;
extern QString appelg;
extern QString anneeg;
extern QString paysg;
extern bool selection;

// The one data module and the main window
extern TDatamodule1* Datamodule1;
extern QWidget* MainForm;

// Database connection credentials: settings whose defaults are the historical values.
// They are never logged or shown.
extern QString database_user;
extern QString database_password;

// Puts every variable above back to its initial value (used by the tests between cases).
void reset_globals();

// Fills version_num, release_num and program_path from the build.
void Getinfo();

// Reads and completes the "Software" and "Options" settings and loads the globals.
void Lire_init();

// A file the program ships with (the user guides): beside the program in the build folder, or
// in share/vintrelo next to the bin folder where the package installs it. The first that exists;
// the path beside the program when neither does.
QString programDataFile(const QString& name);

// Name of the database file inside database_path.
inline constexpr const char* database_file_name = "vintrelo.fdb";
QString database_file_path();
