#include "menuwindows.h"

#include <QPointer>

#include "Uoption.h"
#include "Upropos.h"
#include "base/windowopeners.h"
#include "cellar/Ulivre.h"
#include "platform/uisink.h"
#include "racks/Ulocation.h"
#include "racks/uemplacement.h"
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
    plug<TForm_zoomcasier>(form, "livredecaveemplacements");
    plug<TForm_location>(form, "administrationcasier");
    plug<TForm_option>(form, "outilsoptions");
    plug<TForm_Propos>(form, "helpabout");
    registerOpener<TForm_zoomcasier>(form, opener::rackView);
    registerOpener<TForm_location>(form, opener::rackManagement);
}
