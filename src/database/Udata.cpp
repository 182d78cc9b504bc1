/*
 * Holds the attachment to the cellar database, its twelve tables and eleven shared queries, and
 * the single transaction they all work in. The transaction is started on first use. commitIfIdle
 * ends it between user actions, and beginAction, commitAction and rollbackAction nest a counted
 * action so that several writes commit together. ActionScope ties one action to a C++ scope. Free
 * functions identify and load stored pictures and turn database failures into the text shown to
 * the user; guardedCommand and quietly catch only fb::Error.
 */
#include "Udata.h"

#include <QRegularExpression>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "filters.h"

TDatamodule1::TDatamodule1()
    : base_cave(*this, QStringLiteral("VTRO_CAVE")),
      base_appellation(*this, QStringLiteral("VTRO_APPELLATION")),
      base_domaine(*this, QStringLiteral("VTRO_DOMAINE")),
      base_achete(*this, QStringLiteral("VTRO_PURCHASE")),
      base_location(*this, QStringLiteral("VTRO_LOCATION")),
      base_consome(*this, QStringLiteral("VTRO_CONSUME")),
      base_mature(*this, QStringLiteral("VTRO_MATURE")),
      base_couleur(*this, QStringLiteral("VTRO_COLOUR")),
      base_note(*this, QStringLiteral("VTRO_NOTE")),
      base_pays(*this, QStringLiteral("VTRO_COUNTRY")),
      base_volume(*this, QStringLiteral("VTRO_FORMAT")),
      base_region(*this, QStringLiteral("VTRO_REGION")),
      query_livre(*this), query_achat(*this), query_conso(*this), query_livrefiltre(*this),
      query_appel(*this), query_choixv(*this), query_domaine(*this), query_rack(*this),
      query_stat(*this), query_stat2(*this), Query_compte(*this) {
    // The book, purchase and consumption queries get their record filter and an after-open
    // preparation here, before any SQL is set. The purchase and consumption queries also share
    // equal memos.
    query_livre.setFilter(Query_livreFilterRecord);
    query_livre.setAfterOpen(prepareLivreSearch);
    query_achat.setFilter(query_achatFilterRecord);
    query_achat.setAfterOpen(prepareHistorySearch);
    query_achat.setShareEqualMemos(true);
    query_conso.setFilter(query_consoFilterRecord);
    query_conso.setAfterOpen(prepareHistorySearch);
    query_conso.setShareEqualMemos(true);
    query_livre.setSql(QStringLiteral("select * from VTRO_CAVE order by couleur asc,region asc,millesime asc"));
    query_stat.setSql(QStringLiteral(
        "select CAST(REGION AS VARCHAR(50)) as COL1,COULEUR as COL2,Count(*) as CPT,sum(QUANTITE) as "
        "QTE,sum(PRIX_ACHAT*QUANTITE) as MONT from VTRO_CAVE group by COL1,COL2"));
    query_stat2.setSql(QStringLiteral(
        "select Couleur as col3,Count(*) as cpt,sum(Quantite) as qte,sum(prix_achat*quantite) as mont "
        "from VTRO_CAVE group by Couleur"));
}

// A destructor must not throw, so a failure while closing is swallowed here.
TDatamodule1::~TDatamodule1() {
    try {
        disconnect();
    } catch (const fb::Error&) {
        // Ending the program: a connection that cannot be closed cleanly is dropped.
    }
}

// The order of this list is the order in which disconnect closes the tables and rollbackAction
// refreshes them.
std::vector<FbTable*> TDatamodule1::tables() {
    return {&base_cave,   &base_appellation, &base_domaine, &base_achete,
            &base_location, &base_consome,   &base_mature,  &base_couleur,
            &base_note,   &base_pays,        &base_volume,  &base_region};
}

namespace {

fb::ConnectionParams connectionParams(const QString& path) {
    fb::ConnectionParams p;
    p.path = path;
    p.user = database_user;
    p.password = database_password;
    p.charset = QStringLiteral("ISO8859_1");
    return p;
}

} // namespace

// Disconnecting first commits the pending work on the previous database, unless an action was
// open, in which case it is rolled back. That happens before the new file is attached.
void TDatamodule1::connect(const QString& path) {
    disconnect();
    IB_database = fb::Attachment::attach(connectionParams(path));
    databaseName_ = path;
}

void TDatamodule1::createDatabase(const QString& path) {
    disconnect();
    fb::ConnectionParams p = connectionParams(path);
    p.pageSize = 4096;
    // The texts are ISO 8859-1 bytes; the file says so, so that other tools read its accents
    // right. (Files made before declared none and keep working: the connection's character
    // set carries the same bytes.)
    p.defaultCharset = QStringLiteral("ISO8859_1");
    IB_database = fb::Attachment::create(p);
    databaseName_ = path;
}

