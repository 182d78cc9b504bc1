/*
 * Describes the cellar's twelve tables once, as a list of TableDef, and writes the SQL that
 * creates a new database from it. make() derives each table's generator and trigger names from the
 * table name. createTable() and createTrigger() turn one TableDef into statement text, and
 * creationStatements() puts all of them in the order they must run. schemaTables() builds the list
 * on its first call and keeps it for the program's life. tableDef() finds an entry by name,
 * ignoring case.
 */
#include "schema.h"

#include <stdexcept>

namespace {

const QString V50 = QStringLiteral("VARCHAR(50)");
const QString V255 = QStringLiteral("VARCHAR(255)");
const QString INT = QStringLiteral("INTEGER");
const QString C4 = QStringLiteral("CHAR(4)");
const QString DATE = QStringLiteral("DATE");
const QString FLOAT = QStringLiteral("FLOAT");
// MEMO_TEXT and MEMO are both text blobs, and PICTURE is a binary blob. ColumnDef::isPicture()
// tests the "BLOB SUB_TYPE 0" prefix, so only PICTURE columns count as pictures, while columns of
// either text type count as memos.
const QString MEMO_TEXT = QStringLiteral("BLOB SUB_TYPE TEXT SEGMENT SIZE 80");
const QString MEMO = QStringLiteral("BLOB SUB_TYPE 1 SEGMENT SIZE 80");
const QString PICTURE = QStringLiteral("BLOB SUB_TYPE 0 SEGMENT SIZE 80");

// For example, "VTRO_CAVE" gives the generator "GEN_VTRO_CAVE_ID" and the trigger "VTRO_CAVE_BI".
TableDef make(const char* name, std::vector<ColumnDef> columns) {
    const QString n = QString::fromLatin1(name);
    return TableDef{n, QStringLiteral("GEN_") + n + QStringLiteral("_ID"),
                    n + QStringLiteral("_BI"), std::move(columns)};
}

// This order is the order of the CREATE TABLE statements and of schemaTables(). Every table starts
// with CLE INTEGER, the key that createTable() and the triggers rely on.
std::vector<TableDef> buildTables() {
    return {
        make("VTRO_APPELLATION", {{"CLE", INT},
                                  {"PAYS", V50},
                                  {"REGION", V50},
                                  {"APPELLATION", V50},
                                  {"COULEUR", V50},
                                  {"TEMPERATURE_FR", V255},
                                  {"GARDE_FR", V255},
                                  {"TEMPERATURE_US", V255},
                                  {"GARDE_US", V255},
                                  {"MILLESIME", MEMO_TEXT},
                                  {"METS_FR", MEMO},
                                  {"METS_US", MEMO}}),
        make("VTRO_CAVE", {{"CLE", INT},
                           {"PAYS", V50},
                           {"REGION", V50},
                           {"APPELLATION", V50},
                           {"COULEUR", V50},
                           {"MILLESIME", C4},
                           {"QUANTITE", INT},
                           {"PROPRIETAIRE", V255},
                           {"DOMAINE", V255},
                           {"DATE_ACHAT", DATE},
                           {"PRIX_ACHAT", FLOAT},
                           {"LIEU", V255},
                           {"VOLUME", V255},
                           {"NOTE", V255},
                           {"ANNEE_CONSO", C4},
                           {"REMARQUES", MEMO_TEXT},
                           {"PLACE", MEMO},
                           {"IMAGE", PICTURE},
                           {"INDICE_ACHETE", INT}}),
        make("VTRO_DOMAINE", {{"CLE", INT},
                              {"PAYS", V50},
                              {"REGION", V50},
                              {"APPELLATION", V50},
                              {"DOMAINE", V255},
                              {"PROPRIETAIRE", V255},
                              {"INFO", MEMO},
                              {"WEB", V255}}),
        make("VTRO_LOCATION", {{"CLE", INT},
                               {"CASIER", V50},
                               {"CAVE", V50},
                               {"LIGNE", INT},
                               {"COLONNE", INT},
                               {"PROFONDEUR", INT},
                               {"RANGEMENT", MEMO}}),
        make("VTRO_PURCHASE", {{"CLE", INT},
                               {"PAYS", V50},
                               {"REGION", V50},
                               {"APPELLATION", V50},
                               {"COULEUR", V50},
                               {"MILLESIME", C4},
                               {"QUANTITE", INT},
                               {"DOMAINE", V255},
                               {"PROPRIETAIRE", V255},
                               {"DATE_ACHAT", DATE},
                               {"PRIX_ACHAT", FLOAT},
                               {"LIEU", V255},
                               {"VOLUME", V255},
                               {"REMARQUE", MEMO},
                               {"IMAGE", PICTURE}}),
        make("VTRO_CONSUME", {{"CLE", INT},
                              {"PAYS", V50},
                              {"REGION", V50},
                              {"APPELLATION", V50},
                              {"COULEUR", V50},
                              {"MILLESIME", C4},
                              {"QUANTITE", INT},
                              {"PROPRIETAIRE", V255},
                              {"DOMAINE", V255},
                              {"DATE_ACHAT", DATE},
                              {"PRIX_ACHAT", FLOAT},
                              {"LIEU", V255},
                              {"VOLUME", V255},
                              {"INVITE", V255},
                              {"NOTE", V255},
                              {"DATE_CONSO", DATE},
                              {"REMARQUE_ACHAT", MEMO},
                              {"REMARQUE_CONSO", MEMO},
                              {"IMAGE", PICTURE},
                              {"INDICE_ACHETE", INT}}),
        make("VTRO_MATURE",
             {{"CLE", INT}, {"PAYS", V50}, {"REGION", V50}, {"COULEUR", V50}, {"MATURITE", INT}}),
        make("VTRO_COUNTRY", {{"CLE", INT}, {"PAYS", V50}}),
        make("VTRO_NOTE", {{"CLE", INT}, {"NOTE", V50}}),
        make("VTRO_FORMAT", {{"CLE", INT}, {"FORMAT", V50}}),
        make("VTRO_COLOUR", {{"CLE", INT}, {"COULEUR", V50}}),
        make("VTRO_REGION", {{"CLE", INT}, {"REGION", V50}, {"PAYS", V50}}),
    };
}

// For the other tables every column line ends in a comma, and the closing "PRIMARY KEY(CLE));"
// line ends the list. VTRO_COUNTRY, for example, gives the lines "CREATE TABLE VTRO_COUNTRY", "(",
// "CLE INTEGER,", "PAYS VARCHAR(50),", "PRIMARY KEY(CLE));". For VTRO_APPELLATION the first column
// line is written in full, so the type given for its first column is not used. Its statement ends
// with the parenthesis after its last column.
QString createTable(const TableDef& t) {
    QStringList lines;
    lines << QStringLiteral("CREATE TABLE ") + t.name;
    const bool appellation = t.name == QLatin1String("VTRO_APPELLATION");
    for (size_t i = 0; i < t.columns.size(); ++i) {
        const ColumnDef& c = t.columns[i];
        if (appellation) {
            // This one table declares its key on the column and has no closing PRIMARY KEY line.
            if (i == 0)
                lines << QStringLiteral("(CLE INTEGER PRIMARY KEY,");
            else if (i + 1 == t.columns.size())
                lines << c.name + QLatin1Char(' ') + c.type + QLatin1Char(')');
            else
                lines << c.name + QLatin1Char(' ') + c.type + QLatin1Char(',');
            // This skips the generic column line below, so no column is written twice.
            continue;
        }
        if (i == 0)
            lines << QStringLiteral("(");
        lines << c.name + QLatin1Char(' ') + c.type + QLatin1Char(',');
    }
    if (!appellation)
        lines << QStringLiteral("PRIMARY KEY(CLE));");
    return lines.join(QLatin1Char('\n'));
}

// The trigger fills CLE from the table's generator whenever an insert leaves it null or 0. That is
// what lets inserts such as "insert into VTRO_COLOUR (COULEUR) values (?)" name no key. Only the
// VTRO_APPELLATION trigger is written without "POSITION 0".
QString createTrigger(const TableDef& t) {
    const bool appellation = t.name == QLatin1String("VTRO_APPELLATION");
    return QStringList{QStringLiteral("CREATE TRIGGER ") + t.trigger + QStringLiteral(" FOR ") +
                           t.name,
                       appellation ? QStringLiteral("ACTIVE BEFORE INSERT")
                                   : QStringLiteral("ACTIVE BEFORE INSERT POSITION 0"),
                       QStringLiteral("AS"),
                       QStringLiteral("BEGIN"),
                       QStringLiteral("IF ((NEW.CLE IS NULL) OR (NEW.CLE = 0)) THEN"),
                       QStringLiteral("NEW.CLE = GEN_ID(") + t.generator + QStringLiteral(",1);"),
                       QStringLiteral("END")}
        .join(QLatin1Char('\n'));
}

} // namespace

