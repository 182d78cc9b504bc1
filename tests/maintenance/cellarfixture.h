#pragma once
// What the backup, restore and migration cases share: a cellar with a little of everything in
// it (pictures, memos, places, history, racks, reference lists) and a reading of every row of
// every table, so that a set written and read back can be compared whole.

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include "base/Uglobale.h"
#include "database/Udata.h"
#include "database/database.h"
#include "database/schema.h"
#include "platform/registry.h"
#include "testcellar.h"

namespace fixture {

inline QByteArray labelPicture(int seed) {
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 120, 230));
    QPainter(&image).fillRect(20 + seed % 50, 20, 60, 40, QColor(0x7b, 0x1e, 0x2c));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// `wines` wines (one in three with a picture), each with its purchase and one consumption, a
// rack, and the reference lists of a new database.
inline void fillCellar(int wines) {
    TDatamodule1& m = *Datamodule1;
    for (int i = 1; i <= wines; ++i) {
        const int purchase = m.get_next_cle_achat();
        QVariantMap wine{
            {"PAYS", "France"},
            {"REGION", i % 2 ? "Bordeaux" : QString::fromUtf8("Vallée du Rhône")},
            {"APPELLATION", QStringLiteral("Appellation %1").arg(i)},
            {"COULEUR", i % 3 ? "Rouge" : "Blanc"},
            {"MILLESIME", QString::number(1990 + i % 30)},
            {"QUANTITE", i % 12 + 1},
            {"DOMAINE", QString::fromUtf8("Château n°%1").arg(i)},
            {"DATE_ACHAT", QDate(2001, 1, 1).addDays(i * 17)},
            {"PRIX_ACHAT", 4.5 + i},
            {"REMARQUES", QStringLiteral("remarque %1\r\nsur deux lignes").arg(i)},
            {"PLACE", QStringLiteral("%1\r\n").arg(QString(206, QChar(u'a' + i % 26)))},
            {"INDICE_ACHETE", purchase}};
        if (i % 3 == 1)
            wine.insert("IMAGE", labelPicture(i));
        addRow(m.base_cave, wine);
        m.execSql(QStringLiteral("INSERT INTO VTRO_PURCHASE (CLE, PAYS, QUANTITE, REMARQUE) "
                                 "VALUES (?, ?, ?, ?)"),
                  {purchase, QStringLiteral("France"), i, QStringLiteral("achat %1").arg(i)});
        m.execSql(QStringLiteral("INSERT INTO VTRO_CONSUME (PAYS, QUANTITE, DATE_CONSO, "
                                 "INDICE_ACHETE, REMARQUE_CONSO) VALUES (?, ?, ?, ?, ?)"),
                  {QStringLiteral("France"), 1, QDate(2020, 5, i % 28 + 1), purchase,
                   QStringLiteral("bu %1").arg(i)});
        m.commitIfIdle();
    }
    m.execSql(QStringLiteral("INSERT INTO VTRO_LOCATION (CASIER, CAVE, LIGNE, COLONNE, "
                             "PROFONDEUR, RANGEMENT) VALUES (?, ?, ?, ?, ?, ?)"),
              {QStringLiteral("Casier A"), QStringLiteral("Cave"), 2, 2, 1,
               QStringLiteral("[ 1][ 1][ 1]*\r\n[ 1][ 2][ 1]-\r\n[ 2][ 1][ 1]-\r\n[ 2][ 2][ 1]0")});
    m.commitIfIdle();
}

// Every row of every table, every column, in key order; pictures by their digest.
inline QStringList everyRow() {
    QStringList out;
    for (const TableDef& t : schemaTables()) {
        fb::Statement st(Datamodule1->transaction(),
                         QStringLiteral("SELECT ") + t.columnNames().join(u',') +
                             QStringLiteral(" FROM ") + t.name + QStringLiteral(" ORDER BY CLE"));
        while (st.fetch()) {
            QStringList cells{t.name};
            for (int c = 0; c < st.columnCount(); ++c) {
                const QVariant v = st.value(c);
                if (v.typeId() == QMetaType::QByteArray)
                    cells << QString::fromLatin1(
                        QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Sha256)
                            .toHex());
                else
                    cells << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
            }
            out << cells.join(u'|');
        }
    }
    Datamodule1->commitIfIdle();
    return out;
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The entries of a folder, hidden ones included, sorted.
inline QStringList entries(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                               QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// A cellar open for the case, with an empty folder "sets" beside it to write sets into.
struct SetsCellar : TestCellar {
    bool ready = check_database();
    QString target = QDir(env.root()).filePath(QStringLiteral("sets"));
    SetsCellar() { QDir().mkpath(target); }
};

// A main option as stored ("Software\Vintrelo\Options"); empty when it was never written.
inline QString option(const QString& name) {
    registry::Key key;
    return key.open(QStringLiteral("Software\\Vintrelo\\Options"), false) ? key.readString(name)
                                                                          : QString();
}

// A small file system of its own mounted on `folder` for the case (full-disk failures); false
// when mounting is not allowed here (the case then skips).
class SmallDisk {
public:
    SmallDisk(const QString& folder, int kilobytes) : folder_(folder) {
        QDir().mkpath(folder);
        mounted_ =
            QProcess::execute(QStringLiteral("mount"),
                              {"-t", "tmpfs", "-o", QStringLiteral("size=%1k").arg(kilobytes),
                               "tmpfs", folder}) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {folder_});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    QString folder_;
    bool mounted_ = false;
};

} // namespace fixture
