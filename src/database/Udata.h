#pragma once
// The one data module: the connection to the cellar database, every table and shared query,
// the record filters' criteria are globals (Uglobale.h), the key generators and the pictures.
//
// Durability: every completed user action is one committed transaction. A verb that writes
// (post, delete) outside an action commits at once; a window that must write several rows as
// one action opens an ActionScope, and everything it wrote is committed together or not at all.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "dataset.h"
#include "fbclient.h"

class TDatamodule1 {
public:
    TDatamodule1();
    ~TDatamodule1();
    TDatamodule1(const TDatamodule1&) = delete;
    TDatamodule1& operator=(const TDatamodule1&) = delete;

    // ---- connection (IB_database / IB_Transaction)
    bool connected() const { return IB_database.isOpen(); }
    void connect(const QString& path);        // throws fb::Error
    void createDatabase(const QString& path); // throws fb::Error; stays connected
    void disconnect();                        // commits what is pending, then detaches
    QString databaseName() const { return databaseName_; }
    // Whether a database this module creates receives the starter reference set (the tests'
    // cellars start with empty reference tables unless a case asks for it).
    bool starterSetOnCreation() const { return starterSetOnCreation_; }
    void setStarterSetOnCreation(bool on) { starterSetOnCreation_ = on; }
    fb::Attachment& attachment() { return IB_database; }

    // The transaction every dataset works in; started on first use.
    fb::Transaction& transaction();
    // Commits the work so far unless an action is open (then the action commits it).
    void commitIfIdle();
    void beginAction();
    void commitAction();
    void rollbackAction();
    bool inAction() const { return actionDepth_ > 0; }

    // Runs one statement with parameters (IBQuery1, the utility statement runner).
    void execSql(const QString& sql, const QVariantList& params = {});
    // First column of the first row of a query, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // ---- tables, in the order they are opened and closed
    FbTable base_cave;
    FbTable base_appellation;
    FbTable base_domaine;
    FbTable base_achete;
    FbTable base_location;
    FbTable base_consome;
    FbTable base_mature;
    FbTable base_couleur;
    FbTable base_note;
    FbTable base_pays;
    FbTable base_volume;
    FbTable base_region;
    std::vector<FbTable*> tables();

    // ---- shared queries
    FbQuery query_livre;
    FbQuery query_achat;
    FbQuery query_conso;
    FbQuery query_livrefiltre;
    FbQuery query_appel;
    FbQuery query_choixv;
    FbQuery query_domaine;
    FbQuery query_rack;
    FbQuery query_stat;
    FbQuery query_stat2;
    FbQuery Query_compte;

    // ---- keys
    int get_next_cle_cave();
    int get_next_cle_achat();
    // Moves a generator (after copying rows with their keys). Only generator names are accepted.
    void set_cle(const QString& generator, int value);

    // ---- pictures of one record, read when a record window shows it
    QByteArray readPicture(const QString& table, int cle,
                           const QString& column = QStringLiteral("IMAGE"));

private:
    fb::Attachment IB_database;
    std::unique_ptr<fb::Transaction> IB_Transaction;
    QString databaseName_;
    int actionDepth_ = 0;
    bool starterSetOnCreation_ = true;
};

// Commits on commit(), rolls back when left without it (an exception or an early return).
class ActionScope {
public:
    explicit ActionScope(TDatamodule1& module) : module_(module) { module_.beginAction(); }
    ~ActionScope();
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;
    void commit();

private:
    TDatamodule1& module_;
    bool done_ = false;
};

// ---- pictures
enum GraphicKind {
    graphic_none = 0,
    graphic_icon = 1,
    graphic_bitmap = 2,
    graphic_metafile = 3,
    graphic_jpeg = 4,
    graphic_png = 5
};
int GetGraphicType(const QByteArray& stream);
// The picture file a stream holds: without the 8-byte graphic header that the earlier
// generations' tables put before a bitmap (a count of 1, a kind word, then the length that
// follows); any other stream as it is.
QByteArray pictureFileBytes(const QByteArray& stream);
// Loads the picture; a failed load clears it and returns 0.
int LoadPictureFromStream(const QByteArray& stream, QImage& picture);
// A null field leaves the picture unchanged and returns 0.
int LoadPictureFromField(const QVariant& field, QImage& picture);
// File extension (with the dot) of a picture's real format, for "View" and "Save".
QString pictureExtension(int kind);

// The text the user is shown for a database failure (the engine's text, or the refusal of a
// character that the database cannot hold), in the language in force.
QString databaseErrorText(const fb::Error& error);
// Shows it through err().
void showDatabaseError(const fb::Error& error);
// Runs one command of a window. A database failure (the connection lost under the program, say)
// is told with the engine's words and the window goes on as it was; false then.
bool guardedCommand(const std::function<void()>& command);
// The same for what a window does while it closes, where there is nothing left to tell: the
// edit is dropped either way, and the whole database is reopened after the window.
void quietly(const std::function<void()>& step);
