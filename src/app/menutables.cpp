/*
 * Holds the static tables the main window's actions and ribbon are built from, and helpers that
 * split hint texts. menuActions lists each command with name, shortcut, icon and French and
 * English captions and hints; ribbonLayout places commands by name on pages and groups. Both are
 * function-local statics built once on first call and returned by reference, so pointers from
 * findMenuAction stay valid. A hint may hold a short and a long part split at "|", which shortHint
 * and longHint take apart.
 */
#include "menutables.h"

#include "base/vocabulary.h"

// Each row reads name, shortcut, icon, French caption, French hint, English caption, English hint,
// then optionally an English icon and a flag; only outilslangues has an English icon. The last
// three rows appear neither in the ribbon nor in connectHandlers, so they get captions but stay
// disabled.
const std::vector<MenuAction>& menuActions() {
    // Texts word for word from the design; "|" separates the short and the long hint.
    static const std::vector<MenuAction> actions = {
        {"helpabout", "Ctrl+A", "about", "A propos...",
         "A propos|Afficher des informations sur le programme, le numéro de version et le "
         "copyright",
         "About...", "About Vintrelo..."},
        {"livredecaveouvrir", "Ctrl+O", "book", "Ouvrir",
         "Ouvre le livre de cave|Accès aux vins de la cave", "Open", "Open cellar book"},
        {"livredecavestat", "Ctrl+S", "statistics", "Statistiques",
         "Statistiques sur les vins en cave", "Statistics", "Statistics on wines in cellar book"},
        {"livredecavenouveau", "Ctrl+N", "new-bottle", "Nouveau vin",
         "Entrée d'un nouveau vin en cave", "New wine", "add new wine to cellar", nullptr, true},
        {"livredecaveemplacements", "Ctrl+R", "rack", "Emplacements", "Rangement des bouteilles",
         "Racks", "Bottle's racks"},
        {"conseilchoixvin", "", "glass", "Choisir un vin",
         "Choisir un vin|Conseil dans la dégustation d'un vin", "Choosing a wine",
         "Help in choosing a wine"},
        {"conseilchoixp", "", "dish", "Choisir un plat",
         "Choix d'un plat|Conseil dans l'alliance mets/vins", "Pairing Dishes/Wines",
         "Dishes and wines pairing"},
        {"Recherchevinachete", "", "purchase", "Vins achetés",
         "Recherche vins achetés|Historique des vins achetés", "Wines purchased",
         "List of wines purchased"},
        {"Recherchevinconso", "", "consumed", "Vins consommés",
         "Recherche vins consommés|Historique des vins consommés", "Wines consumed",
         "List of wines consumed"},
        {"conseilinvites", "Ctrl+I", "guests", "Invités", "Vins consommés par invité", "Guests",
         "Wines consumed with guests"},
        {"administrationappellation", "", "appellation", "Appellations",
         "Administration appellation|gestion des appellations", "Appellations",
         "Appellation management|management of wine's appellations", nullptr, true},
        {"administrationdomaine", "", "domain", "Domaines", "Gestion des domaines", "Domains",
         "Domains management", nullptr, true},
        {"administrationmaturite", "", "maturity", "Maturité", "Gestion de la maturité des vins",
         "Maturity", "Wine's maturity management", nullptr, true},
        {"administrationautres", "", "other-lists", "Autres bases",
         "Gestion des autres bases de données", "Other databases", "Management of other databases",
         nullptr, true},
        {"administrationcasier", "Ctrl+C", "rack-management", "Casiers", "Gestion des casiers",
         "Racks", "Racks management", nullptr, true},
        {"outilsoptions", "", "options", "Options", "Options de Vintrelo", "Options",
         "Vintrelo options"},
        {"outilssauvegarde", "Ctrl+B", "backup", "Sauvegarde", "Sauvegarde des base de données",
         "Backup", "Database backup"},
        {"outilsrestauration", "", "restore", "Restauration", "Restauration des bases de données",
         "Restore", "Database restoration"},
        {"outilsmiseajour", "", "update", "Mise à jour",
         "Mise à jour nouvelle version et bases de données", "Upgrade",
         "Upgrade new version or databases"},
        {"outilsoptimisation", "", "optimisation", "Optimisation",
         "Optimisation des bases de données", "Optimization",
         "Optimization and reparing databases"},
        {"outilscalculatrice", "", "calculator", "Calculatrice", "Calculatrice", "Calculator",
         "Calculator"},
        {"outilslangues", "", "language-en", "Anglais/English", "Version Anglaise/English Version",
         "French/Français", "French Version/Version Française", "language-fr"},
        {"livredecavequitter", "Ctrl+X", "exit", "Quitter", "Quitter le programme", "Exit",
         "Exit Vintrelo"},
        {"helpindex", "F1", "help", "Index de l'aide", "Accès à l'aide de Vintrelo", "Help index",
         "Help index of Vintrelo"},
        {"livredecaveexport", "Ctrl+E", "export", "Export",
         "Exporte le contenu de la cave vers un fichier", "Export", "Export cellar book to file"},
        {"livedecaveimport", "Ctrl+I", "import", "Import",
         "Importe le contenu d'un fichier dans la cave", "Import", "Import cellar book from file"},
        {"helprecherche", "Ctrl+F1", "search", "Recherche dans l'aide",
         "Recherche un mot clé dans l'aide", "Help search", "Search a keyword in helpfile"},
    };
    return actions;
}

