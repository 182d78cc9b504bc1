#pragma once
// The list of the wine choice: the appellations of the reference table, or those of which the
// cellar holds wines, narrowed by a colour and a country. The texts are bound, never pasted.

#include <QString>
#include <QStringList>
#include <QVariant>

struct ChoixvQuery {
    QStringList lines;
    QVariantList params;
};

// `couleur` and `pays` empty for "all"; `orderField` one of APPELLATION, COULEUR, PAYS, REGION
// (empty for no order) and `descending` its direction.
ChoixvQuery choixvQuery(bool cellarOnly, const QString& couleur, const QString& pays,
                        const QString& orderField, bool descending);
