/*
 * Turns images into the bytes kept in the record, checks that JPEG files are whole, writes stored
 * pictures to temporary files for the desktop viewer, and runs the picture page. WinePicture holds
 * the decoded image, the stored bytes and a changed flag. setPicture is the one path that sets all
 * three and redraws; field loading, paste, file loading and clearing all go through it. The label
 * is fitted again whenever the scroll box's viewport is resized. Temporary files are listed and
 * removed when the application ends.
 */
#include "winepicture.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include "base/helpers.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "platform/filechooser.h"
#include "platform/windowkit.h"

namespace {

// Each row gives an object name, the French and English caption, then the French and English hint;
// the picture label has a hint only.
const ControlText pictureTexts[] = {
    {"Button3", "&Coller", "&Paste", "Copie d'une image", "Paste an image"},
    {"Button4", "&Fichier", "&Open", "Ouvre un fichier", "Open a file"},
    {"Button1", "&Efface", "&Clear", "Efface l'image", "Clear image"},
    {"Button2", "&Ouvrir", "&Open", "Ouvrir l'image", "Open image"},
    {"image_vin", nullptr, nullptr, "Image du vin", "Wine picture"},
};

// A size whose longer side is within pictureLongSide is kept. A larger one is scaled to fit a
// square of that side, keeping its ratio: with a limit L, a 2L × L image becomes L × L/2.
QSize boundedSize(const QSize& size) {
    if (std::max(size.width(), size.height()) <= pictureLongSide)
        return size;
    return size.scaled(pictureLongSide, pictureLongSide, Qt::KeepAspectRatio);
}

QPushButton* pictureButton(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so pressing Return in the window does not press a picture button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// A null image gives empty bytes.
QByteArray jpegForStorage(const QImage& image) {
    if (image.isNull())
        return {};
    QImage picture = image;
    const QSize target = boundedSize(picture.size());
    if (target != picture.size())
        picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // JPEG has no alpha channel, so the picture is painted onto a white RGB32 image and
    // transparent areas come out white.
    if (picture.hasAlphaChannel()) {
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
        painter.end();
        picture = flat;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", pictureJpegQuality);
    return bytes;
}

// The file's own bytes are kept when they are JPEG or PNG and no larger than the re-encoded JPEG:
// a 90 KB JPEG against a 120 KB re-encode is kept, while a 300 KB PNG gives way to the JPEG.
QByteArray pictureForStorage(const QImage& image, const QByteArray& original) {
    const QByteArray jpeg = jpegForStorage(image);
    const int kind = GetGraphicType(original);
    if ((kind == graphic_jpeg || kind == graphic_png) && original.size() <= jpeg.size())
        return original;
    return jpeg;
}

namespace {

// One list for the whole process, filled by writePictureToTempFile.
QStringList& viewedPictures() {
    static QStringList files;
    return files;
}

} // namespace

// Registered to run when the application ends, so that the viewer can still read the files while
// the program runs.
void removeViewedPictures() {
    for (const QString& file : std::as_const(viewedPictures()))
        QFile::remove(file);
    viewedPictures().clear();
}

namespace {

// Whether JPEG bytes run to their end-of-image marker: a file cut short still decodes, into a
// grey band, so it has to be checked apart. Bytes that are not JPEG count as whole.
bool jpegIsWhole(const QByteArray& bytes) {
    const auto at = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    const qsizetype size = bytes.size();
    // Fewer than 4 bytes, or no FF D8 start-of-image at the front, means the bytes are not JPEG.
    if (size < 4 || at(0) != 0xFF || at(1) != 0xD8)
        return true;
    qsizetype pos = 2;
    while (pos + 1 < size) {
        if (at(pos) != 0xFF)
            return false; // not a marker where one must be
        while (pos + 1 < size && at(pos + 1) == 0xFF)
            ++pos; // fill bytes
        if (pos + 1 >= size)
            return false;
        const unsigned char marker = at(pos + 1);
        if (marker == 0xD9)
            return true; // end of image
        // The TEM marker and the restart markers have no length field after them.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2; // markers without a length
            continue;
        }
        if (pos + 3 >= size)
            return false;
        // Big-endian length that counts its own two bytes: 0x00 0x11 gives 17, so the segment
        // takes 2 + 17 bytes from the marker. A length below 2 or past the end means the file is
        // cut short.
        const qsizetype length = (qsizetype(at(pos + 2)) << 8) | at(pos + 3);
        if (length < 2 || pos + 2 + length > size)
            return false;
        pos += 2 + length;
        // Only a start of scan is followed by coded data, which has to be skipped byte by byte.
        if (marker != 0xDA)
            continue;
        // Coded data after a start of scan, up to the next marker (0xFF 0x00 is a data byte,
        // 0xFF 0xD0 to 0xD7 restart markers within the data).
        while (pos + 1 < size) {
            // The scan stops on a real marker and leaves pos on its FF for the outer loop.
            if (at(pos) == 0xFF && at(pos + 1) != 0x00 &&
                !(at(pos + 1) >= 0xD0 && at(pos + 1) <= 0xD7))
                break;
            ++pos;
        }
    }
    // Bytes ran out before an end-of-image marker.
    return false;
}

} // namespace

QString writePictureToTempFile(const QByteArray& stored) {
    // The desktop's viewer reads picture files, so a bitmap goes without its graphic header.
    const QByteArray bytes = pictureFileBytes(stored);
    const QString extension = pictureExtension(GetGraphicType(bytes));
    // Bytes that are empty or of no known type give an empty path, and nothing is written.
    if (bytes.isEmpty() || extension.isEmpty())
        return {};
    // QTemporaryFile replaces the XXXXXX with unique characters; the extension is kept so the
    // viewer knows the type.
    QTemporaryFile file(
        QDir(QDir::tempPath()).filePath(QStringLiteral("vintrelo-XXXXXX") + extension));
    // The viewer reads the file after we return.
    file.setAutoRemove(false);
    // A failed open or a short write returns an empty path.
    if (!file.open() || file.write(bytes) != bytes.size())
        return {};
    file.close();
    // The static initialiser runs once, so removeViewedPictures is registered only with the first
    // file written.
    static const bool removedAtTheEnd = [] {
        qAddPostRoutine(removeViewedPictures);
        return true;
    }();
    Q_UNUSED(removedAtTheEnd);
    viewedPictures() << file.fileName();
    return file.fileName();
}

QStringList pictureFileFilters() {
    QStringList patterns;
    // One pattern per format Qt can read, such as "*.png", followed by a catch-all filter.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return {byLanguage(QStringLiteral("Images"), QStringLiteral("Pictures")) +
                QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'),
            byLanguage(QStringLiteral("Tous les fichiers (*)"), QStringLiteral("All files (*)"))};
}

std::span<const ControlText> WinePicture::texts() {
    return pictureTexts;
}

WinePicture::WinePicture(QWidget* window) : QObject(window) {
    TabSheet4 = new QFrame(window);
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    auto* layout = new QVBoxLayout(TabSheet4);
    scrollBox = new QScrollArea(TabSheet4);
    scrollBox->setObjectName(QStringLiteral("scrollBox"));
    scrollBox->setAlignment(Qt::AlignCenter);
    scrollBox->setWidgetResizable(true);
    image_vin = new QLabel(scrollBox);
    image_vin->setObjectName(QStringLiteral("image_vin"));
    image_vin->setAlignment(Qt::AlignCenter);
    // The picture is fitted to the box, so the label must never ask for more room.
    image_vin->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    image_vin->setStyleSheet(QStringLiteral("QLabel { background: #f4efe6; }"));
    scrollBox->setWidget(image_vin);
    // Watching the viewport lets a resize fit the picture again.
    scrollBox->viewport()->installEventFilter(this);
    layout->addWidget(scrollBox, 1);

    clearPictureButton = pictureButton(TabSheet4, "Button1");
    viewPictureButton = pictureButton(TabSheet4, "Button2");
    pastePictureButton = pictureButton(TabSheet4, "Button3");
    loadPictureButton = pictureButton(TabSheet4, "Button4");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b :
         {pastePictureButton, loadPictureButton, clearPictureButton, viewPictureButton})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(clearPictureButton, &QPushButton::clicked, this, &WinePicture::Button1Click);
    connect(viewPictureButton, &QPushButton::clicked, this, &WinePicture::Button2Click);
    connect(pastePictureButton, &QPushButton::clicked, this, &WinePicture::Button3Click);
    connect(loadPictureButton, &QPushButton::clicked, this, &WinePicture::Button4Click);
    applyControlTexts(window, texts());
}

