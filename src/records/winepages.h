#pragma once
// The pages of a wine record window, laid out once for every such window: "Vin" (the fields),
// "Divers" (remarks and picture, each on its own page), "Rangement" (the placement page of the
// mode in force; the other one stays hidden), "Consommation" for a consumption and, for a wine
// that has a history, "Historique".

class HeaderList;
class QFrame;
class QTabWidget;
class QWidget;
class WineFields;
class WinePicture;
class WinePlacement;

struct WinePages {
    QTabWidget* Page_ajout = nullptr;
    QFrame* TabSheet2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QFrame* TabSheet3 = nullptr;
    QFrame* TabSheet5 = nullptr; // only with a history list

    // The fields and the remarks are the pages shown first.
    void showFirstPages() const;
};

// `placement`, `consumption` (the page of a consumption, after the remarks) and `history` may be
// null for a window without them. Captions are applied.
WinePages buildWinePages(QWidget* window, WineFields& fields, WinePicture& picture,
                         WinePlacement* placement, HeaderList* history,
                         QFrame* consumption = nullptr);
