#include "ribbon.h"

#include <QAction>
#include <QActionEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kLargeIcon = 32;

// A silver bar under a strip that lets the window's own background show through, so the
// commands read as a ribbon and not as a toolbar. Captions are set here explicitly because the
// window around the ribbon may write its own labels in white.
const QString kRibbonSheet = QStringLiteral(
    "Ribbon::pane { border: 1px solid #a9b3c0; top: -1px;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfcfd, stop:0.7 #e9edf2,"
    " stop:1 #dfe4eb); }"
    "Ribbon > QTabBar::tab { color: #f3e4e8; background: transparent;"
    " border: 1px solid transparent; border-bottom: none; padding: 4px 18px; margin-top: 4px; }"
    "Ribbon > QTabBar::tab:selected { color: #2c3440; background: #fbfcfd; border-color: #a9b3c0;"
    " border-top-left-radius: 3px; border-top-right-radius: 3px; }"
    "Ribbon > QTabBar::tab:hover:!selected { color: #ffd34d; }"
    "RibbonGroup QLabel { color: #4b5563; }"
    "RibbonGroup QToolButton { color: #1f2730; border: 1px solid transparent; border-radius: 3px;"
    " padding: 3px 2px 2px 2px; }"
    "RibbonGroup QToolButton:hover { border-color: #d9b35a; background: qlineargradient(x1:0, y1:0,"
    " x2:0, y2:1, stop:0 #fff8e1, stop:1 #fde9b0); }"
    "RibbonGroup QToolButton:pressed { background: #f6cf6e; }"
    "RibbonGroup QToolButton:disabled { color: #9aa3ad; }"
    "QLabel#ribbonCaption { color: #f3e4e8; padding: 0 8px; }"
    "QToolButton#ribbonHelp { border: 1px solid transparent; border-radius: 3px; }"
    "QToolButton#ribbonHelp:hover { border-color: #d9b35a; background: #fff3cf; }"
    "QToolButton#applicationButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
    " stop:0 #fbf1d3, stop:1 #e2c372); border: 1px solid #a8842c; border-radius: 3px;"
    " padding: 1px 12px; margin: 4px 6px 0 4px; }"
    "QToolButton#applicationButton:hover { background: #fff6dc; }"
    "QToolButton#applicationButton::menu-indicator { image: none; }");

// A caption longer than this goes on two lines when it has two words: buttons then keep the
// width their captions need and a whole page still fits a window 1024 pixels wide.
constexpr int kOneLineWidth = kLargeIcon * 2;

// The caption on two lines, broken at the blank or after the "/" that leaves the shorter
// longest line; as it is when it has no such place or is short enough.
QString twoLines(const QString& caption, const QFontMetrics& metrics) {
    if (metrics.horizontalAdvance(caption) <= kOneLineWidth)
        return caption;
    QString best = caption;
    int bestWidth = metrics.horizontalAdvance(caption);
    for (qsizetype i = 1; i + 1 < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c != u' ' && c != u'/')
            continue;
        const QString first = c == u' ' ? caption.left(i) : caption.left(i + 1);
        const QString second = caption.mid(i + 1);
        const int width =
            std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (width < bestWidth) {
            bestWidth = width;
            best = first + u'\n' + second;
        }
    }
    return best;
}

// A large button of the ribbon: its action's caption under its picture, on two lines when
// that keeps it narrow.
class RibbonButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    void showCaption() {
        if (QAction* action = defaultAction())
            setText(twoLines(action->iconText(), fontMetrics()));
    }

protected:
    void actionEvent(QActionEvent* event) override {
        QToolButton::actionEvent(event);
        if (event->type() == QEvent::ActionChanged && event->action() == defaultAction())
            showCaption();
    }
    void changeEvent(QEvent* event) override {
        QToolButton::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            showCaption();
    }
};

} // namespace

RibbonGroup::RibbonGroup(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(3, 2, 6, 1);
    column->setSpacing(0);
    row_ = new QHBoxLayout;
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(2);
    column->addLayout(row_, 1);
    caption_ = new QLabel(this);
    caption_->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QFont small = caption_->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    caption_->setFont(small);
    column->addWidget(caption_);
}