// setPicture marks the picture changed, so the flag is cleared afterwards: loading from the record
// is not an edit. A null field leaves the stored bytes empty.
void WinePicture::setFieldValue(const QVariant& field) {
    QImage picture;
    LoadPictureFromField(field, picture);
    const bool none = !field.isValid() || field.isNull();
    setPicture(picture, none ? QByteArray() : field.toByteArray());
    changed_ = false;
}

// Empty bytes give a null value, so a cleared picture is written as null.
QVariant WinePicture::fieldValue() const {
    return stored_.isEmpty() ? QVariant() : QVariant(stored_);
}

void WinePicture::setPicture(const QImage& image, const QByteArray& stored) {
    image_ = image;
    stored_ = stored;
    changed_ = true;
    showPicture();
}

void WinePicture::showPicture() {
    if (image_.isNull()) {
        image_vin->clear();
        return;
    }
    // Shown whole in the box; only a picture smaller than the box keeps its own size.
    const QSize box = scrollBox->viewport()->size() - QSize(4, 4);
    QSize shown = image_.size();
    if (shown.width() > box.width() || shown.height() > box.height())
        shown = shown.scaled(box.expandedTo(QSize(16, 16)), Qt::KeepAspectRatio);
    image_vin->setPixmap(
        QPixmap::fromImage(image_.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool WinePicture::eventFilter(QObject* watched, QEvent* event) {
    // Only redraws when there is a picture; the event is passed on either way.
    if (watched == scrollBox->viewport() && event->type() == QEvent::Resize && !image_.isNull())
        showPicture();
    return QObject::eventFilter(watched, event);
}

void WinePicture::Button1Click() {
    setPicture(QImage(), QByteArray());
}

void WinePicture::Button2Click() {
    if (isEmpty()) {
        err(QStringLiteral("L'image est vide"), 90);
        return;
    }
    // The viewer gets the stored bytes, not the scaled pixmap on screen.
    const QString path = writePictureToTempFile(stored_);
    if (!path.isEmpty())
        openDocument(path);
}

void WinePicture::Button3Click() {
    const QImage pasted = QGuiApplication::clipboard()->image();
    if (pasted.isNull()) {
        err(QStringLiteral("Le presse-papier ne contient aucune image"), 62);
        return;
    }
    // A pasted image has no file bytes, so its stored form comes only from the image itself.
    setPicture(pasted, pictureForStorage(pasted));
}

void WinePicture::Button4Click() {
    // The working folder is saved first and set back after the chooser, whatever folder the
    // chooser leaves current.
    const QString folder = QDir::currentPath();
    const QString path =
        fileChooser().openFile(TabSheet4->window(),
                               byLanguage(QStringLiteral("Ouvrir un fichier image"),
                                          QStringLiteral("Open a picture file")),
                               pictureFileFilters());
    if (!path.isEmpty())
        loadFile(path);
    QDir::setCurrent(folder);
}

bool WinePicture::loadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err(file.errorString() + QStringLiteral("\n") + path, 0);
        return false;
    }
    const QByteArray original = file.readAll();
    QBuffer buffer;
    buffer.setData(original);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Photos carry their orientation apart from their pixels.
    reader.setAutoTransform(true);
    // Big photos are decoded straight to the stored size, which JPEG does cheaply.
    const QSize full = reader.size();
    // Only done when the reader knows the size and it is over the limit.
    if (full.isValid() && boundedSize(full) != full)
        reader.setScaledSize(boundedSize(full));
    const QImage picture = reader.read();
    if (picture.isNull()) {
        err(reader.errorString() + QStringLiteral("\n") + path, 0);
        return false;
    }
    // A picture cut short decodes all the same, with its missing part grey; its broken bytes
    // would be stored as they came. It is as unreadable as any other.
    if (!jpegIsWhole(original)) {
        err(QCoreApplication::translate("QImageReader", "Unable to read image data") +
                QStringLiteral("\n") + path,
            0);
        return false;
    }
    // The original file bytes may be kept as they are when they beat the re-encoded JPEG.
    setPicture(picture, pictureForStorage(picture, original));
    return true;
}
