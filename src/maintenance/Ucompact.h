#pragma once
// The optimisation window: when it is first shown it checks and repairs the purchase links of
// the cellar wines and of the consumptions and, with place management on, the racks' cell maps
// against the wines' place lists, telling each phase as it goes. It can be closed only once the
// work is over.

#include <QDialog>

#include "maintenance/compactrepair.h"

class QLabel;
class QPushButton;

class TForm_compact : public QDialog {
    Q_OBJECT
public:
    explicit TForm_compact(QWidget* parent = nullptr);
    ~TForm_compact() override;

    void FormCreate();
    // Runs the repair, once; the window shows it at its first activation.
    void FormActivate();
    void LMDShapeButton2Click(); // OK: closes

    bool finished() const { return finished_; }
    // What the repair changed (all zero when it failed).
    const compact::Outcome& outcome() const { return outcome_; }

    QLabel* Texte = nullptr;
    QLabel* Resume = nullptr;
    QPushButton* okButton = nullptr;

public slots:
    // Closing before the work is over would leave the user guessing whether it ran.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void showText(const QString& text);

    bool started_ = false;
    bool finished_ = false;
    compact::Outcome outcome_;
};

extern TForm_compact* Form_compact;
