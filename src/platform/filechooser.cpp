/*
 * Supplies the program's file dialogs. A default chooser built on Qt's non-native QFileDialog is
 * handed out until another chooser is installed. The file also provides a folder dialog and a
 * converter from pipe-separated filters to Qt's name-filter entries. Each dialog is made without a
 * Qt parent and kept over the given window through keepOver. The open and save dialogs run through
 * exec; the folder dialog runs through execModal.
 */
#include "filechooser.h"

#include <QFileDialog>

#include "uisink.h"
#include "windowkit.h"

namespace {

class DialogChooser final : public FileChooser {
public:
    QString openFile(QWidget* parent, const QString& title, const QStringList& filters) override {
        return openFileIn(parent, title, filters, QString());
    }

    QString openFileIn(QWidget* parent, const QString& title, const QStringList& filters,
                       const QString& folder) override {
        QFileDialog dialog(nullptr, title, folder);
        keepOver(&dialog, parent);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(filters);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    SaveChoice saveFile(QWidget* parent, const QString& title, const QStringList& filters,
                        const QString& initialName) override {
        QFileDialog dialog(nullptr, title);
        keepOver(&dialog, parent);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The export asks its own questions, for the names it will really write.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(filters);
        if (!initialName.isEmpty())
            dialog.selectFile(initialName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        // The filter chosen is given as its position in `filters`, counted from 1. A filter not
        // found in the list (index -1) counts as the first: picking the second entry gives 2, an
        // unknown one gives 1.
        const auto index = filters.indexOf(dialog.selectedNameFilter());
        return {dialog.selectedFiles().constFirst(), index < 0 ? 1 : static_cast<int>(index) + 1};
    }
};

// The default chooser lives for the whole program. `installed` is not owned, and while it is null
// fileChooser() answers with dialogChooser.
DialogChooser dialogChooser;
FileChooser* installed = nullptr;

} // namespace

FileChooser& fileChooser() {
    return installed ? *installed : static_cast<FileChooser&>(dialogChooser);
}

void setFileChooser(FileChooser* chooser) {
    installed = chooser;
}

QString chooseFolder(QWidget* over, const QString& title, const QString& start) {
    QFileDialog dialog(nullptr, title, start);
    keepOver(&dialog, over);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (execModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QStringList filterList(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList entries;
    // The parts are read as pairs of description and patterns. A trailing description without
    // patterns is dropped: "Text|*.txt|All" gives three parts, and only i = 0 passes the test, so
    // there is one entry.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Empty patterns from doubled or trailing ';' are skipped, so "*.csv;;*.txt" becomes
        // "*.csv *.txt".
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        entries << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries;
}
