/*
 * Supplies the default sink, which shows real Qt message boxes, and the switch that lets another
 * sink take its place. uiSink and execModal read the pointer set by setUiSink and fall back to the
 * built-in widget sink while it is null.
 */
#include "uisink.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

class WidgetSink final : public UiSink {
public:
    void warning(const QString& title, const QString& text) override {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
        // Messages may carry words from outside (a server's error, a file name): never markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    void information(const QString& title, const QString& text) override {
        QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    bool question(const QString& title, const QString& text, const QString& yes,
                  const QString& no) override {
        QMessageBox box(QMessageBox::Question, title, text);
        box.setTextFormat(Qt::PlainText);
        QPushButton* yesButton = box.addButton(yes, QMessageBox::YesRole);
        box.addButton(no, QMessageBox::NoRole);
        box.setDefaultButton(yesButton);
        box.exec();
        // Only the yes button gives true; any other way of closing the box counts as no.
        return box.clickedButton() == yesButton;
    }

    int exec(QDialog& dialog) override { return dialog.exec(); }
};

WidgetSink widgetSink;
UiSink* installed = nullptr;

} // namespace

UiSink& uiSink() {
    return installed ? *installed : static_cast<UiSink&>(widgetSink);
}

void setUiSink(UiSink* sink) {
    installed = sink;
}

int execModal(QDialog& dialog) {
    return uiSink().exec(dialog);
}
