// guidepdf INPUT.html OUTPUT.pdf TITLE
// Lays an HTML user guide out on A4 pages and writes it as a PDF document.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>
#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: guidepdf INPUT.html OUTPUT.pdf TITLE\n");
        return 2;
    }
    QFile input(args.at(1));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "guidepdf: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QString html = QString::fromUtf8(input.readAll());

    // Written beside the target and renamed when complete, so the program never finds half a
    // guide.
    QSaveFile output(args.at(2));
    if (!output.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "guidepdf: cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    {
        QPdfWriter writer(&output);
        writer.setTitle(args.at(3));
        writer.setCreator(QStringLiteral("Vintrelo"));
        writer.setResolution(300);
        // QTextDocument::print adds its own 2 cm margins and the page numbers.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));

        QTextDocument document;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(10);
        document.setDefaultFont(font);
        // Pictures are named relative to the guide ("images/cellar-book-en.png").
        // The document's own address is what relative pictures are resolved against when they
        // load; the base address alone leaves them to the current folder.
        const QUrl guide = QUrl::fromLocalFile(QFileInfo(args.at(1)).absoluteFilePath());
        document.setBaseUrl(guide);
        document.setMetaInformation(QTextDocument::DocumentUrl, guide.toString());
        document.setHtml(html);
        document.print(&writer);
    }
    if (!output.commit()) {
        std::fprintf(stderr, "guidepdf: cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