// Button entries must match names in menuActions, since createRibbon looks each one up. Page and
// group names are also the names setCaptions searches for. The two quit groups have empty
// captions, so their button stands without a group title.
const std::vector<RibbonPageLayout>& ribbonLayout() {
    static const std::vector<RibbonPageLayout> pages = {
        {"RibbonPageLivre",
         "Livre de cave",
         "Cellar book",
         {
             {"RibbonGroupGestionLivre",
              "Gestion",
              "Management",
              {"livredecaveouvrir", "livredecavenouveau", "livredecavestat"}},
             {"RibbonGroupConseils", "Conseils", "Wines", {"conseilchoixvin", "conseilchoixp"}},
             {"RibbonGroupHistorique",
              "Historique",
              "History",
              {"Recherchevinachete", "Recherchevinconso", "conseilinvites"}},
             {"RibbonGroupRangements", "Rangements", "Racks", {"livredecaveemplacements"}},
             {"RibbonGroupQuitte", "", "", {"livredecavequitter"}},
         }},
        {"RibbonPageOutils",
         "Outils",
         "Tools",
         {
             {"RibbonGroupBasededonnees",
              "Bases de données",
              "Database",
              {"administrationappellation", "administrationdomaine", "administrationmaturite",
               "administrationautres", "administrationcasier"}},
             {"RibbonGroupOutils",
              "Outils",
              "Tools",
              {"outilsoptions", "outilssauvegarde", "outilsrestauration", "outilsmiseajour"}},
             {"RibbonGroupDivers", "Divers", "Other", {"outilsoptimisation", "outilscalculatrice"}},
             {"RibbonGroupLangue", "Langue", "Language", {"outilslangues"}},
             {"RibbonGroupQuitter2", "", "", {"livredecavequitter"}},
         }},
    };
    return pages;
}

// Linear search returning the first row with that name; null when no row matches. The names are
// plain ASCII, so comparing through QLatin1String is exact.
const MenuAction* findMenuAction(const QString& name) {
    for (const MenuAction& a : menuActions()) {
        if (name == QLatin1String(a.name))
            return &a;
    }
    return nullptr;
}

// Splits at the first bar only: "A|B" gives "B", "a|b|c" gives "b|c", and a hint without a bar is
// returned whole.
QString longHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

// The part before the first bar: "a|b|c" gives "a"; a hint without a bar is returned whole.
QString shortHint(const QString& hint) {
    return hint.section(QLatin1Char('|'), 0, 0);
}

// The closing line of every screen tip, built in menuribbon.cpp.
QString screenTipFooter() {
    return byLanguage(QStringLiteral("Appuyez sur F1 pour obtenir de l'aide."),
                      QStringLiteral("Press F1 for help."));
}
