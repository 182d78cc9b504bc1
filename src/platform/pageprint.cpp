/*
 * Sends a print job to one of three places. A preview dialog paints it for the chosen printer;
 * otherwise the job goes straight to the target printer, and when no printer exists the user can
 * have it written as a PDF. The printer and paper chosen for the session live in a single static
 * value that setUpPage and targetPrinter read. jobOf turns a PaintedDocument into a PrintJob whose
 * paint callback runs layout once and then draws each page. writeJobToPdf writes through a
 * QSaveFile, so an incomplete PDF never replaces an existing file.
 */
#include "pageprint.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include "uisink.h"
#include "windowkit.h"

namespace {

// Used as the PDF creator, as the title of message boxes and dialogs, and as the fallback file
// name.
const QString kTitle = QStringLiteral("Vintrelo");

PrinterChoice& sessionChoice() {
    // A function-local static, so the choice lasts for the rest of the process; setPrinterChoice
    // and printerChoice copy it in and out.
    static PrinterChoice choice;
    return choice;
}

// The layout must be set before painting begins, because the page size and margins fix the
// device's printable area.
void setUpPage(QPagedPaintDevice& device, PageOrientation orientation) {
    const QPageSize& chosen = sessionChoice().pageSize;
    device.setPageLayout(QPageLayout(
        chosen.isValid() ? chosen : QPageSize(QPageSize::A4),
        orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

QString suggestedPdfPath(const PrintJob& job) {
    QString name = job.suggestedFileName.trimmed();
    // Characters that Windows forbids in file names, plus control characters, each become `_`:
    // `Cave: red/white` turns into `Cave_ red_white`. A name that is blank after trimming becomes
    // `Vintrelo`.
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|\x00-\x1f])"));
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty())
        name = kTitle;
    const QString folder = pdfFolder(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath());
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

QString choosePdfWithDialog(const QString& suggested, QWidget* parent, bool english) {
    QFileDialog dialog(nullptr, english ? QStringLiteral("Save as PDF")
                                        : QStringLiteral("Enregistrer en PDF"));
    keepOver(&dialog, parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    // If the user types a name without an extension, the default suffix adds `.pdf`.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(suggested);
    if (execModal(dialog) != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

// A computer without any printer can still keep what the user asked to print.
bool saveAsPdfInstead(const PrintJob& job, const PrintOptions& options) {
    const bool en = options.english;
    const QString question =
        en ? QStringLiteral("No printer is installed.\nDo you want to save the document as a "
                            "PDF file?")
           : QStringLiteral("Aucune imprimante n'est installée.\nVoulez-vous enregistrer le "
                            "document dans un fichier PDF ?");
    if (!uiSink().question(kTitle, question, en ? QStringLiteral("Yes") : QStringLiteral("Oui"),
                           en ? QStringLiteral("No") : QStringLiteral("Non")))
        return false;
    const QString suggested = suggestedPdfPath(job);
    const QString path = options.choosePdfPath ? options.choosePdfPath(suggested)
                                               : choosePdfWithDialog(suggested, options.parent, en);
    if (path.isEmpty())
        return false;
    bool written = false;
    QString why;
    {
        // The wait cursor is scoped to the write alone, so it is gone before the message box
        // appears.
        WaitCursor wait;
        written = writeJobToPdf(job, path, &why);
    }
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!written) {
        uiSink().warning(kTitle,
                         (en ? QStringLiteral("The PDF file could not be written:\n%1\n\n%2")
                             : QStringLiteral("Le fichier PDF n'a pas pu être écrit :\n%1\n\n%2"))
                             .arg(shown, why));
    } else {
        uiSink().warning(kTitle, (en ? QStringLiteral("The document was saved in the PDF file:\n%1")
                                     : QStringLiteral("Le document a été enregistré dans le "
                                                      "fichier PDF :\n%1"))
                                     .arg(shown));
    }
    return written;
}

bool paintDocument(const PaintedDocument& document, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // A missing layout counts as zero pages. In that case the painter still begins and ends, and
    // no page is drawn.
    const int pages = document.layout ? document.layout(painter) : 0;
    bool ok = true;
    for (int page = 0; page < pages && ok; ++page) {
        // A new page comes before every page except the first. If it fails, painting stops and the
        // whole job fails.
        if (page > 0 && !device.newPage()) {
            ok = false;
            break;
        }
        // Saving and restoring the painter keeps pens, fonts and transforms set on one page from
        // carrying over to the next.
        painter.save();
        if (document.paintPage)
            document.paintPage(painter, page, pages);
        painter.restore();
    }
    return painter.end() && ok;
}

PrintJob jobOf(const PaintedDocument& document) {
    // The paint callback holds `document` by reference, so the job must not outlive it;
    // printDocument and renderDocumentToPdf use it only within their own call.
    return {document.documentName, document.documentName, document.orientation,
            [&document](QPagedPaintDevice& device) { return paintDocument(document, device); }};
}

} // namespace

void setPrinterChoice(const PrinterChoice& choice) {
    sessionChoice() = choice;
}

PrinterChoice printerChoice() {
    return sessionChoice();
}

QString targetPrinterName(const QStringList& installed, const QString& defaultName,
                          const QString& chosen) {
    // Example: with installed {A, B}, default B and chosen C, C is not installed, so the result is
    // B. An empty list gives an empty name.
    if (!chosen.isEmpty() && installed.contains(chosen))
        return chosen;
    if (!defaultName.isEmpty() && installed.contains(defaultName))
        return defaultName;
    return installed.value(0);
}

static QPrinterInfo targetPrinter() {
    return QPrinterInfo::printerInfo(targetPrinterName(QPrinterInfo::availablePrinterNames(),
                                                       QPrinterInfo::defaultPrinterName(),
                                                       sessionChoice().printerName));
}

PageMetrics PageMetrics::of(const QPainter& painter) {
    PageMetrics m;
    if (const QPaintDevice* device = painter.device()) {
        // Logical DPI divided by 25.4 gives device units per millimetre: 1200 dpi works out to
        // about 47.24. Without a device, the defaults of 1 unit per mm and a zero area remain.
        m.mmX = device->logicalDpiX() / 25.4;
        m.mmY = device->logicalDpiY() / 25.4;
        m.width = device->width();
        m.height = device->height();
    }
    return m;
}

bool writeJobToPdf(const PrintJob& job, const QString& path, QString* why) {
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    bool painted = false;
    {
        // The writer lives in its own scope and is destroyed before the file is committed or
        // cancelled.
        QPdfWriter writer(&file);
        writer.setCreator(kTitle);
        writer.setTitle(job.documentName);
        setUpPage(writer, job.orientation);
        painted = job.paint && job.paint(writer);
    }
    if (!painted) {
        // Dropping the partly written file means an earlier PDF at `path` survives.
        file.cancelWriting();
        return fail(QStringLiteral("the pages could not be drawn"));
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

QString pdfFolder(const QString& documents, const QString& home) {
    // The documents folder is tried first, then the home folder; empty strings and paths that are
    // not folders are skipped.
    for (const QString& folder : {documents, home}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::currentPath();
}

bool printJob(const PrintJob& job, bool preview, const PrintOptions& options) {
    if (preview) {
        // Printed from the preview, the document goes to the set-up's printer too.
        const QPrinterInfo target = targetPrinter();
        QPrinter printer(QPrinter::HighResolution);
        if (!target.isNull())
            printer.setPrinterName(target.printerName());
        printer.setDocName(job.documentName);
        setUpPage(printer, job.orientation);
        // The dialog emits paintRequested whenever it needs pages, and each time the job is
        // painted onto the dialog's printer. The result of that painting is ignored, and the
        // function returns true once the dialog closes.
        QPrintPreviewDialog dialog(&printer, nullptr);
        keepOver(&dialog, options.parent);
        dialog.setWindowTitle(job.documentName.isEmpty() ? kTitle : job.documentName);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&job](QPrinter* target) {
                             WaitCursor wait;
                             if (job.paint)
                                 job.paint(*target);
                         });
        execModal(dialog);
        return true;
    }

    const QPrinterInfo target = targetPrinter();
    // A null QPrinterInfo means no printer is installed, which is when the PDF offer is made.
    if (target.isNull())
        return saveAsPdfInstead(job, options);
    QPrinter printer(target, QPrinter::HighResolution);
    printer.setDocName(job.documentName);
    setUpPage(printer, job.orientation);
    bool printed = false;
    {
        WaitCursor wait;
        printed = job.paint && job.paint(printer);
    }
    if (!printed) {
        uiSink().warning(kTitle, options.english
                                     ? QStringLiteral("Printing could not start.")
                                     : QStringLiteral("L'impression n'a pas pu démarrer."));
    }
    return printed;
}

QFont documentFont(const QString& family) {
    QFont f(family);
    // Turning off shaping stops ligatures from merging letters in the PDF text, as explained with
    // the declaration.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

bool printDocument(const PaintedDocument& document, bool preview, const PrintOptions& options) {
    return printJob(jobOf(document), preview, options);
}

bool renderDocumentToPdf(const PaintedDocument& document, const QString& path) {
    return writeJobToPdf(jobOf(document), path);
}
