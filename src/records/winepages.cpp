/*
 * Lays out the tabbed pages of a wine record window around controls built elsewhere. The remarks
 * page nests a second tab widget for the memo and the picture, and the placement, consumption and
 * history pages are added only when given. Controls handed in are reparented into these pages.
 * Captions are applied once every page exists, and then the first pages are selected.
 */
#include "winepages.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/headerlist.h"
#include "winefields.h"
#include "winepicture.h"
#include "wineplacement.h"
#include "winewindow.h"

namespace {

QFrame* page(QWidget* parent, const char* name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

} // namespace

void WinePages::showFirstPages() const {
    Page_ajout->setCurrentIndex(0);
    PageControl1->setCurrentWidget(TabSheet3);
}

WinePages buildWinePages(QWidget* window, WineFields& fields, WinePicture& picture,
                         WinePlacement* placement, HeaderList* history, QFrame* consumption) {
    WinePages p;
    p.Page_ajout = new QTabWidget(window);
    p.Page_ajout->setObjectName(QStringLiteral("Page_ajout"));
    // Tabs are added with empty captions; the names they get depend on applyControlTexts at the
    // end.
    p.Page_ajout->addTab(fields.TabSheet1, QString());

    p.TabSheet2 = page(window, "TabSheet2");
    auto* remarksLayout = new QVBoxLayout(p.TabSheet2);
    p.PageControl1 = new QTabWidget(p.TabSheet2);
    p.PageControl1->setObjectName(QStringLiteral("PageControl1"));
    remarksLayout->addWidget(p.PageControl1);
    p.TabSheet3 = page(p.PageControl1, "TabSheet3");
    auto* memoLayout = new QVBoxLayout(p.TabSheet3);
    // The memo is moved from the window the fields built it on onto the remarks page.
    fields.remarque->setParent(p.TabSheet3);
    memoLayout->addWidget(fields.remarque);
    p.PageControl1->addTab(p.TabSheet3, QString());
    p.PageControl1->addTab(picture.TabSheet4, QString());
    p.Page_ajout->addTab(p.TabSheet2, QString());

    if (placement) {
        p.Page_ajout->addTab(placement->gest_loc, QString());
        p.Page_ajout->addTab(placement->gest_no_loc, QString());
        // Both placement pages are added and the one the rack mode does not use is hidden, so the
        // tab order is the same in either mode.
        QFrame* unused = placement->rackMode() ? placement->gest_no_loc : placement->gest_loc;
        p.Page_ajout->setTabVisible(p.Page_ajout->indexOf(unused), false);
    }
    if (consumption)
        p.Page_ajout->addTab(consumption, QString());
    if (history) {
        p.TabSheet5 = page(window, "TabSheet5");
        auto* historyLayout = new QVBoxLayout(p.TabSheet5);
        history->setParent(p.TabSheet5);
        historyLayout->addWidget(history);
        p.Page_ajout->addTab(p.TabSheet5, QString());
    }
    // Runs after all pages and reparented controls are in place, so that every named control is
    // under the window.
    applyControlTexts(window, recordPageTexts());
    p.showFirstPages();
    return p;
}
