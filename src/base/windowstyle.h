#pragma once
// The bridge between the window kit and the process-wide options: every window of the program
// calls `styleWindow` once, after its controls exist.

#include <QSize>
#include <functional>
#include <span>

#include "platform/windowkit.h"

class QWidget;

// The look the options ask for now (scaling, hints, language, help document).
WindowLook currentLook();
// The user guide of the language in force, in the program folder.
QString helpDocumentPath();
// Opens the user guide; message 40 when it cannot be opened.
void openHelp();

// Applies the common conventions: centred on the main window (or on the screen when
// `onScreen`), scaled from `designedSize`, OK on Enter, Cancel on Escape, the guide on F1.
void styleWindow(QWidget* window, QSize designedSize, std::function<void()> onOk = {},
                 std::function<void()> onCancel = {}, bool onScreen = false);

// One control's caption and hint in both languages, found by object name (the window's own name
// stands for the window). A null text leaves that part alone. The window's caption is its title,
// a tab page's is its tab's text, an action's is its menu text.
struct ControlText {
    const char* name;
    const char* captionFr;
    const char* captionEn;
    const char* hintFr;
    const char* hintEn;
};

// Whether a name that matches no control is a slip in the window's own table (caught in debug
// builds) or allowed, as in a table shared by windows that do not all have every control.
enum class MissingControls { Allowed, Forbidden };

// Sets the captions and hints of `texts` in the language in force.
void applyControlTexts(QWidget* window, std::span<const ControlText> texts,
                       MissingControls missing = MissingControls::Allowed);
