/*
 * Builds the controls shared by the backup and restore dialogs. These are a step label, and a
 * framed panel with a PathField, an optional middle row and a read-only last-backup field. Below
 * them come a progress bar and a centred row of OK, Cancel and Help buttons. A subclass calls
 * buildControls once and supplies LMDShapeButton1Click. Cancel rejects the dialog, and Help opens
 * the help.
 */
#include "setwindow.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/windowstyle.h"
#include "maintenancecommon.h"

namespace {

QPushButton* button(const char* name, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    // Turned off so that pressing Enter, in the path field for instance, does not press a dialog
    // button on its own.
    b->setAutoDefault(false);
    return b;
}

} // namespace

void BackupSetWindow::buildControls(PathField::Mode mode,
                                    const std::function<QWidget*(QWidget* panel)>& middleRow) {
    auto* main = new QVBoxLayout(this);
    Label1 = addStepLabel(this, main);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* fields = new QGridLayout(panel);
    repertoire = new PathField(mode, panel);
    repertoire->setObjectName(QStringLiteral("repertoire"));
    // The path field spans both grid columns; the middle row below it does too.
    fields->addWidget(repertoire, 0, 0, 1, 2);
    if (middleRow)
        fields->addWidget(middleRow(panel), 1, 0, 1, 2);
    lastSaveLabel = new QLabel(panel);
    lastSaveLabel->setObjectName(QStringLiteral("Last_save_label"));
    Last_save = new QLineEdit(panel);
    Last_save->setObjectName(QStringLiteral("Last_save"));
    Last_save->setReadOnly(true);
    fields->addWidget(lastSaveLabel, 2, 0);
    fields->addWidget(Last_save, 2, 1);
    // Only column 1 stretches, so the last-backup field takes the spare width and its label keeps
    // its natural size.
    fields->setColumnStretch(1, 1);
    main->addWidget(panel);

    avance = addStepBar(this, main);

    // The object names match the handler names connected below.
    okButton = button("LMDShapeButton1", this);
    cancelButton = button("LMDShapeButton2", this);
    helpButton = button("LMDShapeButton3", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(helpButton);
    buttons->addStretch();
    main->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &BackupSetWindow::LMDShapeButton1Click);
    connect(cancelButton, &QPushButton::clicked, this, &BackupSetWindow::LMDShapeButton2Click);
    connect(helpButton, &QPushButton::clicked, this, &BackupSetWindow::LMDShapeButton3Click);
}

void BackupSetWindow::showStep(const QString& text) {
    showProgress(Label1, text);
}

void BackupSetWindow::LMDShapeButton2Click() {
    reject();
}

void BackupSetWindow::LMDShapeButton3Click() {
    openHelp();
}
