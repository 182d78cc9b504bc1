#pragma once
// The history lists: the purchases, the consumptions and the wines served to a guest are one
// window over a data grid, each described by a table (columns, titles, widths, sort orders,
// settings section, criteria, what delete asks, the report and the export), so that a list
// differs from another only by its description.
//
// A list reads every row of its table once, then narrows it in memory by colour, appellation,
// a period and a search text (or by one guest text), sorts it by a click on a column title,
// opens a row in its record view, deletes, duplicates, prints and exports. Whatever changes the
// rows (a record view, a delete, a wine drunk away) is followed by reading the rows and the
// period's bounds again, so that nothing deleted stays listed and nothing moved hides.

#include <QDate>
#include <QDialog>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/windowstyle.h"
#include "platform/report.h"

class DataGrid;
class DateCombo;
class FbQuery;
class FbTable;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QueryModel;
class TDatamodule1;
struct ExportDescription;

struct HistoryColumn {
    const char* field;
    int width; // designed width, scaled with the screen when scaling is on
    const char* titleFr;
    const char* titleEn;
};

// The sort a click on a column's title applies: the ascending and descending "order by" lines.
struct HistoryOrder {
    const char* field;
    const char* ascending;
    const char* descending;
};

struct HistoryListDescription {
    const char* windowName;
    QSize designedSize;
    FbQuery TDatamodule1::*query;
    FbTable TDatamodule1::*table;
    const char* tableName;
    // The date the period applies to; nullptr for a list narrowed by guest alone.
    const char* periodField;
    const char* layoutSection;              // under "Software\Vintrelo\Grid"
    const char* obsoleteSection;            // deleted at each opening; nullptr for none
    std::vector<HistoryColumn> columns;     // grid columns 1 to 8
    std::vector<HistoryColumn> savedTitles; // titles of the fields a saved layout may name
    std::vector<HistoryOrder> orders;
    std::span<const ControlText> texts; // captions and hints, French and English
    // The question before a delete: how many marked rows make it plural.
    enum class DeleteQuestion { PluralWhenSeveralMarked, PluralUnlessOneMarked, AlwaysSingular };
    DeleteQuestion deleteQuestion;
    const char* singularFr;
    const char* singularEn;
    bool multiSelect; // several rows may be marked
    bool duplicate;   // the "Dupliquer" entry
    bool drunkAway;   // the button and entry for a wine drunk away
    // Shows the record view on indice_tri (modal), as the list's zoom opens it.
    std::function<void(QWidget* parent)> openRecord;
    // Printing and exporting: null for a list that has neither.
    std::function<Report(const FbQuery&)> report;
    const ExportDescription* exportDescription;
};

class HistoryList : public QDialog {
    Q_OBJECT
public:
    HistoryList(const HistoryListDescription& description, QWidget* parent);
    ~HistoryList() override;

    // ---- the design's handlers
    void FormCreate();
    void Cherch(); // filters again after any change of a criterion
    void BitBtn2Click();
    // The grid has already moved the column's sort mark; the query follows it.
    void liste_vinsTitleClick(int column);
    void LMDShapeButton1Click(); // OK: closes
    void LMDShapeButton2Click(); // print
    void LMDShapeButton3Click(); // help
    void LMDShapeButton4Click(); // opens the current row in the record view
    void LMDShapeButton5Click(); // a wine drunk away
    void Supprimer1Click();
    void Copier1Click();
    void Exporter1Click();
    void liste_invitesChange();
    void FormClose();

    const HistoryListDescription& description() const { return d_; }
    FbQuery& query() const;
    // The period's bounds: the earliest and latest date of the table (invalid when none).
    QDate min_date_deb() const { return minDate_; }
    QDate max_date_deb() const { return maxDate_; }

    // ---- controls, as the design names them (the criteria of a guest list: liste_invites
    // alone; the others stay null)
    DataGrid* liste_vins = nullptr;
    QComboBox* Liste_coul = nullptr;
    QComboBox* liste_appellation = nullptr;
    DateCombo* date_deb = nullptr;
    DateCombo* date_fin = nullptr;
    QLineEdit* recherche = nullptr;
    QPushButton* noFilterButton = nullptr;
    QComboBox* liste_invites = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* helpButton = nullptr;
    QPushButton* openButton = nullptr;
    QPushButton* drunkAwayButton = nullptr;
    QMenu* popup = nullptr;
    QAction* Modifier1 = nullptr;
    QAction* Supprimer1 = nullptr;
    QAction* Ajouter1 = nullptr;
    QAction* Copier1 = nullptr;
    QAction* Exporter1 = nullptr;

protected:
    // Every way out (OK, Escape, the title bar) ends here, so the layout is saved once.
    void done(int result) override;

private:
    void buildControls();
    void buildCriteria(class QGridLayout* criteria);
    void applyLayout();
    void openQuery(const QString& orderLine);
    QString orderLine(const QString& field, int sortState) const;
    QString defaultTitle(const QString& field) const;
    QString savedTitle(const QString& field) const;
    // The colours, appellations and guests offered, and the period's bounds, from the rows
    // read; a choice the user made stays when it is still offered.
    void fillCriteria();
    // Reads the rows again (after a record view, a delete, a wine drunk away), then the
    // criteria and their bounds, and filters.
    void reload(bool postDatabase);
    int currentKey() const;
    void moveToKey(int key);
    void showFirstRow();
    void fitToColumns();
    bool deleteKeys(const QList<int>& keys);

    const HistoryListDescription& d_;
    QueryModel* model_ = nullptr;
    QDate minDate_;
    QDate maxDate_;
    std::optional<QString> lastSearch_; // the search text of the last filtering
    QString lastExportName_ = QStringLiteral("export");
    bool creating_ = false;
    bool printing_ = false;
    bool closed_ = false;
};
