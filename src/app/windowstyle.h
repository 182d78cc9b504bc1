#pragma once
// The bridge between the window kit and the process-wide options: every window of the program
// calls `styleWindow` once, after its controls exist.

#include <QSize>
#include <functional>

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
