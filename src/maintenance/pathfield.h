#pragma once
// The path field of the backup and restore windows: a text the user may type, with a button that
// browses for a folder or for a file to open.

#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QToolButton;

class PathField : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Folder, OpenFile };
    PathField(Mode mode, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& path);
    QLineEdit* edit() const { return edit_; }

    // Where browsing starts, and (files) the filter entries and the dialog's title.
    QString initialFolder;
    QStringList filters;
    QString browseTitle;

    void browse();

private:
    Mode mode_;
    QLineEdit* edit_;
    QToolButton* browse_;
};
