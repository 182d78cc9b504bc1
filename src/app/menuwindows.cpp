#include "menuwindows.h"

#include "Uoption.h"
#include "Upropos.h"
#include "cellar/Ulivre.h"
#include "maintenance/Ucompact.h"
#include "maintenance/Umiseajour.h"
#include "platform/uisink.h"
#include "records/Unouveau.h"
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
    plug<TForm_compact>(form, "outilsoptimisation");
    plug<TForm_miseajour>(form, "outilsmiseajour");
}
