#pragma once
// The conventions every window of the program follows, applied in one call so that each window
// only states what differs: its designed size, what OK, Cancel and Help do. The option flags
// come in as values (the application layer owns them), so this layer depends on nothing of ours.

#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// The user's look-and-feel options, as the application layer holds them.
struct WindowLook {
    bool scaleToScreen = false; // scale windows with the screen, else size them to their contents
    int wideScreen = 0;         // 1: scale from a 600-pixel design height, corrected for the dpi
    bool showHints = false;     // tool-tips are shown only when this is on
    bool english = false;
    QString helpDocument; // the user guide F1 opens when the window has no help action of its own
};

struct WindowConventions {
    WindowLook look;
    // The size the window was laid out for; empty: its current size (or its size hint).
    QSize designedSize;
    // Share of the screen height the designed height grows to (the splash uses 0.5).
    double screenShare = 0.8;
    // Centre on this widget's window; nullptr centres on the screen.
    QWidget* centreOn = nullptr;
    // The look: background picture over the window and its panels, button face, white captions.
    bool pictures = true;
    // Enter (outside a multi-line text) runs onOk; nothing happens when it is empty.
    std::function<void()> onOk;
    // Escape runs onCancel; when empty, a dialog is rejected and any other window closed.
    std::function<void()> onCancel;
    // F1 runs onHelp; when empty, look.helpDocument is opened.
    std::function<void()> onHelp;
};

// Scaling ratio multiplier : divisor. A divisor of 0 means "size to contents".
struct ScaleRatio {
    int multiplier = 1;
    int divisor = 0;
};

// The ratio for a window of `designedHeight` on a screen `screenHeight` pixels high whose
// logical resolution is `logicalDpi`.
ScaleRatio windowScaleRatio(const WindowLook& look, int screenHeight, double logicalDpi,
                            int designedHeight, double screenShare = 0.8);

// Applies scaling, centring, pictures, white captions, hint visibility and the key handling
// (Enter, Escape, F1 seen before the controls) to a top-level window. Call it once, after the
// window's controls exist: keys, hints and caption colours also hold for controls added later,
// the background picture only for the panels that exist at the call.
void applyWindowConventions(QWidget* window, const WindowConventions& c);

// Gives the controls made inside `container` after its window was set up (a page built when it
// is first shown) what the window's own controls got: the window's font scale and, for panels,
// the background picture; when the container is on screen, they are shown with it. The container
// itself must have existed when the window was set up.
void adoptLateControls(QWidget* container);

// A standard dialog of the toolkit (files, folders, printing) is made without a parent, so that
// the look of the program's windows (white captions over their picture) does not leak into it;
// this keeps it over the window it was asked from, and centres it there.
void keepOver(QWidget* dialog, QWidget* over);

// Turns tool-tips on or off in every window already set up, as when the hint option changes
// while windows (the main window) are open.
void setHintsShown(bool shown);

// Shell wrappers: true when the desktop accepted the request.
bool openDocument(const QString& path);
// Whether the desktop names an application that opens documents of this file's type. When the
// desktop gives no way to ask, whether it can open documents at all.
bool documentReaderAvailable(const QString& path);
bool openUrl(const QUrl& url);
bool openUrl(const QString& url);
