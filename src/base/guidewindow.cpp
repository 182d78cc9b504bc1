#include "base/guidewindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"

namespace {

const ControlText guideTexts[] = {
    {"GuideWindow", "Guide de l'utilisateur de Vintrelo", "Vintrelo user guide", nullptr, nullptr},
    {"closeButton", "&Fermer", "&Close", "Fermer le guide", "Close the guide"},
};

} // namespace

QUrl GuideWindow::guidePage() {
    return QUrl(anglais == 1 ? QStringLiteral("qrc:/guides/guide-en.html")
                             : QStringLiteral("qrc:/guides/guide-fr.html"));
}

GuideWindow::GuideWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GuideWindow"));
    page = new QTextBrowser(this);
    page->setObjectName(QStringLiteral("page"));
    // Links to the web or mail open on the desktop; the guide's own anchors move in the page.
    page->setOpenExternalLinks(true);
    // The pages are written dark on light, whatever the window around them.
    page->setStyleSheet(QStringLiteral("QTextBrowser { background: #fffdf8; color: #1f1f1f; }"));
    page->setSource(guidePage());
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page, 1);
    layout->addLayout(buttons);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    applyControlTexts(this, guideTexts, MissingControls::Forbidden);

    // F1 inside the guide has nothing more to open.
    WindowConventions c;
    c.look = currentLook();
    c.designedSize = QSize(760, 560);
    c.centreOn = MainForm;
    c.onCancel = [this] { reject(); };
    c.onHelp = [] {};
    applyWindowConventions(this, c);
}
