/*
 * Describes the purchases list to the shared HistoryList window. The description gives its query
 * and table, the period field DATE_ACHAT, the grid columns with their widths, the titles for saved
 * layouts, the sort lines, the control texts and the delete question, and it also names the record
 * view, report and export behind the buttons. HistoryList reads this one description to build its
 * controls, open the query and answer every action, so a column, text or order added here needs no
 * code of its own.
 */
#include "Uachat.h"

#include "Uzoomachat.h"
#include "database/Udata.h"
#include "historyexport.h"
#include "historyreport.h"
#include "platform/uisink.h"

namespace {

// Each entry gives an object name, a French and an English caption, then a French and an English
// tooltip, with nulls where the control takes none; every name must be a control HistoryList
// builds for this list, as the texts are applied with MissingControls::Forbidden.
const ControlText achatTexts[] = {
    {"TForm_achat", "Vins achetés", "List of wines purchased", nullptr, nullptr},
    {"liste_vins", nullptr, nullptr, "Vins achetés", "Wines purchased"},
    {"Label1", "Couleur :", "Colour :", nullptr, nullptr},
    {"Label2", "Appellation :", "Appellation :", nullptr, nullptr},
    {"Label3", "Période du :", "From :", nullptr, nullptr},
    {"Label4", "Au :", "To :", nullptr, nullptr},
    {"Liste_coul", nullptr, nullptr, "Couleur recherchée", "Filter on colour"},
    {"liste_appellation", nullptr, nullptr, "Appellation recherchée", "Filter on appellation"},
    {"BitBtn2", "Pas de Filtre", "No filter", "Supprime tous les critères de recherche",
     "Clear all filters"},
    {"Modifier1", "&Modifier", "&Modify", "Modifier le vin", "Modify a wine purchased"},
    {"Supprimer1", "&Supprimer", "&Remove", "Supprimer le vin", "Remove a wine purchased"},
    {"Copier1", "&Dupliquer", "&Duplicate", "Dupliquer le vin", "Duplicate a wine purchased"},
    {"Exporter1", "&Exporter", "&Export", "Exporter les vins achetés", "Export wines purchased"},
    {"LMDShapeButton1", "&OK", "&OK", "Retour au menu", "Return to main menu"},
    {"LMDShapeButton2", nullptr, nullptr, "Imprime les vins achetés",
     "Print list of wines purchased"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
    {"LMDShapeButton4", nullptr, nullptr, "Zoom sur un vin acheté", "Detail on wine purchased"},
    {"rechercheLabel", "Recherche :", "Text :", nullptr, nullptr},
    {"recherche", nullptr, nullptr, "Texte à rechercher", "Filter on text"},
    {"date_deb", nullptr, nullptr, "Date de début", "Starting period"},
    {"date_fin", nullptr, nullptr, "Date de fin", "Ending period"},
};

} // namespace

// A function-local static is built on the first call and lives to the end of the program, so every
// purchases window gets the same object and the reference stays valid.
const HistoryListDescription& TForm_achat::description() {
    // The numbers in the first column list are the default grid widths; the second list, all zero
    // widths, only gives titles for fields named by a saved layout, so a restored MILLESIME column
    // reads Année while the default one reads Millésime. A clicked column finds its sort line by
    // field name without regard to case.
    static const HistoryListDescription d{
        "TForm_achat",
        QSize(780, 540),
        &TDatamodule1::query_achat,
        &TDatamodule1::base_achete,
        "VTRO_PURCHASE",
        "DATE_ACHAT",
        "List_Purchased",
        nullptr,
        {{"COULEUR", 60, "Couleur", "Colour"},
         {"REGION", 90, "Région", "Region"},
         {"APPELLATION", 155, "Appellation", "Appellation"},
         {"MILLESIME", 40, "Millésime", "Vintage"},
         {"QUANTITE", 43, "Qté", "Qty"},
         {"DATE_ACHAT", 70, "Acheté le", "Purchased"},
         {"DOMAINE", 120, "Domaine", "Domaine"},
         {"LIEU", 60, "Lieu", "Place"}},
        {{"COULEUR", 0, "Couleur", "Colour"},
         {"MILLESIME", 0, "Année", "Year"},
         {"QUANTITE", 0, "Qté", "Qty"},
         {"DATE_ACHAT", 0, "Acheté le", "Purchased"},
         {"REGION", 0, "Région", "Region"},
         {"APPELLATION", 0, "Appellation", "Appellation"},
         {"DOMAINE", 0, "Domaine", "Domain"},
         {"LIEU", 0, "Lieu", "Place"}},
        {{"COULEUR", "order by couleur asc,appellation asc,millesime asc",
          "order by couleur desc,appellation asc,millesime asc"},
         {"MILLESIME", "order by millesime asc,couleur asc,appellation asc",
          "order by millesime desc,couleur asc,appellation asc"},
         {"DATE_ACHAT", "order by date_achat asc,millesime asc,couleur asc",
          "order by date_achat desc,millesime asc,couleur asc"},
         {"DOMAINE", "order by domaine asc,appellation asc,millesime asc",
          "order by domaine desc,appellation asc,millesime asc"},
         {"LIEU", "order by lieu asc,date_achat asc,millesime asc",
          "order by lieu desc,date_achat asc,millesime asc"},
         {"REGION", "order by region asc,appellation asc,millesime asc",
          "order by region desc,appellation asc,millesime asc"},
         // The appellation sorts by region first, exactly like the region.
         {"APPELLATION", "order by region asc,appellation asc,millesime asc",
          "order by region desc,appellation asc,millesime asc"},
         {"QUANTITE", "order by quantite asc,couleur asc,appellation asc",
          "order by quantite desc,couleur asc,appellation asc"}},
        achatTexts,
        // A click marks the row it lands on: one wine deleted is asked about as one wine.
        HistoryListDescription::DeleteQuestion::PluralWhenSeveralMarked,
        "Voulez vous supprimer ce vin ?",
        "Do you want to delete this wine ?",
        true,
        true,
        false,
        [](QWidget* parent) {
            // The record view reads indice_tri, which the list sets to the current key just before
            // calling this, and the list reloads once the view returns.
            TForm_Zoomachat view(parent);
            execModal(view);
        },
        &purchaseReport,
        &purchaseExport(),
    };
    return d;
}

// description() only touches its own static, so it can run before the base class is built.
TForm_achat::TForm_achat(QWidget* parent) : HistoryList(description(), parent) {}
