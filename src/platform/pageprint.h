#pragma once
// Printed documents whose pages are painted by the caller (labels, advice sheets), and the one
// way every printed document leaves the program: a preview through the modal sink, or the
// printer of the session's printer set-up (the default printer until then), or, when no printer
// is installed, a PDF file the user agrees to (the user is then told where it went, or why it
// could not be written). Pages are A4 (or the paper of the set-up) with
// 10 mm margins; painting is in device units, origin at the top-left printable corner.

#include <QFont>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <functional>

#include "waitcursor.h"

class QPagedPaintDevice;
class QPainter;
class QWidget;

enum class PageOrientation { Portrait, Landscape };

// The printer and paper chosen in the printer set-up. As with the system's set-up dialog, the
// choice holds for the rest of the session. An empty name: the default printer; an invalid
// page size: A4.
struct PrinterChoice {
    QString printerName;
    QPageSize pageSize;
};
void setPrinterChoice(const PrinterChoice& choice);
PrinterChoice printerChoice();
// The printer a document goes to among those installed: the chosen one while it is installed,
// else the default one, else the first; empty when none is installed.
QString targetPrinterName(const QStringList& installed, const QString& defaultName,
                          const QString& chosen);

struct PrintOptions {
    bool english = false;
    QWidget* parent = nullptr;
    // Where to save the PDF when no printer is installed; an empty answer cancels. When unset,
    // a file dialog is shown through the modal sink.
    std::function<QString(const QString& suggestedName)> choosePdfPath;
};

// The font every printed document writes with. Shaping is turned off for scripts that do not
// need it, so "fi" stays two letters in the PDF's text (a search for "fils" finds it) whatever
// ligatures the installed fonts offer.
QFont documentFont(const QString& family);

// Millimetres in the units of the device a painter works on, and the printable area.
struct PageMetrics {
    double mmX = 1;
    double mmY = 1;
    double width = 0;
    double height = 0;
    static PageMetrics of(const QPainter& painter);
};

struct PaintedDocument {
    // The printer's job name, the PDF's title and the suggested PDF file name.
    QString documentName;
    PageOrientation orientation = PageOrientation::Portrait;
    // Lays the document out with the painter of the device it is printed on (a printer and a
    // PDF measure fonts differently) and returns its page count. Called once per printing.
    std::function<int(QPainter&)> layout;
    // Paints one page, 0-based, after `layout` ran with the same painter.
    std::function<void(QPainter&, int page, int pageCount)> paintPage;
};

// Previews the document (through the modal sink) or sends it to the default printer; with no
// printer installed, offers to save it as a PDF. True when it was shown, printed or saved.
bool printDocument(const PaintedDocument& document, bool preview, const PrintOptions& options = {});
// Writes the document as a PDF; the file appears under `path` only once it is complete.
bool renderDocumentToPdf(const PaintedDocument& document, const QString& path);

// The plumbing shared by every kind of printed document: one callback paints all the pages onto
// a device whose page layout is already set (false when painting failed).
struct PrintJob {
    QString documentName;
    QString suggestedFileName; // without folder or extension; empty: "Vintrelo"
    PageOrientation orientation = PageOrientation::Portrait;
    std::function<bool(QPagedPaintDevice&)> paint;
};

bool printJob(const PrintJob& job, bool preview, const PrintOptions& options);
// False, with the system's reason in `why` when given, when the file could not be written.
bool writeJobToPdf(const PrintJob& job, const QString& path, QString* why = nullptr);

// The folder the PDF save dialog starts in: the documents folder when there is one, else the
// home folder, else the current folder. Never one that does not exist.
QString pdfFolder(const QString& documents, const QString& home);
