/*
 * Describes the guests list to HistoryList, which uses the same consumption query, table and sort
 * lines as the consumption list. It has no period field, so HistoryList builds a single guests
 * combo instead of the colour, appellation, period and search criteria. With an empty report and
 * no export description, neither the print button nor the Export item is built.
 */
#include "Uinvite.h"

#include "Uzoomconso.h"
#include "database/Udata.h"
#include "platform/uisink.h"

// Defined with the consumption list; both lists sort with the same lines.
extern const std::vector<HistoryOrder> consumptionOrders;

namespace {

const ControlText inviteTexts[] = {
    {"TForm_invite", "Invités", "Guests", nullptr, nullptr},
    {"liste_vins", nullptr, nullptr, "Vins consommés", "Wines consumed"},
    {"Label1", "Invités :", "Guests :", nullptr, nullptr},
    {"liste_invites", nullptr, nullptr, "Liste des invités", "List of guests"},
    {"Modifier1", "&Modifier", "&Modify", "Modifier le vin", "Modify a wine consumed"},
    {"Supprimer1", "&Supprimer", "&Remove", "Supprimer le vin", "Remove a wine consumed"},
    {"LMDShapeButton1", "&OK", "&OK", "Retour au menu", "Return to main menu"},
    {"LMDShapeButton3", "&Aide", "&Help", "Aide", "Help"},
    {"LMDShapeButton4", nullptr, nullptr, "Zoom sur un vin consommé", "Detail on wine consumed"},
};

} // namespace

const HistoryListDescription& TForm_invite::description() {
    // FormCreate deletes the layout key of the obsolete section Guests when it finds one, while
    // this layout is kept under List_Guests. Every delete asks the singular question.
    static const HistoryListDescription d{
        "TForm_invite",
        QSize(780, 500),
        &TDatamodule1::query_conso,
        &TDatamodule1::base_consome,
        "VTRO_CONSUME",
        nullptr,
        "List_Guests",
        "Guests",
        {{"COULEUR", 60, "Couleur", "Colour"},
         {"REGION", 125, "Région", "Region"},
         {"APPELLATION", 155, "Appellation", "Appellation"},
         {"QUANTITE", 43, "Qté", "Qty"},
         {"MILLESIME", 60, "Millésime", "Vintage"},
         {"DATE_CONSO", 70, "Bû le", "Consumed"},
         {"DOMAINE", 120, "Domaine", "Domaine"},
         {"NOTE", 60, "Appréciation", "Opinion"}},
        {{"COULEUR", 0, "Couleur", "Colour"},
         {"MILLESIME", 0, "Année", "Year"},
         {"DATE_CONSO", 0, "Bû le", "Consumed"},
         {"REGION", 0, "Région", "Region"},
         {"APPELLATION", 0, "Appellation", "Appellation"},
         {"DOMAINE", 0, "Domaine", "Domain"},
         {"NOTE", 0, "Appréciation", "Opinion"},
         {"QUANTITE", 0, "Qte", "Qty"}},
        consumptionOrders,
        inviteTexts,
        HistoryListDescription::DeleteQuestion::AlwaysSingular,
        "Voulez vous supprimer ce vin ?",
        "Do you want to remove this wine ?",
        false,
        false,
        false,
        [](QWidget* parent) {
            // As in the consumption list, the view reads its key from indice_tri.
            TForm_Zoomconso view(parent);
            execModal(view);
        },
        {},
        nullptr,
    };
    return d;
}

TForm_invite::TForm_invite(QWidget* parent) : HistoryList(description(), parent) {}
