#include "referencekit.h"

#include <QLabel>
#include <QPushButton>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "database/dataset.h"
#include "platform/icons.h"

QPushButton* referenceButton(const char* name, QWidget* parent, const char* icon) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    if (icon) {
        button->setIcon(vintreloIcon(QString::fromLatin1(icon)));
        button->setIconSize(QSize(22, 22));
    }
    return button;
}

QLabel* referenceLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

int designed(int pixels) {
    return scale_ecran ? scale(pixels) : pixels;
}

std::function<int(int)> designScale() {
    return [](int a) { return designed(a); };
}

QStringList queryColumn(FbQuery& query, const QStringList& lines, const QVariantList& params) {
    query.close();
    query.setSqlLines(lines);
    query.setParams(params);
    query.setFiltered(false);
    query.open();
    QStringList values;
    for (int r = 0; r < query.recordCount(); ++r)
        values << query.valueAt(r, 0).toString().trimmed();
    query.close();
    query.setParams({});
    return values;
}