// Datasets are closed before the transaction they read through is ended. The action depth is reset
// even when there was no transaction, so the next session starts outside any action.
void TDatamodule1::disconnect() {
    for (FbTable* t : tables())
        t->close();
    for (FbQuery* q : {&query_livre, &query_achat, &query_conso, &query_livrefiltre, &query_appel,
                       &query_choixv, &query_domaine, &query_rack, &query_stat, &query_stat2, &Query_compte})
        q->close();
    if (IB_Transaction) {
        // An action still open at this point was not completed: it is not kept.
        if (actionDepth_ > 0)
            IB_Transaction->rollback();
        else
            IB_Transaction->commit();
        IB_Transaction.reset();
    }
    actionDepth_ = 0;
    IB_database.detach();
}

// Throws when the database is not attached, so a dataset used after disconnect fails with a
// database error instead of starting a transaction.
fb::Transaction& TDatamodule1::transaction() {
    if (!IB_database.isOpen())
        throw fb::Error(QStringLiteral("the database is not connected"));
    if (!IB_Transaction)
        IB_Transaction = std::make_unique<fb::Transaction>(IB_database);
    return *IB_Transaction;
}

// Inside an action it does nothing, so helpers that call it, such as the key generators, never
// split an action's writes.
void TDatamodule1::commitIfIdle() {
    if (actionDepth_ > 0 || !IB_Transaction)
        return;
    IB_Transaction->commit();
    IB_Transaction.reset();
}

// Work left pending from outside an action is committed first, so the action's rollback can undo
// only the action's own writes. Nested calls only raise the depth.
void TDatamodule1::beginAction() {
    if (actionDepth_ == 0)
        commitIfIdle();
    ++actionDepth_;
}

// Only the outermost commit ends the transaction. With depth 2, the first call drops the depth to
// 1 and commits nothing. A call with no action open is ignored.
void TDatamodule1::commitAction() {
    if (actionDepth_ == 0)
        return;
    if (--actionDepth_ == 0 && IB_Transaction) {
        IB_Transaction->commit();
        IB_Transaction.reset();
    }
}

void TDatamodule1::rollbackAction() {
    // Any rollback, even from a nested action, abandons the whole action: the depth goes straight
    // to 0.
    actionDepth_ = 0;
    if (IB_Transaction) {
        IB_Transaction->rollback();
        IB_Transaction.reset();
    }
    // Tables may show records of the abandoned action: read them again.
    for (FbTable* t : tables()) {
        if (t->active())
            t->refresh();
    }
}

// Reached without commit() after an exception or an early return, the scope rolls back the whole
// action.
ActionScope::~ActionScope() {
    if (!done_) {
        try {
            module_.rollbackAction();
        } catch (const fb::Error&) {
            // Already unwinding from the failure that matters.
        }
    }
}

void ActionScope::commit() {
    module_.commitAction();
    done_ = true;
}

void TDatamodule1::execSql(const QString& sql, const QVariantList& params) {
    fb::Statement st(transaction(), sql);
    st.bindAll(params);
    st.execute();
}

// With no row, an invalid QVariant is returned; callers such as readPicture test isValid to tell
// that apart from a stored value.
QVariant TDatamodule1::scalar(const QString& sql, const QVariantList& params) {
    fb::Statement st(transaction(), sql);
    st.bindAll(params);
    if (!st.fetch())
        return QVariant();
    return st.value(0);
}

// GEN_ID with a step of 1 advances the generator and returns the new value. The value is used even
// if the surrounding work is later rolled back.
int TDatamodule1::get_next_cle_cave() {
    const QVariant v =
        scalar(QStringLiteral("SELECT GEN_ID(GEN_VTRO_CAVE_ID, 1) AS MyVar FROM RDB$DATABASE"));
    commitIfIdle();
    return v.toInt();
}

int TDatamodule1::get_next_cle_achat() {
    const QVariant v =
        scalar(QStringLiteral("SELECT GEN_ID(GEN_VTRO_PURCHASE_ID, 1) AS MyVar FROM RDB$DATABASE"));
    commitIfIdle();
    return v.toInt();
}

// The generator name cannot be passed as a parameter, so the pattern restricts it to GEN_VTRO_,
// capital letters and _ID before it is pasted into SET GENERATOR.
void TDatamodule1::set_cle(const QString& generator, int value) {
    // The name is pasted into the statement, so only our own generator names are accepted.
    static const QRegularExpression name(QStringLiteral("^GEN_VTRO_[A-Z]+_ID$"));
    if (!name.match(generator).hasMatch())
        throw fb::Error(QStringLiteral("not a generator name: %1").arg(generator));
    fb::executeImmediate(transaction(),
                         QStringLiteral("SET GENERATOR ") + generator + QStringLiteral(" TO ") +
                             QString::number(value));
    commitIfIdle();
}

