#pragma once
// The statistics window: the wines, bottles and value of the whole cellar by colour, country,
// region, vintage or ready year, broken down by a second column, with sub-totals and totals, a
// pie of the bottles per axis value, and the printed figures. It writes nothing to the
// database.

#include <QDialog>

#include "statfigures.h"

class QButtonGroup;
class QChart;
class QChartView;
class QGroupBox;
class QHBoxLayout;
class QPieSeries;
class QPushButton;
class QTreeView;
class StatFooter;
class StatModel;

class TForm_stat : public QDialog {
    Q_OBJECT
public:
    explicit TForm_stat(QWidget* parent = nullptr);
    ~TForm_stat() override;

    void FormCreate();
    void Affiche();
    void choix_nbChange();
    void LMDShapeButton1Click();
    void LMDShapeButton2Click();
    void LMDShapeButton3Click();
    void FormClose();
    void done(int result) override;

    int axis() const;
    bool percentages() const;
    const QList<StatGroup>& groups() const;
    const QList<PieSlice>& slices() const { return slices_; }
    StatTotals totals() const { return totals_; }
    // The footer's text under a grid column (bottles, wines, value).
    QString footerText(int column) const;

    QGroupBox* select_type = nullptr;
    QButtonGroup* select_typeItems = nullptr;
    QGroupBox* choix_nb = nullptr;
    QButtonGroup* choix_nbItems = nullptr;
    QTreeView* liste_stat = nullptr;
    StatFooter* footer = nullptr;
    QChartView* fromage = nullptr;
    QChart* chart = nullptr;
    QPieSeries* Series1 = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* helpButton = nullptr;

private:
    void buildControls();
    void setTexts();
    void loadColumnWidths();
    void drawPie(const QList<StatGroup>& groups);
    void fitColumns();
    // The size the window may take on its screen, its frame left out.
    QSize screenRoom() const;

    QHBoxLayout* middle = nullptr;
    StatModel* model_ = nullptr;
    QList<PieSlice> slices_;
    StatTotals totals_;
    bool filling_ = false;
    bool closed_ = false;
};

// The window while it exists (one at a time, opened modally).
extern TForm_stat* Form_stat;
