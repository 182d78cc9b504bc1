/*
 * Connects the window kit to the process-wide options. currentLook reads the global flags into a
 * WindowLook, and styleWindow adds the designed size, the centring target and the handlers before
 * handing them to applyWindowConventions. applyControlTexts sets each named control's caption and
 * hint in the language in force, and setCaption decides what counts as a widget's caption.
 */
#include "base/windowstyle.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "base/helpers.h"

namespace {

// Tries the window title first, then the text of a button, a label or a group box. Any other
// widget is taken as a tab page: its parent must be the QStackedWidget inside a QTabWidget, and
// its tab's text is set. A widget matching none of these is left untouched.
void setCaption(QWidget* window, QWidget* w, const QString& caption) {
    if (w == window)
        w->setWindowTitle(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(caption);
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(caption);
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        group->setTitle(caption);
    else if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setTabText(tabs->indexOf(w), caption);
}

} // namespace

WindowLook currentLook() {
    WindowLook look;
    look.scaleToScreen = scale_ecran;
    look.wideScreen = ecran169;
    look.showHints = affiche_aide;
    look.english = anglais == 1;
    look.helpDocument = helpDocumentPath();
    return look;
}

QString helpDocumentPath() {
    return programDataFile(anglais == 1 ? QStringLiteral("Vintrelo version 7-us.pdf")
                                        : QStringLiteral("Vintrelo version 7-fr.pdf"));
}

void openHelp() {
    const QString path = helpDocumentPath();
    // The existence test comes first, so a missing guide reports message 40 without openDocument
    // being tried.
    if (!QFile::exists(path) || !openDocument(path))
        err(QStringLiteral("Fichier non trouvé"), 40);
}

void styleWindow(QWidget* window, QSize designedSize, std::function<void()> onOk,
                 std::function<void()> onCancel, bool onScreen) {
    WindowConventions c;
    c.look = currentLook();
    c.designedSize = designedSize;
    // A null centring target stands for the screen.
    c.centreOn = onScreen ? nullptr : MainForm;
    c.onOk = std::move(onOk);
    c.onCancel = std::move(onCancel);
    c.onHelp = openHelp;
    applyWindowConventions(window, c);
}

void applyControlTexts(QWidget* window, std::span<const ControlText> texts,
                       MissingControls missing) {
    for (const ControlText& t : texts) {
        const QString name = QString::fromLatin1(t.name);
        // Widgets first: a popup menu's items are actions, found only when no widget has the name.
        QWidget* w = window->objectName() == name ? window : window->findChild<QWidget*>(name);
        if (!w) {
            if (auto* action = window->findChild<QAction*>(name)) {
                if (t.captionFr)
                    action->setText(byLanguage(t.captionFr, t.captionEn));
                if (t.hintFr)
                    action->setToolTip(byLanguage(t.hintFr, t.hintEn));
                continue;
            }
            // In release builds the assert compiles away, so an unknown name is skipped silently
            // whatever `missing` says.
            Q_ASSERT_X(missing == MissingControls::Allowed, "applyControlTexts", t.name);
            continue;
        }
        if (t.captionFr)
            setCaption(window, w, byLanguage(t.captionFr, t.captionEn));
        if (t.hintFr)
            w->setToolTip(byLanguage(t.hintFr, t.hintEn));
    }
}
