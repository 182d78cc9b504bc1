#pragma once
// The label printing window: prints a chosen number of identical labels of the wine on which
// base_cave stands (unsaved changes included), either the text label or the picture label.

#include <QDialog>
#include <QGroupBox>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class StickerPreview;
struct StickerContent;

// The label kinds offered, chosen by index: 0 the text label, 1 the picture label.
class StickerFormatGroup : public QGroupBox {
public:
    explicit StickerFormatGroup(QWidget* parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* item(int index) const;
    QButtonGroup* buttons() const { return buttons_; }

private:
    QButtonGroup* buttons_;
};

class TForm_sticker : public QDialog {
    Q_OBJECT
public:
    explicit TForm_sticker(QWidget* parent = nullptr);
    ~TForm_sticker() override;

    // For the caller, before showing: a wine without picture can only have the text label.
    // False chooses the text label and locks the choice; true lets the user choose.
    void setPictureAvailable(bool available);

    // Handlers, callable as the buttons call them.
    void FormCreate();
    void LMDShapeButton1Click(); // prints nb_sticker labels, then closes
    void LMDShapeButton2Click(); // closes

    QLabel* Label2 = nullptr;
    QSpinBox* nb_sticker = nullptr;             // 1 to 80, by its arrows only
    StickerFormatGroup* select_image = nullptr; // 0 "Sans image", 1 "Avec image"
    QPushButton* printButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    void buildControls();
    // The wine on which base_cave stands, with the captions of the language in force.
    StickerContent wineContent(bool withPicture) const;
    void showPreview();

    StickerPreview* preview_ = nullptr; // the label as it will print
};

// The window while it exists (one at a time, opened modally).
extern TForm_sticker* Form_sticker;
