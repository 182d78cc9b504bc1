#include "menuwindows.h"

#include <QApplication>

#include "Uoption.h"
#include "Upropos.h"
#include "base/windowopeners.h"
#include "cellar/Ulivre.h"
#include "history/Uachat.h"
#include "history/Uconso.h"
#include "history/Uinvite.h"
#include "history/Uzoomachat.h"
#include "history/Uzoomconso.h"
#include "platform/uisink.h"
#include "records/Unouveau.h"
#include "records/Uresto.h"
#include "umenu.h"

namespace {

// Each command creates a new instance of its window, shows it modally and frees it.
template <typename Window> void plug(TMainForm& form, const char* action) {
    form.setWindowOpener(QString::fromLatin1(action), [&form] {
        Window window(&form);
        execModal(window);
    });
}

// A window a lower floor opens, over the window that asks for it.
template <typename Window> void registerOpener(const char* name) {
    registerWindowOpener(QString::fromLatin1(name), [] {
        Window window(QApplication::activeWindow());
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
    plug<TForm_option>(form, "outilsoptions");
    plug<TForm_Propos>(form, "helpabout");

    registerOpener<TForm_achat>(opener::purchaseList);
    registerOpener<TForm_Zoomachat>(opener::purchaseView);
    registerOpener<TForm_conso>(opener::consumptionList);
    registerOpener<TForm_Zoomconso>(opener::consumptionView);
    registerOpener<TForm_resto>(opener::drunkAway);
}