QToolButton* RibbonGroup::addLargeButton(QAction* action) {
    auto* button = new RibbonButton(this);
    button->setDefaultAction(action);
    button->showCaption();
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(kLargeIcon, kLargeIcon));
    button->setAutoRaise(true);
    // Never narrower than its caption needs.
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    button->setMinimumWidth(kLargeIcon * 2);
    row_->addWidget(button);
    buttons_ << button;
    return button;
}

void RibbonGroup::setCaption(const QString& caption) {
    caption_->setText(caption);
}

QString RibbonGroup::caption() const {
    return caption_->text();
}

void RibbonGroup::paintEvent(QPaintEvent*) {
    // The separator fades at both ends, as group edges do on a ribbon.
    QPainter painter(this);
    QLinearGradient line(0, 0, 0, height());
    line.setColorAt(0, QColor(0xb8, 0xc1, 0xcc, 0));
    line.setColorAt(0.5, QColor(0xb8, 0xc1, 0xcc));
    line.setColorAt(1, QColor(0xb8, 0xc1, 0xcc, 0));
    painter.fillRect(QRect(width() - 2, 4, 1, height() - 8), line);
    line.setColorAt(0.5, QColor(255, 255, 255));
    painter.fillRect(QRect(width() - 1, 4, 1, height() - 8), line);
}

Ribbon::Ribbon(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("MainRibbon"));
    setDocumentMode(false);
    setUsesScrollButtons(false);
    setStyleSheet(kRibbonSheet);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A fixed row height: a page with few groups must not make the bar jump when tabs change.
    setFixedHeight(QFontMetrics(font()).height() * 7 + kLargeIcon + 10);

    applicationButton_ = new QToolButton(this);
    applicationButton_->setObjectName(QStringLiteral("applicationButton"));
    applicationButton_->setPopupMode(QToolButton::InstantPopup);
    applicationButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    applicationButton_->setIconSize(QSize(18, 18));
    applicationMenu_ = new QMenu(applicationButton_);
    applicationButton_->setMenu(applicationMenu_);
    setCornerWidget(applicationButton_, Qt::TopLeftCorner);

    auto* right = new QWidget(this);
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 2, 4, 0);
    rightRow->setSpacing(2);
    caption_ = new QLabel(right);
    caption_->setObjectName(QStringLiteral("ribbonCaption"));
    rightRow->addWidget(caption_);
    help_ = new QToolButton(right);
    help_->setObjectName(QStringLiteral("ribbonHelp"));
    help_->setAutoRaise(true);
    help_->setIconSize(QSize(16, 16));
    help_->setVisible(false);
    rightRow->addWidget(help_);
    setCornerWidget(right, Qt::TopRightCorner);
}

QWidget* Ribbon::addPage(const QString& objectName) {
    auto* page = new QWidget;
    page->setObjectName(objectName);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 0);
    row->setSpacing(2);
    row->addStretch(1);
    addTab(page, QString());
    return page;
}

RibbonGroup* Ribbon::addGroup(QWidget* page, const QString& objectName) {
    auto* group = new RibbonGroup(page);
    group->setObjectName(objectName);
    auto* row = static_cast<QHBoxLayout*>(page->layout());
    // Before the trailing stretch, so groups stay packed to the left.
    row->insertWidget(row->count() - 1, group);
    return group;
}

void Ribbon::setPageCaption(QWidget* page, const QString& caption) {
    const int index = indexOf(page);
    if (index >= 0)
        setTabText(index, caption);
}

QList<RibbonGroup*> Ribbon::groups(QWidget* page) const {
    QList<RibbonGroup*> result;
    if (!page || !page->layout())
        return result;
    for (int i = 0; i < page->layout()->count(); ++i) {
        if (auto* group = qobject_cast<RibbonGroup*>(page->layout()->itemAt(i)->widget()))
            result << group;
    }
    return result;
}

void Ribbon::setHelpAction(QAction* action) {
    help_->setDefaultAction(action);
    help_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    help_->setVisible(action != nullptr);
}

void Ribbon::setCaption(const QString& caption) {
    caption_->setText(caption);
}

QString Ribbon::caption() const {
    return caption_->text();
}
