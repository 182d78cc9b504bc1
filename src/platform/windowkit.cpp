#include "windowkit.h"

#include <QApplication>
#include <QCache>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>
#include <cmath>

#include "waitcursor.h"

namespace {

const QString kBackground = QStringLiteral(":/pictures/background.svg");

// Captions stay readable on the dark background; the button face is a picture, so the style
// sheet has to describe every state of the button it replaces.
const QString kLookSheet = QStringLiteral(
    "QLabel, QCheckBox, QRadioButton { color: white; }"
    "QGroupBox::title { color: white; }"
    "QPushButton { border-image: url(:/pictures/button.svg) 10 10 10 10 stretch stretch;"
    " border-width: 10px; padding: -4px 4px; color: #fff6e0; min-width: 48px; }"
    "QPushButton:focus { color: #ffd34d; }"
    "QPushButton:pressed { border-image: url(:/pictures/button-pressed.svg) 10 10 10 10"
    " stretch stretch; }"
    "QPushButton:disabled { color: #b89a9a; }"
    // The captions are white, so the boxes draw their own marks rather than in the caption colour.
    "QCheckBox::indicator, QRadioButton::indicator { width: 16px; height: 16px; }"
    "QCheckBox::indicator:unchecked { image: url(:/pictures/check-off.svg); }"
    "QCheckBox::indicator:checked { image: url(:/pictures/check-on.svg); }"
    "QCheckBox::indicator:unchecked:disabled { image: url(:/pictures/check-off-disabled.svg); }"
    "QCheckBox::indicator:checked:disabled { image: url(:/pictures/check-on-disabled.svg); }"
    "QRadioButton::indicator:unchecked { image: url(:/pictures/radio-off.svg); }"
    "QRadioButton::indicator:checked { image: url(:/pictures/radio-on.svg); }"
    "QRadioButton::indicator:unchecked:disabled { image: url(:/pictures/radio-off-disabled.svg); }"
    "QRadioButton::indicator:checked:disabled { image: url(:/pictures/radio-on-disabled.svg); }"
    "QLabel:disabled, QCheckBox:disabled, QRadioButton:disabled { color: #cdb8b8; }");

// The background pictures already stretched to a size; costs in kilobytes, a dozen
// window-sized pictures at most.
struct StretchedPictures : QObject {
    using QObject::QObject;
    QCache<QString, QPixmap> pictures{24 * 1024};
};

// Centres `window` over `over` (over the screen when there is none), never leaving its title bar
// off the screen.
void centreOver(QWidget* window, const QWidget* over) {
    QRect area;
    if (over)
        area = over->frameGeometry();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (!area.isValid())
        area = available;
    if (!area.isValid())
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    if (available.isValid()) {
        frame.moveLeft(
            std::max(available.left(), std::min(frame.left(), available.right() - frame.width())));
        frame.moveTop(
            std::max(available.top(), std::min(frame.top(), available.bottom() - frame.height())));
    }
    window->move(frame.topLeft());
}

// Held by each window that follows the conventions (as a child, so it dies with the window);
// paints the background picture over the window and its panels and centres the window the
// first time it is shown.
class WindowKitState : public QObject {
    Q_OBJECT // found again by type among the window's children

        public : WindowKitState(QWidget* window, const WindowConventions& c)
        : QObject(window), conventions(c), window_(window) {}

    WindowConventions conventions;
    // What the window's fonts were multiplied by when it was scaled (1: not scaled).
    double fontFactor = 1.0;

    void paintOver(QWidget* widget) {
        widget->installEventFilter(this);
        connect(widget, &QObject::destroyed, this, [this](QObject* o) { cache_.remove(o); });
    }

    void centre() {
        centreOver(window_, conventions.centreOn ? conventions.centreOn->window() : nullptr);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* widget = static_cast<QWidget*>(watched);
            QPainter painter(widget);
            painter.drawPixmap(widget->rect(), pictureFor(widget));
        } else if (event->type() == QEvent::Show && watched == window_ && !shown_) {
            shown_ = true;
            centre();
        }
        return false;
    }

private:
    QPixmap pictureFor(QWidget* widget) {
        const qreal ratio = widget->devicePixelRatioF();
        const QSize pixels = widget->size() * ratio;
        QPixmap& cached = cache_[widget];
        if (cached.size() != pixels)
            cached = stretchedBackground(pixels, ratio);
        return cached;
    }

