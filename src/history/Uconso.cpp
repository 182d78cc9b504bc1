/*
 * Describes the consumption list to HistoryList and defines the sort lines it shares with the
 * guests list. The description names the consumption query and table, the period field DATE_CONSO,
 * the default and saved-layout columns, the control texts and the delete question. It also names
 * the record view opened on a row and the report and export behind the print button and the Export
 * item. Unlike the purchases texts, these also name Ajouter1 and LMDShapeButton5, the entries for
 * a wine drunk away.
 */
#include "Uconso.h"

#include "Uzoomconso.h"
#include "database/Udata.h"
#include "historyexport.h"
#include "historyreport.h"
#include "platform/uisink.h"

namespace {

// Object names with French and English captions and tooltips, nulls where a control takes none;
// each name must match a control HistoryList creates, since missing controls are forbidden when
// these are applied.
const ControlText consoTexts[] = {
    {"TForm_conso", "Vins consommés", "List of wines consumed", nullptr, nullptr},
    {"liste_vins", nullptr, nullptr, "Vins consommés", "Wines consumed"},
    {"Label1", "Couleur :", "Colour :", nullptr, nullptr},
    {"Label2", "Appellation :", "Appellation :", nullptr, nullptr},
    {"Label3", "Période du :", "From :", nullptr, nullptr},
    {"Label4", "Au :", "To :", nullptr, nullptr},
    {"Liste_coul", nullptr, nullptr, "Couleur recherchée", "Filter on colour"},
    {"liste_appellation", nullptr, nullptr, "Appellation recherchée", "Filter on appellation"},
    {"BitBtn2", "Pas de Filtre", "No filter", "Supprime tous les critères de recherche",
     "Clear all filters"},
    {"Modifier1", "&Modifier", "&Modify", "Modifier le vin", "Modify a wine consumed"},
    {"Supprimer1", "&Supprimer", "&Remove", "Supprimer le vin", "Remove a wine consumed"},
    {"Ajouter1", "&Extérieur", "&Restaurant", "Saisie d'un vin consommé à l'extérieur",
     "Add a wine consumed to the restaurant"},
    {"Copier1", "&Dupliquer", "&Duplicate", "Dupliquer le vin", "Duplicate a wine consumed"},
    {"Exporter1", "&Exporter", "&Export", "Exporter vins consomés", "Export wines consumed"},
    {"LMDShapeButton1", "&OK", "&OK", "Retour au menu", "Return to main menu"},
    {"LMDShapeButton2", nullptr, nullptr, "Imprime les vins consommés", "Print wines consumed"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
    {"LMDShapeButton4", nullptr, nullptr, "Zoom sur un vin consommé", "Detail on wine consumed"},
    {"LMDShapeButton5", nullptr, nullptr, "Saisie d'un vin consommé à l'extérieur",
     "Wine consumed to the restaurant"},
    {"rechercheLabel", "Recherche :", "Text :", nullptr, nullptr},
    {"recherche", nullptr, nullptr, "Texte à rechercher", "Filter on text"},
    {"date_deb", nullptr, nullptr, "Date de début", "Starting period"},
    {"date_fin", nullptr, nullptr, "Date de fin", "Ending period"},
};

} // namespace

// The sort orders of the consumption lists (this one and the guests).
extern const std::vector<HistoryOrder> consumptionOrders;
// A namespace-scope const has internal linkage unless declared extern, so the extern declaration
// above is what lets the guests list link to this same vector. NOTE sorts by note, then by date of
// consumption; APPELLATION sorts by region first, like REGION.
const std::vector<HistoryOrder> consumptionOrders{
    {"COULEUR", "order by couleur asc,appellation asc,millesime asc",
     "order by couleur desc,appellation asc,millesime asc"},
    {"MILLESIME", "order by millesime asc,couleur asc,appellation asc",
     "order by millesime desc,couleur asc,appellation asc"},
    {"DATE_CONSO", "order by date_conso asc,couleur asc,appellation asc",
     "order by date_conso desc,couleur asc,appellation asc"},
    {"REGION", "order by region asc,appellation asc,millesime asc",
     "order by region desc,appellation asc,millesime asc"},
    {"APPELLATION", "order by region asc,appellation asc,millesime asc",
     "order by region desc,appellation asc,millesime asc"},
    {"DOMAINE", "order by domaine asc,appellation asc,millesime asc",
     "order by domaine desc,appellation asc,millesime asc"},
    {"NOTE", "order by note asc,date_conso asc,couleur asc",
     "order by note desc,date_conso asc,couleur asc"},
    {"QUANTITE", "order by quantite asc,couleur asc,appellation asc",
     "order by quantite desc,couleur asc,appellation asc"},
};

// Built once on the first call, after which every consumption window refers to the same
// description.
const HistoryListDescription& TForm_conso::description() {
    // PluralUnlessOneMarked asks the singular question only when exactly one row is marked: none
    // marked, or two and more, asks the plural one. As in the purchases list, a restored MILLESIME
    // column is titled Année rather than Millésime.
    static const HistoryListDescription d{
        "TForm_conso",
        QSize(780, 540),
        &TDatamodule1::query_conso,
        &TDatamodule1::base_consome,
        "VTRO_CONSUME",
        "DATE_CONSO",
        "List_Consumed",
        nullptr,
        {{"COULEUR", 60, "Couleur", "Colour"},
         {"REGION", 70, "Région", "Region"},
         {"APPELLATION", 125, "Appellation", "Appellation"},
         {"QUANTITE", 30, "Qté", "Qty"},
         {"MILLESIME", 40, "Millésime", "Vintage"},
         {"DATE_CONSO", 60, "Bû le", "Consumed"},
         {"DOMAINE", 100, "Domaine", "Domaine"},
         {"NOTE", 60, "Appréciation", "Opinion"}},
        {{"COULEUR", 0, "Couleur", "Colour"},
         {"MILLESIME", 0, "Année", "Year"},
         {"DATE_CONSO", 0, "Bû le", "Consumed"},
         {"REGION", 0, "Région", "Region"},
         {"APPELLATION", 0, "Appellation", "Appellation"},
         {"DOMAINE", 0, "Domaine", "Domain"},
         {"NOTE", 0, "Appréciation", "Opinion"},
         {"QUANTITE", 0, "Qté", "Qty"}},
        consumptionOrders,
        consoTexts,
        HistoryListDescription::DeleteQuestion::PluralUnlessOneMarked,
        "Voulez vous supprimer ce vin ?",
        "Do you want to delete this wine ?",
        true,
        true,
        true,
        [](QWidget* parent) {
            // By the time this runs, the list has stored the current key in indice_tri for the
            // view to read.
            TForm_Zoomconso view(parent);
            execModal(view);
        },
        &consumptionReport,
        &consumptionExport(),
    };
    return d;
}

TForm_conso::TForm_conso(QWidget* parent) : HistoryList(description(), parent) {}