QByteArray TDatamodule1::readPicture(const QString& table, int cle, const QString& column) {
    // The column and table names pasted into the statement come from the table definitions, not
    // from the caller's strings. A column that is not defined as a picture column throws before
    // any query runs.
    const TableDef& def = tableDef(table);
    const ColumnDef* c = def.column(column);
    if (!c || !c->isPicture())
        throw fb::Error(QStringLiteral("%1.%2 is not a picture column").arg(table, column));
    const QVariant v = scalar(QStringLiteral("SELECT ") + c->name + QStringLiteral(" FROM ") + def.name +
                                  QStringLiteral(" WHERE CLE = ?"),
                              {cle});
    return v.isValid() ? v.toByteArray() : QByteArray();
}

// ---------------------------------------------------------------- pictures

int GetGraphicType(const QByteArray& stream) {
    // Streams of 0 to 2 bytes are not examined. Otherwise the first two bytes are read
    // little-endian: the bytes 0x42, 0x4D give the word 0x4D42, a bitmap.
    if (stream.size() <= 2)
        return graphic_none;
    const auto b0 = static_cast<unsigned char>(stream.at(0));
    const auto b1 = static_cast<unsigned char>(stream.at(1));
    const unsigned word = b0 | (b1 << 8);
    switch (word) {
    case 0x0000:
        return graphic_icon;
    // A word of 0x0001 is the start of the 8-byte header that pictureFileBytes removes; the bitmap
    // behind it is loaded once that header is gone.
    case 0x0001:
    case 0x4D42:
        return graphic_bitmap;
    case 0xCDD7:
        return graphic_metafile;
    case 0xD8FF:
        return graphic_jpeg;
    case 0x5089: // "\x89P": users have PNG files too
        return graphic_png;
    default:
        return graphic_none;
    }
}

QByteArray pictureFileBytes(const QByteArray& stream) {
    constexpr qsizetype header = 8;
    // The header is removed only when the stream starts with 1 then 0 and the little-endian length
    // in bytes 4 to 7 equals what follows. For a 108-byte stream whose length field reads 100, the
    // last 100 bytes are returned. Any other stream comes back unchanged.
    if (stream.size() <= header || stream.at(0) != 1 || stream.at(1) != 0)
        return stream;
    quint32 length = 0;
    for (int i = 0; i < 4; ++i)
        length |= quint32(static_cast<unsigned char>(stream.at(4 + i))) << (8 * i);
    return length == quint32(stream.size() - header) ? stream.mid(header) : stream;
}

int LoadPictureFromStream(const QByteArray& stream, QImage& picture) {
    const int kind = GetGraphicType(stream);
    const char* format = nullptr;
    switch (kind) {
    case graphic_icon:
        format = "ICO";
        break;
    case graphic_bitmap:
        format = "BMP";
        break;
    case graphic_jpeg:
        format = "JPG";
        break;
    case graphic_png:
        format = "PNG";
        break;
    default:
        // No picture, or a metafile, which this platform cannot draw.
        picture = QImage();
        return graphic_none;
    }
    const QByteArray file = pictureFileBytes(stream);
    QImage loaded;
    // The format named by the first bytes is tried first, then Qt's own detection, so mislabelled
    // data can still load.
    if (!loaded.loadFromData(file, format) && !loaded.loadFromData(file)) {
        picture = QImage();
        return graphic_none;
    }
    picture = loaded;
    return kind;
}

int LoadPictureFromField(const QVariant& field, QImage& picture) {
    // A null or invalid field returns early and leaves the caller's image untouched; a stream that
    // is present but fails to load clears it.
    if (!field.isValid() || field.isNull())
        return graphic_none;
    return LoadPictureFromStream(field.toByteArray(), picture);
}

QString pictureExtension(int kind) {
    switch (kind) {
    case graphic_icon:
        return QStringLiteral(".ico");
    case graphic_bitmap:
        return QStringLiteral(".bmp");
    case graphic_metafile:
        return QStringLiteral(".wmf");
    case graphic_jpeg:
        return QStringLiteral(".jpg");
    case graphic_png:
        return QStringLiteral(".png");
    default:
        return QString();
    }
}

// ---------------------------------------------------------------- errors

QString databaseErrorText(const fb::Error& error) {
    // An encoding failure is rewritten with the refused character and the value that held it. Any
    // other failure keeps the engine's own text.
    if (const auto* enc = dynamic_cast<const fb::EncodingError*>(&error)) {
        return byLanguage(QStringLiteral("Le caractère « %1 » ne peut pas être enregistré dans la base "
                                         "de données. Remplacez-le dans : %2"),
                          QStringLiteral("The character \"%1\" cannot be stored in the database. "
                                         "Please replace it in: %2"))
            .arg(enc->offending(), enc->value());
    }
    return error.text();
}

void showDatabaseError(const fb::Error& error) {
    err(databaseErrorText(error), 0);
}

// Only fb::Error is caught and shown; any other exception still reaches the caller.
bool guardedCommand(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const fb::Error& e) {
        showDatabaseError(e);
        return false;
    }
}

// Swallows fb::Error without showing anything; other exceptions pass through.
void quietly(const std::function<void()>& step) {
    try {
        step();
    } catch (const fb::Error&) {
    }
}
