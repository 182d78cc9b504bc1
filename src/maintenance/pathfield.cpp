/*
 * A path editor made of a line edit and a browse button that share one row. Clicking the button
 * calls browse. browse opens a folder chooser or a file-open chooser, depending on the mode fixed
 * at construction. The chooser starts from the typed path, or from initialFolder when that is
 * blank. Any result is written back with native separators.
 */
#include "pathfield.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "platform/filechooser.h"

PathField::PathField(Mode mode, QWidget* parent)
    : QWidget(parent), mode_(mode), edit_(new QLineEdit(this)), browse_(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    browse_->setText(QStringLiteral("…"));
    browse_->setObjectName(QStringLiteral("browseButton"));
    // Room for a folder path of ordinary length.
    edit_->setMinimumWidth(edit_->fontMetrics().averageCharWidth() * 48);
    row->addWidget(edit_, 1);
    row->addWidget(browse_);
    connect(browse_, &QToolButton::clicked, this, &PathField::browse);
}

QString PathField::text() const {
    return edit_->text();
}

void PathField::setText(const QString& path) {
    edit_->setText(path);
    // Moves the cursor to the start, so that a long path shows its beginning rather than its end.
    edit_->setCursorPosition(0);
}

void PathField::browse() {
    const QString start = text().trimmed().isEmpty() ? initialFolder : text().trimmed();
    const QString chosen = mode_ == Mode::Folder
                               ? chooseFolder(this, browseTitle, start)
                               : fileChooser().openFileIn(this, browseTitle, filters, start);
    // An empty result from the chooser leaves the typed text as it was.
    if (!chosen.isEmpty())
        setText(QDir::toNativeSeparators(chosen));
}
