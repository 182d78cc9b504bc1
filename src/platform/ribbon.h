#pragma once
// A ribbon bar built from plain Qt widgets: tabs of pages, each page a row of captioned groups of
// large tool buttons (icon above caption), an application menu button in the left corner and, in
// the right corner, the bar's caption and a help button. Buttons are views of QActions, so
// captions, hints, shortcuts and the enabled state live in one place: the action.

#include <QList>
#include <QString>
#include <QTabWidget>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

// One captioned group of large buttons on a ribbon page.
class RibbonGroup : public QWidget {
    Q_OBJECT
public:
    explicit RibbonGroup(QWidget* parent = nullptr);

    // Appends a large button showing the action (its icon, caption, tool-tip and status tip).
    QToolButton* addLargeButton(QAction* action);
    QList<QToolButton*> buttons() const { return buttons_; }

    void setCaption(const QString& caption);
    QString caption() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
    QLabel* caption_;
    QList<QToolButton*> buttons_;
};

class Ribbon : public QTabWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget* parent = nullptr);

    // A new page (tab) at the end; its tab text is set with setPageCaption.
    QWidget* addPage(const QString& objectName);
    // A new group at the end of the page.
    RibbonGroup* addGroup(QWidget* page, const QString& objectName);
    void setPageCaption(QWidget* page, const QString& caption);
    // The groups of a page, left to right.
    QList<RibbonGroup*> groups(QWidget* page) const;

    // The menu of the application button, filled by the owner.
    QMenu* applicationMenu() const { return applicationMenu_; }
    QToolButton* applicationButton() const { return applicationButton_; }
    // The small button in the right corner.
    void setHelpAction(QAction* action);
    // The text shown in the right corner, before the help button.
    void setCaption(const QString& caption);
    QString caption() const;

private:
    QToolButton* applicationButton_;
    QMenu* applicationMenu_;
    QLabel* caption_;
    QToolButton* help_;
};
