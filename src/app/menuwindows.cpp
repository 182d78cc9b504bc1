#include "menuwindows.h"

#include <QApplication>

#include "Uoption.h"
#include "Upropos.h"
#include "base/windowopeners.h"
#include "cellar/Ulivre.h"
#include "maintenance/Urestore.h"
#include "maintenance/Usave.h"
#include "maintenance/Usaveauto.h"
#include "platform/uisink.h"
#include "records/Unouveau.h"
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

} // namespace

void plugWindows(TMainForm& form) {
    plug<TForm_livre>(form, "livredecaveouvrir");
    plug<TForm_new>(form, "livredecavenouveau");
    plug<TForm_option>(form, "outilsoptions");
    plug<TForm_Propos>(form, "helpabout");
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
}
