/*
 * Runs the label printing window: a count of 1 to 80, a choice between the text label and the
 * picture label, and a preview painted from the same content that will print. The constructor
 * builds the controls, then FormCreate sets the captions, picks the text label and draws the first
 * preview. Each later change of format redraws the preview. OK reads the wine from base_cave
 * again, prints and closes, while a database error keeps the window open. Form_sticker points at
 * the window from construction until its own destructor.
 */
#include "Usticker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "base/windowstyle.h"
#include "database/Udata.h"
#include "stickerlabel.h"

TForm_sticker* Form_sticker = nullptr;

namespace {

// The size handed to styleWindow in the constructor.
constexpr QSize designedSize(460, 360);

// Auto-default is off so a focused button does not take Enter for itself; Enter goes to the
// callback given to styleWindow.
QPushButton* button(const char* name, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---------------------------------------------------------------- StickerPreview

class StickerPreview : public QWidget {
public:
    explicit StickerPreview(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setContent(const StickerContent& content) {
        content_ = content;
        update();
    }
    QSize sizeHint() const override { return {380, 200}; }
    QSize minimumSizeHint() const override { return {190, 100}; }

protected:
    // Fits the label's millimetre size into the widget minus a 6 px margin per side, keeping its
    // shape. A label twice as wide as high in a 392×212 widget gets 380×190 and is centred. The
    // shadow is filled first, 4 px down and right, so only its right and bottom edges show past
    // the white label. mmX and mmY are pixels per millimetre of the scaled label, while width and
    // height are the whole widget's.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        QSizeF size(stickerWidthMm, stickerHeightMm);
        size.scale(QSizeF(this->size()) - QSizeF(12, 12), Qt::KeepAspectRatio);
        QRectF frame(QPointF(), size);
        frame.moveCenter(QRectF(rect()).center());
        p.fillRect(frame.translated(4, 4), QColor(0, 0, 0, 90));
        p.fillRect(frame, Qt::white);
        PageMetrics m;
        m.mmX = size.width() / stickerWidthMm;
        m.mmY = size.height() / stickerHeightMm;
        m.width = width();
        m.height = height();
        paintSticker(p, m, frame, content_);
    }

private:
    StickerContent content_;
};

// ---------------------------------------------------------------- StickerFormatGroup

StickerFormatGroup::StickerFormatGroup(QWidget* parent)
    : QGroupBox(parent), buttons_(new QButtonGroup(this)) {
    // Ids 0 and 1 match the item indexes, so itemIndex is checkedId, which is -1 while neither
    // button is checked.
    auto* row = new QHBoxLayout(this);
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(this);
        buttons_->addButton(radio, i);
        row->addWidget(radio);
    }
    row->addStretch();
}

int StickerFormatGroup::itemIndex() const {
    return buttons_->checkedId();
}

// An index with no button leaves the current choice unchanged.
void StickerFormatGroup::setItemIndex(int index) {
    if (QAbstractButton* b = buttons_->button(index))
        b->setChecked(true);
}

// Null for an index with no button.
QRadioButton* StickerFormatGroup::item(int index) const {
    return qobject_cast<QRadioButton*>(buttons_->button(index));
}

// ---------------------------------------------------------------- TForm_sticker

TForm_sticker::TForm_sticker(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_sticker"));
    // Set before FormCreate so the pointer is valid while the window fills itself.
    Form_sticker = this;
    buildControls();
    FormCreate();
    // Enter prints, Escape closes (the design's FormKeyDown and FormKeyPress); F1 opens the guide.
    styleWindow(
        this, designedSize, [this] { LMDShapeButton1Click(); }, [this] { LMDShapeButton2Click(); });
}

// Only cleared when it still names this window, so a newer window keeps its pointer.
TForm_sticker::~TForm_sticker() {
    if (Form_sticker == this)
        Form_sticker = nullptr;
}

void TForm_sticker::buildControls() {
    auto* main = new QVBoxLayout(this);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    nb_sticker = new QSpinBox(this);
    nb_sticker->setObjectName(QStringLiteral("nb_sticker"));
    // The count stays between 1 and 80.
    nb_sticker->setRange(1, 80);
    nb_sticker->setValue(1);
    // The arrows (and the arrow keys) change the count; its text cannot be typed over.
    if (auto* text = nb_sticker->findChild<QLineEdit*>())
        text->setReadOnly(true);
    auto* count = new QHBoxLayout;
    count->addWidget(Label2);
    count->addWidget(nb_sticker);
    count->addStretch();
    main->addLayout(count);

    select_image = new StickerFormatGroup(this);
    select_image->setObjectName(QStringLiteral("select_image"));
    main->addWidget(select_image);
    preview_ = new StickerPreview(this);
    // Stretch 1 gives the preview all spare height.
    main->addWidget(preview_, 1);

    printButton = button("LMDShapeButton1", this);
    cancelButton = button("LMDShapeButton2", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(printButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    main->addLayout(buttons);

    connect(printButton, &QPushButton::clicked, this, &TForm_sticker::LMDShapeButton1Click);
    connect(cancelButton, &QPushButton::clicked, this, &TForm_sticker::LMDShapeButton2Click);
    // idToggled fires for the button losing the check and the one gaining it; only the gaining one
    // redraws.
    connect(select_image->buttons(), &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            showPreview();
    });
}

void TForm_sticker::FormCreate() {
    setWindowTitle(byLanguage("Impression d'étiquettes", "Print stickers"));
    Label2->setText(
        byLanguage("Nombre d'étiquettes à imprimer :", "Number of stickers to print :"));
    select_image->setTitle(byLanguage("Imprimer :", "Print :"));
    select_image->setToolTip(byLanguage("Choix du format de l'étiquette", "Sticker format"));
    select_image->item(0)->setText(byLanguage("Sans image", "Without image"));
    select_image->item(1)->setText(byLanguage("Avec image", "With image"));
    // Checking index 0 already redraws through idToggled, and the explicit call below redraws once
    // more after every caption is set.
    select_image->setItemIndex(0);
    printButton->setText(QStringLiteral("&OK"));
    printButton->setToolTip(byLanguage("Imprimer les étiquettes", "Print the stickers"));
    cancelButton->setText(byLanguage("A&nnuler", "&Cancel"));
    cancelButton->setToolTip(byLanguage("Annuler", "Cancel"));
    showPreview();
}

// Captions are always filled. With no data module or an inactive base_cave, only the captions come
// back, with no wine fields. The price is taken as the raw field value, not as text. The picture
// is read only for the picture label. An image that fails to load leaves content.picture unset,
// and a loaded one has white turned transparent.
StickerContent TForm_sticker::wineContent(bool withPicture) const {
    StickerContent content;
    content.withPicture = withPicture;
    content.impConso = byLanguage("A boire avant : ", "Best before : ");
    content.impPrix = byLanguage("Prix d'achat : ", "Puchase price : ");
    content.impDev = new_devise();
    if (!Datamodule1 || !Datamodule1->base_cave.active())
        return content;
    // The row as the caller holds it, edits not yet posted included.
    const FbTable& wine = Datamodule1->base_cave;
    content.millesime = wine.text(QStringLiteral("MILLESIME"));
    content.couleur = wine.text(QStringLiteral("COULEUR"));
    content.pays = wine.text(QStringLiteral("PAYS"));
    content.region = wine.text(QStringLiteral("REGION"));
    content.appellation = wine.text(QStringLiteral("APPELLATION"));
    content.domaine = wine.text(QStringLiteral("DOMAINE"));
    content.proprietaire = wine.text(QStringLiteral("PROPRIETAIRE"));
    content.prixAchat = wine.field(QStringLiteral("PRIX_ACHAT"));
    content.anneeConso = wine.text(QStringLiteral("ANNEE_CONSO"));
    if (withPicture) {
        QImage picture;
        LoadPictureFromField(wine.field(QStringLiteral("IMAGE")), picture);
        if (!picture.isNull())
            content.picture = whiteAsTransparent(picture);
    }
    return content;
}

// A database error gives an empty preview instead of an exception out of the event handler.
void TForm_sticker::showPreview() {
    try {
        preview_->setContent(wineContent(select_image->itemIndex() == 1));
    } catch (const fb::Error&) {
        // The preview is a courtesy; printing reports a database that cannot be read.
        preview_->setContent(StickerContent());
    }
}

// With false, the text label is checked before the group is disabled, so the preview switches too
// and the user cannot change it back.
void TForm_sticker::setPictureAvailable(bool available) {
    if (!available)
        select_image->setItemIndex(0);
    select_image->setEnabled(available);
}

// The content is read before the button is disabled, so a read error shows the database message
// and returns with the window still open. After printing, the window is accepted even though the
// button was re-enabled.
void TForm_sticker::LMDShapeButton1Click() {
    if (nb_sticker->value() > 0) {
        StickerContent content;
        try {
            content = wineContent(select_image->itemIndex() == 1);
        } catch (const fb::Error& e) {
            showDatabaseError(e);
            return;
        }
        // A second press while the labels are being prepared would print them twice.
        printButton->setEnabled(false);
        PrintOptions options;
        // The print options follow the interface language: English when anglais is 1.
        options.english = anglais == 1;
        options.parent = this;
        printDocument(stickerDocument(content, nb_sticker->value()), affiche_preview, options);
        printButton->setEnabled(true);
    }
    accept();
}

// Closes without printing.
void TForm_sticker::LMDShapeButton2Click() {
    reject();
}
