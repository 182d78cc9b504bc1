#pragma once
// Bringing a cellar from another program: a CSV, TSV or workbook file read, its columns mapped to
// the wine's fields (known layouts at once, other names guessed, the user's choice remembered
// per set of column names), a preview of what each line becomes and of every line that cannot
// be read, then the whole file written in one transaction with a progress bar and Cancel. The
// last import can be taken back from here while none of its wines was changed since.
//
// The window only reads its controls and shows what the plain files of the folder work out
// (importsource, importfields, importplan, importrun).

#include <QDialog>
#include <QList>
#include <QString>

#include "importfields.h"
#include "importplan.h"
#include "importsource.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;

class TForm_importcave : public QDialog {
    Q_OBJECT
public:
    // Opens on `path` when one is given; otherwise the user chooses the file in the window.
    explicit TForm_importcave(QWidget* parent = nullptr, const QString& path = {});
    ~TForm_importcave() override;

    // Whether the cellar changed (an import or an undo), so that the caller reads it again.
    bool changedCellar() const { return changed_; }

    void chooseFileClick();
    void importClick();
    void cancelClick();
    void undoClick();

    QLabel* fileLabel = nullptr;
    QLineEdit* fileName = nullptr;
    QPushButton* chooseButton = nullptr;
    QLabel* encodingLabel = nullptr;
    QComboBox* encodingList = nullptr;
    QLabel* separatorLabel = nullptr;
    QComboBox* separatorList = nullptr;
    QLabel* sheetLabel = nullptr;
    QComboBox* sheetList = nullptr;
    QCheckBox* headerCheck = nullptr;
    QLabel* layoutLabel = nullptr;
    QTableWidget* mappingTable = nullptr;
    QTableWidget* previewTable = nullptr;
    QListWidget* problemList = nullptr;
    QLabel* summaryLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* importButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* undoButton = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* helpButton = nullptr;

    // The field chosen for each column of the file, as the mapping shows it.
    QList<WineField> mapping() const;
    const ImportPlan& plan() const { return plan_; }

protected:
    // The window stays while an import is being written: Stop is the way to end it.
    void reject() override;

private:
    void buildControls();
    void loadFile(bool keepOptions);
    void fillMapping(const QList<WineField>& fields);
    void showPreview();
    void refreshUndo();
    void setBusy(bool busy);

    QString path_;
    SourceFile file_;
    ImportReferences references_;
    ImportPlan plan_;
    PlanCache planCache_;
    bool filling_ = false;
    bool busy_ = false;
    bool cancelled_ = false;
    bool changed_ = false;
};

// Opens the window on a file the user chooses first; true when the cellar changed.
bool openImportWindow(QWidget* parent);
