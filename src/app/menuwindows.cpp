#include "menuwindows.h"

#include <QApplication>
#include <QPointer>

#include "Uoption.h"
#include "Upropos.h"
#include "base/windowopeners.h"
#include "cellar/Ulivre.h"
#include "history/Uachat.h"
#include "history/Uconso.h"
#include "history/Uinvite.h"
#include "history/Uzoomachat.h"
#include "history/Uzoomconso.h"
#include "maintenance/Ucompact.h"
#include "maintenance/Umiseajour.h"
#include "maintenance/Urestore.h"
#include "maintenance/Usave.h"
#include "maintenance/Usaveauto.h"
#include "platform/uisink.h"
#include "racks/Ulocation.h"
#include "racks/uemplacement.h"
#include "records/Unouveau.h"
#include "records/Uresto.h"
#include "reference/UChoixp.h"
#include "reference/Uadmin.h"
#include "reference/Uchoixv.h"
#include "reference/Udomaine.h"
#include "reference/Umature.h"
#include "reference/Uother.h"
#include "stats/Ustat.h"
#include "umenu.h"

namespace {

// Each command creates a new instance of its window, shows it modally and frees it.
template <typename Window> void plug(TMainForm& form, const char* action) {
    form.setWindowOpener(QString::fromLatin1(action), [&form] {
        Window window(&form);
        execModal(window);
    });
}

// The same window for a lower floor that asks for it by name; the command's checks and
// post_database around it stay with the command.
template <typename Window> void registerOpener(TMainForm& form, const char* name) {
    registerWindowOpener(QString::fromLatin1(name), [frame = QPointer<TMainForm>(&form)] {
        Window window(frame.data());
        execModal(window);
    });
}

} // namespace

void plugWindows(TMainForm& form) {
    plug<TForm_livre>(form, "livredecaveouvrir");
    plug<TForm_new>(form, "livredecavenouveau");
    plug<TForm_achat>(form, "Recherchevinachete");
    plug<TForm_conso>(form, "Recherchevinconso");
    plug<TForm_invite>(form, "conseilinvites");
    plug<TForm_zoomcasier>(form, "livredecaveemplacements");
    plug<TForm_location>(form, "administrationcasier");
    plug<TForm_option>(form, "outilsoptions");
    plug<TForm_Propos>(form, "helpabout");
    plug<TForm_compact>(form, "outilsoptimisation");
    plug<TForm_miseajour>(form, "outilsmiseajour");
    plug<TForm_stat>(form, "livredecavestat");
    plug<TForm_choixv>(form, "conseilchoixvin");
    plug<TForm_choixp>(form, "conseilchoixp");
    plug<TForm_admin>(form, "administrationappellation");
    plug<TForm_domaine>(form, "administrationdomaine");
    plug<TForm_Maturite>(form, "administrationmaturite");
    plug<TForm_other>(form, "administrationautres");

    // The cellar book opens the statistics from its own button, over itself.
    registerWindowOpener(QString::fromLatin1(opener::statistics), [&form] {
        QWidget* over = QApplication::activeModalWidget();
        TForm_stat window(over ? over : &form);
        execModal(window);
    });
    plug<TForm_save>(form, "outilssauvegarde");
    plug<TForm_restore>(form, "outilsrestauration");
    form.setAutomaticBackup([&form] { runAutomaticBackup(&form); });

    // The windows the lower floors open (a wine's purchase, a purchase's consumption, ...),
    // over the window that asks for them.
    registerOpener<TForm_achat>(form, opener::purchaseList);
    registerOpener<TForm_Zoomachat>(form, opener::purchaseView);
    registerOpener<TForm_conso>(form, opener::consumptionList);
    registerOpener<TForm_Zoomconso>(form, opener::consumptionView);
    registerOpener<TForm_resto>(form, opener::drunkAway);

    registerOpener<TForm_zoomcasier>(form, opener::rackView);
    registerOpener<TForm_location>(form, opener::rackManagement);
    // The empty cellar book offers to restore a backup.
    registerOpener<TForm_restore>(form, opener::restore);
}
