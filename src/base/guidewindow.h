#pragma once
// The user guide shown in a window of the program, from the guides built into it (the same
// pages, pictures included, that the PDF documents are made of). F1 falls back on it when the
// desktop has no reader for the PDF guide, or when the guide file is missing.

#include <QDialog>

class QPushButton;
class QTextBrowser;

class GuideWindow : public QDialog {
    Q_OBJECT
public:
    explicit GuideWindow(QWidget* parent = nullptr);

    // The page of the guide in the language in force.
    static QUrl guidePage();

    QTextBrowser* page = nullptr;
    QPushButton* closeButton = nullptr;
};
