#pragma once
// What the cellar book shows while the cellar holds no wine: how to begin, with a button for
// each way in (a first wine typed, a cellar brought from another program, a backup or the
// earlier version's cellar restored, the racks created). The book shows it in place of its
// empty grid and hides it as soon as it has a wine.

#include <QFrame>

class QLabel;
class QPushButton;

class LivreWelcome : public QFrame {
    Q_OBJECT
public:
    explicit LivreWelcome(QWidget* parent = nullptr);

    // Whether the cellar is empty when the book shows `visibleRows` rows, `filtered` or not: a
    // filter that hides every wine is not an empty cellar, so the database is asked then.
    static bool cellarIsEmpty(int visibleRows, bool filtered);

    QLabel* title = nullptr;
    QLabel* text = nullptr;
    QPushButton* newWineButton = nullptr;
    QPushButton* importButton = nullptr;
    QPushButton* restoreButton = nullptr;
    QPushButton* racksButton = nullptr;

signals:
    void newWine();
    void importCellar();
    // The restore or rack window was shown and closed: the cellar may have changed.
    void cellarReplaced();
};
