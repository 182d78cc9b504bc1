#include "menuwindows.h"

#include "Uoption.h"
#include "Upropos.h"
#include "cellar/Ulivre.h"
#include "maintenance/Urestore.h"
#include "maintenance/Usave.h"
#include "maintenance/Usaveauto.h"
#include "records/Unouveau.h"
#include "platform/uisink.h"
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
    plug<TForm_save>(form, "outilssauvegarde");
    plug<TForm_restore>(form, "outilsrestauration");
    form.setAutomaticBackup([&form] { runAutomaticBackup(&form); });
}