    // The picture is drawn from its vector form once for the whole program, at a size that
    // covers a large window; each window and panel stretches that image, which costs far less
    // than drawing the vectors again at every size. Stretching still takes a few milliseconds a
    // panel, so the stretched pictures are kept for the whole program too: a window opened again,
    // or a panel the size of one already painted, finds its picture ready.
    static QPixmap stretchedBackground(const QSize& pixels, qreal ratio) {
        static const QImage master = [] {
            QSvgRenderer renderer(kBackground);
            QImage image(QSize(1600, 1200), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            renderer.render(&p);
            return image;
        }();
        // Held by the application, so that the pictures go with it rather than after it.
        static QPointer<StretchedPictures> stretched;
        if (!stretched)
            stretched = new StretchedPictures(qApp);
        const QString key =
            QStringLiteral("%1x%2@%3").arg(pixels.width()).arg(pixels.height()).arg(ratio);
        if (const QPixmap* ready = stretched->pictures.object(key))
            return *ready;
        QPixmap picture = QPixmap::fromImage(
            master.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        picture.setDevicePixelRatio(ratio);
        const qsizetype kilobytes =
            std::max<qsizetype>(1, qsizetype(pixels.width()) * pixels.height() * 4 / 1024);
        stretched->pictures.insert(key, new QPixmap(picture), kilobytes);
        return picture;
    }

    QWidget* window_;
    bool shown_ = false;
    QHash<QObject*, QPixmap> cache_;
};

WindowKitState* stateOf(const QWidget* window) {
    return window ? window->findChild<WindowKitState*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

bool insideMultiLineText(QWidget* widget, const QWidget* window) {
    for (QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
            return true;
    }
    return false;
}

// Key events reach the focused control first; an application-wide filter is the one place that
// sees them before any control of the window does. It also sees every tool-tip request, whichever
// control of the window it is aimed at, including controls created after the window was set up.
class KitFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ToolTip)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        QWidget* window = widget->window();
        WindowKitState* state = stateOf(window);
        if (!state)
            return false;
        const WindowConventions& c = state->conventions;
        if (type == QEvent::ToolTip)
            return !c.look.showHints;
        return handleKey(static_cast<QKeyEvent*>(event), widget, window, c);
    }

private:
    static bool handleKey(QKeyEvent* key, QWidget* target, QWidget* window,
                          const WindowConventions& c) {
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!c.onOk || insideMultiLineText(target, window))
                return false;
            // Holding Enter down must not run OK over and over.
            if (!key->isAutoRepeat())
                c.onOk();
            return true;
        case Qt::Key_Escape:
            if (key->isAutoRepeat())
                return true;
            if (c.onCancel)
                c.onCancel();
            else if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->reject();
            else
                window->close();
            return true;
        case Qt::Key_F1:
            if (key->isAutoRepeat())
                return true;
            if (c.onHelp)
                c.onHelp();
            else if (!c.look.helpDocument.isEmpty())
                openDocument(c.look.helpDocument);
            return true;
        default:
            return false;
        }
    }
};

void installKitFilter() {
    static QPointer<KitFilter> filter;
    if (filter || !qApp)
        return;
    filter = new KitFilter(qApp);
    qApp->installEventFilter(filter);
}

bool isPanel(const QWidget* w) {
    return w->metaObject() == &QFrame::staticMetaObject || qobject_cast<const QGroupBox*>(w);
}

// Marks a control whose font has been scaled with its window.
constexpr char kScaledProperty[] = "vintreloFontScaled";

// A style sheet stops fonts from flowing down to the controls, so each one is scaled itself.
// Every font is read before any is changed, so that none is scaled twice. The whole window is
// scaled with `top` the window; only its controls not yet scaled when `top` is one of its panels.
void scaleFonts(QWidget* top, double factor) {
    const QWidget* window = top->window();
    const bool whole = top == window;
    QList<QPair<QWidget*, QFont>> fonts;
    if (whole)
        fonts.append({top, top->font()});
    for (QWidget* child : top->findChildren<QWidget*>()) {
        if (child->window() == window && (whole || !child->property(kScaledProperty).toBool()))
            fonts.append({child, child->font()});
    }
    for (auto& [widget, font] : fonts) {
        widget->setProperty(kScaledProperty, true);
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * factor);
        else if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * factor))));
        widget->setFont(font);
    }
}

