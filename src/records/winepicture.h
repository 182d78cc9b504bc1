#pragma once
// The picture of a wine record (usually its label) with its four buttons: clear, view, paste
// and load from a file.
//
// A photo kept as a raw bitmap weighs tens of megabytes; so a picture that comes from a file
// or the clipboard is stored as a JPEG of quality 90 no larger than 1600 pixels on its long
// side, unless the file's own JPEG or PNG bytes are smaller still, in which case they are kept
// as they came. Pictures already stored in any format the data module recognises are shown and
// kept unchanged.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QVariant>
#include <span>

#include "winewindow.h"

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

inline constexpr int pictureLongSide = 1600;
inline constexpr int pictureJpegQuality = 90;

// The JPEG the rule above makes of a picture (transparent parts on white).
QByteArray jpegForStorage(const QImage& image);
// The bytes to store for a picture read from `original` (the bytes of a file; empty for a
// pasted picture).
QByteArray pictureForStorage(const QImage& image, const QByteArray& original = {});
// Writes the stored bytes to a new temporary file named after their real format; its path, or
// an empty text when it cannot be written. The file stays while the viewer may read it, and is
// removed when the program ends.
QString writePictureToTempFile(const QByteArray& stored);
// Removes every file written above (done by itself when the program ends).
void removeViewedPictures();
// The picture file dialog's filter: every format this platform can read.
QStringList pictureFileFilters();

class WinePicture : public QObject {
    Q_OBJECT
public:
    explicit WinePicture(QWidget* window);

    // The picture column's value: shown, and kept as it is until the user changes it.
    void setFieldValue(const QVariant& field);
    // What to store: no value when there is no picture.
    QVariant fieldValue() const;
    bool isEmpty() const { return stored_.isEmpty(); }
    // The user changed the picture since the field was shown.
    bool changed() const { return changed_; }
    const QImage& image() const { return image_; }

    // ---- the design's handlers
    void Button1Click(); // clear
    void Button2Click(); // view in the desktop's viewer
    void Button3Click(); // paste from the clipboard
    void Button4Click(); // load from a file
    // The file part of Button4Click: false (and the platform's reason shown) when the file
    // cannot be read as a picture; the picture then stays as it was.
    bool loadFile(const QString& path);

    // ---- controls, as the design names them
    QFrame* TabSheet4 = nullptr; // the page
    QScrollArea* scrollBox = nullptr;
    QLabel* image_vin = nullptr;
    QPushButton* clearPictureButton = nullptr;
    QPushButton* viewPictureButton = nullptr;
    QPushButton* pastePictureButton = nullptr;
    QPushButton* loadPictureButton = nullptr;

    static std::span<const ControlText> texts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setPicture(const QImage& image, const QByteArray& stored);
    void showPicture();

    QImage image_;
    QByteArray stored_;
    bool changed_ = false;
};
