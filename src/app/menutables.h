#pragma once
// The main window's commands in two tables, French and English side by side: every action with
// its shortcut, picture, captions and hints, and the ribbon layout that shows them.

#include <QString>
#include <vector>

struct MenuAction {
    const char* name;     // objectName of the QAction, as in the design
    const char* shortcut; // portable key sequence text; empty for none
    const char* icon;     // picture name of the icon set
    const char* captionFr;
    const char* hintFr; // "short|long": the status bar shows the long part
    const char* captionEn;
    const char* hintEn;
    // The icon in English when it differs (the language button shows the other language's flag).
    const char* iconEn = nullptr;
    // The window it opens may change data: the database is closed and reopened afterwards.
    bool postAfter = false;
};

struct RibbonGroupLayout {
    const char* name;
    const char* captionFr;
    const char* captionEn;
    std::vector<const char*> buttons;
};

struct RibbonPageLayout {
    const char* name;
    const char* captionFr;
    const char* captionEn;
    std::vector<RibbonGroupLayout> groups;
};

const std::vector<MenuAction>& menuActions();
const std::vector<RibbonPageLayout>& ribbonLayout();
// nullptr for an unknown name.
const MenuAction* findMenuAction(const QString& name);

// The part of a hint the status bar shows: after "|", or the whole hint when it has none.
QString longHint(const QString& hint);
// The part before "|".
QString shortHint(const QString& hint);

// The screen-tip footer in the language in force.
QString screenTipFooter();