// The name is compared without regard to case. The result points into this TableDef's own columns,
// and it is nullptr when no column has that name.
const ColumnDef* TableDef::column(const QString& n) const {
    for (const ColumnDef& c : columns) {
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

QStringList TableDef::columnNames() const {
    QStringList names;
    for (const ColumnDef& c : columns)
        names << c.name;
    return names;
}

// The list is built on the first call only, and the same vector is returned every time after that.
const std::vector<TableDef>& schemaTables() {
    static const std::vector<TableDef> tables = buildTables();
    return tables;
}

// A name that matches no table, ignoring case, throws std::invalid_argument.
const TableDef& tableDef(const QString& name) {
    for (const TableDef& t : schemaTables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    }
    throw std::invalid_argument("unknown table " + name.toStdString());
}

// The statements run in this order: tables, then generators, then triggers, then indexes. The
// triggers name the generators, so the generators must exist before them.
QStringList creationStatements() {
    QStringList statements;
    for (const TableDef& t : schemaTables())
        statements << createTable(t);

    for (const char* g : {"REGION", "COLOUR", "FORMAT", "NOTE", "COUNTRY", "MATURE", "CONSUME",
                          "PURCHASE", "CAVE", "LOCATION", "DOMAINE"})
        statements << QStringLiteral("CREATE GENERATOR GEN_VTRO_%1_ID;").arg(QLatin1String(g));
    // The appellation table's generator is made with CREATE SEQUENCE and then set to 0 explicitly.
    // The eleven names above and this one give one generator for each of the twelve tables.
    statements << QStringLiteral("CREATE SEQUENCE GEN_VTRO_APPELLATION_ID;")
               << QStringLiteral("SET GENERATOR GEN_VTRO_APPELLATION_ID TO 0;");

    // tableDef() throws if a name here is misspelled, so the list must use the exact table names
    // of buildTables().
    for (const char* t : {"VTRO_REGION", "VTRO_COLOUR", "VTRO_FORMAT", "VTRO_NOTE", "VTRO_COUNTRY",
                          "VTRO_MATURE", "VTRO_PURCHASE", "VTRO_CAVE", "VTRO_LOCATION",
                          "VTRO_DOMAINE", "VTRO_APPELLATION", "VTRO_CONSUME"})
        statements << createTrigger(tableDef(QString::fromLatin1(t)));

    // The histories follow a purchase to its wine and its consumptions by this column.
    for (const char* t : {"VTRO_CAVE", "VTRO_CONSUME"})
        statements << QStringLiteral("CREATE INDEX %1_INDICE_ACHETE ON %1 (INDICE_ACHETE);")
                          .arg(QLatin1String(t));
    return statements;
}