void scaleWindow(QWidget* window, const WindowConventions& c) {
    QSize designed = c.designedSize;
    if (!designed.isValid())
        designed = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen || designed.height() <= 0) {
        window->adjustSize();
        return;
    }
    const ScaleRatio ratio =
        windowScaleRatio(c.look, screen->geometry().height(), screen->logicalDotsPerInchY(),
                         designed.height(), c.screenShare);
    if (ratio.divisor == 0) {
        window->adjustSize();
        return;
    }
    const double factor = double(ratio.multiplier) / ratio.divisor;
    if (WindowKitState* state = stateOf(window))
        state->fontFactor = factor;
    scaleFonts(window, factor);
    const QSize available = screen->availableGeometry().size();
    const QSize wanted(int(std::lround(designed.width() * factor)),
                       int(std::lround(designed.height() * factor)));
    window->resize(wanted.boundedTo(available).expandedTo(window->minimumSizeHint()));
}

} // namespace

ScaleRatio windowScaleRatio(const WindowLook& look, int screenHeight, double logicalDpi,
                            int designedHeight, double screenShare) {
    if (!look.scaleToScreen || designedHeight <= 0 || screenHeight <= 0)
        return {1, 0};
    if (look.wideScreen == 1) {
        const double dpiRatio = logicalDpi > 0 ? logicalDpi / 96.0 : 1.0;
        return {int(std::lround(screenHeight / dpiRatio)), 600};
    }
    return {int(std::lround(screenHeight * screenShare)), designedHeight};
}

namespace {

// Centres a parentless dialog over a window the first time it is shown.
class CentreOnce : public QObject {
public:
    CentreOnce(QWidget* dialog, QWidget* over) : QObject(dialog), over_(over) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && over_) {
            centreOver(static_cast<QWidget*>(watched), over_);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> over_;
};

} // namespace

void keepOver(QWidget* dialog, QWidget* over) {
    if (!dialog)
        return;
    dialog->setWindowModality(Qt::ApplicationModal);
    QWidget* window = over ? over->window() : nullptr;
    if (!window)
        return;
    dialog->winId(); // the dialog's window exists from now on
    if (dialog->windowHandle() && window->windowHandle())
        dialog->windowHandle()->setTransientParent(window->windowHandle());
    dialog->installEventFilter(new CentreOnce(dialog, window));
}

void adoptLateControls(QWidget* container) {
    QWidget* window = container ? container->window() : nullptr;
    WindowKitState* state = stateOf(window);
    if (!state)
        return;
    if (state->fontFactor != 1.0 && container != window)
        scaleFonts(container, state->fontFactor);
    if (state->conventions.pictures) {
        for (QWidget* child : container->findChildren<QWidget*>()) {
            if (isPanel(child) && child->window() == window)
                state->paintOver(child);
        }
    }
    // Added to a container already on screen, the controls show with it, as they would have
    // had they been there when it was shown.
    if (container->isVisible()) {
        for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
    }
}

void setHintsShown(bool shown) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (WindowKitState* state = stateOf(window))
            state->conventions.look.showHints = shown;
    }
}

void applyWindowConventions(QWidget* window, const WindowConventions& c) {
    if (!window)
        return;
    installKitFilter();
    delete stateOf(window);
    auto* state = new WindowKitState(window, c);
    window->installEventFilter(state);

    if (c.pictures) {
        window->setStyleSheet(window->styleSheet() + kLookSheet);
        state->paintOver(window);
        const QList<QWidget*> children = window->findChildren<QWidget*>();
        for (QWidget* child : children) {
            if (isPanel(child) && child->window() == window)
                state->paintOver(child);
        }
    }
    scaleWindow(window, c);
    state->centre();
}

bool openDocument(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    // Without the desktop's services (a bare window manager), its opener may still be there.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return !opener.isEmpty() && QProcess::startDetached(opener, {path});
}

bool documentReaderAvailable(const QString& path) {
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
    WaitCursor busy; // the desktop may take a moment to answer
    QProcess ask;
    ask.start(query, {QStringLiteral("query"), QStringLiteral("default"),
                      QMimeDatabase().mimeTypeForFile(path).name()});
    if (!ask.waitForFinished(3000)) {
        ask.kill();
        ask.waitForFinished();
        return true; // no answer in time: let the opening tell
    }
    return ask.exitCode() == 0 && !ask.readAllStandardOutput().trimmed().isEmpty();
}

bool openUrl(const QUrl& url) {
    return url.isValid() && !url.isEmpty() && QDesktopServices::openUrl(url);
}

bool openUrl(const QString& url) {
    return openUrl(QUrl(url, QUrl::StrictMode));
}

#include "windowkit.moc"
