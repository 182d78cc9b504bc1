// guidepdf INPUT.html OUTPUT.pdf TITLE
// Lays an HTML user guide out on A4 pages and writes it as a PDF document.
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>
#include <cstdio>

namespace {

// Pictures are named relative to the guide ("images/cellar-book-en.png"), wherever the tool runs
// from. A picture that cannot be read is reported and the guide is not written: a page laid out
// around a missing picture would be wrong (and Qt's layout of it can run forever).
class GuideDocument : public QTextDocument {
public:
    explicit GuideDocument(const QDir& folder) : folder_(folder) {}
    QStringList missing;

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        if (type == QTextDocument::ImageResource && name.isRelative()) {
            const QString path = folder_.filePath(name.path());
            const QImage image(path);
            if (!image.isNull())
                return image;
            if (!missing.contains(path))
                missing << path;
            return QImage(1, 1, QImage::Format_RGB32);
        }
        return QTextDocument::loadResource(type, name);
    }

private:
    QDir folder_;
};

} // namespace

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

        GuideDocument document(QFileInfo(args.at(1)).absoluteDir());
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(10);
        document.setDefaultFont(font);
        document.setHtml(html);
        // Laying the pages out reads every picture.
        document.documentLayout()->documentSize();
        if (!document.missing.isEmpty()) {
            std::fprintf(stderr, "guidepdf: cannot read %s\n",
                         qPrintable(document.missing.join(QStringLiteral(", "))));
            output.cancelWriting();
            return 1;
        }
        document.print(&writer);
    }
    if (!output.commit()) {
        std::fprintf(stderr, "guidepdf: cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
