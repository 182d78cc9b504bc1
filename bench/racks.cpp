/*
 * Times the rack windows against hand-written references, and checks each result before printing
 * it. benchRacks first tops the cellar up to a hundred 20 x 20 x 4 racks. It then measures the
 * rack view's opening, a bottle dropped back and forth, the workbook of every rack, one 99 x 99
 * level painted offscreen and a rack resized to 99 x 99 x 99. Each figure goes to report with its
 * ratio to a reference: a raw Firebird fetch, two blob updates in one transaction, libxlsxwriter
 * writing cells gathered by workbookCells, or a fixed budget in milliseconds. All steps share one
 * database, so the drop and the resize end with their rack as it was.
 */
#include "racks.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <algorithm>
#include <cstdio>
#include <firebird/Interface.h>
#include <functional>
#include <string>
#include <vector>
#include <xlsxwriter.h>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "database/Udata.h"
#include "figures.h"
#include "platform/workbook.h"
#include "racks/Ulocation.h"
#include "racks/rackgrid.h"
#include "racks/rackmoves.h"
#include "racks/rackstore.h"
#include "racks/rackworkbook.h"
#include "racks/uemplacement.h"
#include "storage/placement.h"

namespace {

// Best of `runs` timings of each, the two taken in turn, so that a machine busy for a while
// slows both rather than one.
std::pair<double, double> bestOfBoth(int runs, const std::function<void()>& ours,
                                     const std::function<void()>& reference) {
    // 1e300 stands above any timing, so the first run of each sets its best.
    double a = 1e300;
    double b = 1e300;
    for (int i = 0; i < runs; ++i) {
        // One run of each per turn, ours before the reference; the drop's reference relies on that
        // order.
        a = std::min(a, bestOf(1, ours));
        b = std::min(b, bestOf(1, reference));
    }
    return {a, b};
}

// Prints the step that went wrong and yields 1, the value benchRacks returns on failure.
int failed(const char* what) {
    std::fprintf(stderr, "racks: %s\n", what);
    return 1;
}

// The reference of the rack view's opening: Firebird's object API alone fetches the key,
// quantity, colour and places of every wine, then each place list is split into lines, every
// line counted and those of one rack read for their cell.
int rawFetchAndParse(const QString& path, const std::string& cellar, const std::string& rack) {
    using namespace Firebird;
    // Attaches with the program's user and password in ISO8859_1, as rawFetch does, and reads the
    // wines in key order.
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    IProvider* provider = master->getDispatcher();
    IUtil* util = master->getUtilInterface();
    IXpbBuilder* dpb = util->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, database_user.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_password, database_password.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_lc_ctype, "ISO8859_1");
    const QByteArray file = QFile::encodeName(path);
    IAttachment* att = provider->attachDatabase(
        &status, file.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    dpb->dispose();
    ITransaction* tra = att->startTransaction(&status, 0, nullptr);
    IStatement* stmt = att->prepare(
        &status, tra, 0, "select CLE, QUANTITE, COULEUR, PLACE from VTRO_CAVE order by CLE",
        SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* meta = stmt->getOutputMetadata(&status);
    std::vector<unsigned char> buffer(meta->getMessageLength(&status));
    // Column 3 is PLACE; only its blob id and null flag are read from the message, and the other
    // three columns are fetched but left unread.
    const unsigned placeOffset = meta->getOffset(&status, 3);
    const unsigned placeNull = meta->getNullOffset(&status, 3);
    IResultSet* rs = stmt->openCursor(&status, tra, nullptr, nullptr, meta, 0);
    char segment[65535];
    int shown = 0;
    std::vector<std::string> places;
    while (rs->fetchNext(&status, buffer.data()) == IStatus::RESULT_OK) {
        std::string place;
        // A null PLACE stays an empty string, which the parse below skips without counting a line.
        if (!*reinterpret_cast<short*>(&buffer[placeNull])) {
            ISC_QUAD id = *reinterpret_cast<const ISC_QUAD*>(&buffer[placeOffset]);
            IBlob* blob = att->openBlob(&status, tra, &id, 0, nullptr);
            unsigned got = 0;
            while (blob->getSegment(&status, sizeof segment, segment, &got) !=
                   IStatus::RESULT_NO_DATA)
                place.append(segment, got);
            blob->close(&status);
        }
        places.push_back(std::move(place));
    }
    rs->close(&status);
    stmt->free(&status);
    meta->release();
    tra->commit(&status);
    att->detach(&status);
    provider->release();
    status.dispose();

    // Cuts a fixed-width field and strips its spaces; a field running past the line's end stops
    // there.
    auto trimmed = [](const std::string& s, size_t from, size_t length) {
        size_t b = from;
        size_t e = std::min(s.size(), from + length);
        while (b < e && s[b] == ' ')
            ++b;
        while (e > b && s[e - 1] == ' ')
            --e;
        return s.substr(b, e - b);
    };
    int lines = 0;
    for (const std::string& place : places) {
        size_t start = 0;
        // Splits on '\n' and drops a trailing '\r', so LF and CRLF lists give the same lines;
        // blank or all-space lines are not counted.
        while (start < place.size()) {
            size_t end = place.find('\n', start);
            if (end == std::string::npos)
                end = place.size();
            std::string line = place.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.find_first_not_of(' ') == std::string::npos)
                continue;
            ++lines;
            // Fixed columns: cellar in 0–50, rack in 50–100, then three two-character numbers at
            // 100, 102 and 104, so the line must reach past 106. A line of that rack counts once
            // when the three numbers add up to more than zero: 3, 4 and 1 add 1 to shown, while 0,
            // 0 and 0 add nothing.
            if (line.size() > 106 && trimmed(line, 0, 50) == cellar &&
                trimmed(line, 50, 50) == rack) {
                shown += std::atoi(trimmed(line, 100, 2).c_str()) +
                             std::atoi(trimmed(line, 102, 2).c_str()) +
                             std::atoi(trimmed(line, 104, 2).c_str()) >
                         0;
            }
        }
    }
    // -1 marks a cellar with no place line at all. Otherwise this is the count of that rack's
    // lines at every level, which benchRacks requires to be at least the view's count for one
    // level.
    return shown + (lines > 0 ? 0 : -1);
}

// The cells the rack workbook writes, gathered beforehand, and written again by libxlsxwriter
// alone, with the same formats.
struct SheetCells {
    QString name;
    // Cells of one level, so texts and fills hold rows * cols entries each, at index (row - 1) *
    // cols + (col - 1).
    int rows = 0;
    int cols = 0;
    std::vector<QByteArray> texts; // row after row; empty: a blank cell
    // One fill per cell, in the same order as texts: an RGB colour, or -1 for the empty-cell
    // format.
    std::vector<int> fills;
};

// Reads every rack and every wine's place lines, and turns them into one SheetCells per level of
// each rack, named S<rack index>-<level>.
std::vector<SheetCells> workbookCells(TDatamodule1& dm) {
    std::vector<SheetCells> sheets;
    const std::vector<racks::RackRow> all = racks::readRacks(dm);
    QHash<QString, size_t> byName;
    std::vector<std::vector<int>> cells(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        // The key joins cellar and rack with a NUL character, so a cellar and rack split at a
        // different point cannot produce the same key.
        byName.insert(all[i].cellar + QChar(0) + all[i].name, i);
        // -1 marks an empty cell; a rack of 20 x 20 x 4 gets 1600 entries.
        cells[i].assign(size_t(all[i].rows * all[i].cols * all[i].levels), -1);
    }
    std::vector<std::pair<QByteArray, int>> bottles;
    fb::Statement st(dm.transaction(),
                     QStringLiteral("SELECT MILLESIME, COULEUR, APPELLATION, "
                                    "DOMAINE, PLACE FROM VTRO_CAVE ORDER BY CLE"));
    while (st.fetch()) {
        for (const QString& line : placement::splitPlaces(st.value(4).toString())) {
            const placement::PlaceLine p = placement::readPlaceLine(line);
            const auto found = byName.constFind(p.cellar + QChar(0) + p.rack);
            // Unmanaged lines, and lines naming a rack that readRacks did not return, are skipped.
            if (!p.managed || found == byName.constEnd())
                continue;
            const racks::RackRow& r = all[*found];
            const int bgr = racks::bottleFillBgr(st.value(1).toString());
            // Each placed line adds its own bottle entry: the four trimmed columns joined by
            // spaces, and the colour's fill turned into RGB, or -1 when bottleFillBgr gives a
            // negative value. A later line for the same cell overwrites the earlier index.
            bottles.emplace_back(
                QStringList{st.value(0).toString().trimmed(), st.value(1).toString().trimmed(),
                            st.value(2).toString().trimmed(), st.value(3).toString().trimmed()}
                    .join(' ')
                    .toUtf8(),
                bgr < 0 ? -1 : rgbFromBgr(bgr));
            cells[*found][size_t(indiceloc(p.cell.row, p.cell.col, p.cell.level, r.rows, r.cols,
                                           r.levels))] = int(bottles.size()) - 1;
        }
    }
    dm.commitIfIdle();
    for (size_t i = 0; i < all.size(); ++i) {
        const racks::RackRow& r = all[i];
        // Levels, rows and columns count from 1; within each level the cells go row by row,
        // columns inside, the order bareWorkbook reads them in.
        for (int l = 1; l <= r.levels; ++l) {
            SheetCells sheet{QStringLiteral("S%1-%2").arg(i).arg(l), r.rows, r.cols, {}, {}};
            for (int row = 1; row <= r.rows; ++row)
                for (int col = 1; col <= r.cols; ++col) {
                    const int b =
                        cells[i][size_t(indiceloc(row, col, l, r.rows, r.cols, r.levels))];
                    sheet.texts.push_back(b < 0 ? QByteArray() : bottles[size_t(b)].first);
                    sheet.fills.push_back(b < 0 ? -1 : bottles[size_t(b)].second);
                }
            sheets.push_back(std::move(sheet));
        }
    }
    return sheets;
}

// Writes the sheets with libxlsxwriter alone: one title format, one bordered, wrapped format for
// empty cells, and one solid-filled variant per known fill.
void bareWorkbook(const std::vector<SheetCells>& sheets, const QString& path) {
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_format* title = workbook_add_format(book);
    format_set_bold(title);
    format_set_font_color(title, 0xff0000);
    lxw_format* empty = workbook_add_format(book);
    format_set_text_wrap(empty);
    format_set_align(empty, LXW_ALIGN_VERTICAL_TOP);
    format_set_border(empty, LXW_BORDER_THIN);
    QHash<int, lxw_format*> filled;
    // Only these three fills get a format; any other fill makes filled.value return a null format,
    // so such a cell gets libxlsxwriter's default.
    for (int fill : {0xffff00, 0xff0000, 0xff8040}) {
        lxw_format* f = workbook_add_format(book);
        format_set_text_wrap(f);
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        format_set_border(f, LXW_BORDER_THIN);
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, lxw_color_t(fill));
        filled.insert(fill, f);
    }
    filled.insert(-1, empty);
    for (const SheetCells& s : sheets) {
        lxw_worksheet* sheet = workbook_add_worksheet(book, s.name.toUtf8().constData());
        // Row 0 holds the column numbers and column 0 the row labels; bottles sit in rows 1 to
        // rows and columns 1 to cols.
        worksheet_set_row(sheet, 0, 20, nullptr);
        worksheet_set_column(sheet, 0, 0, 3, nullptr);
        worksheet_set_column(sheet, 1, lxw_col_t(s.cols), 25, nullptr);
        for (int c = 1; c <= s.cols; ++c)
            worksheet_write_number(sheet, 0, lxw_col_t(c), c, title);
        // Counted per column while writing, so each COUNTA formula carries its result without the
        // spreadsheet recalculating; index 0 is unused.
        std::vector<int> perColumn(size_t(s.cols) + 1, 0);
        for (int r = 1; r <= s.rows; ++r) {
            worksheet_set_row(sheet, lxw_row_t(r), 52, empty);
            worksheet_write_string(sheet, lxw_row_t(r), 0,
                                   ligne_aa(QString::number(r)).trimmed().toUtf8().constData(),
                                   title);
            for (int c = 1; c <= s.cols; ++c) {
                const size_t at = size_t((r - 1) * s.cols + (c - 1));
                if (s.texts[at].isEmpty()) {
                    worksheet_write_blank(sheet, lxw_row_t(r), lxw_col_t(c), empty);
                } else {
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                           s.texts[at].constData(), filled.value(s.fills[at]));
                    ++perColumn[size_t(c)];
                }
            }
        }
        worksheet_set_row(sheet, lxw_row_t(s.rows + 1), 20, nullptr);
        int total = 0;
        for (int c = 1; c <= s.cols; ++c) {
            const QByteArray name = columnName(c).toUtf8();
            // Spreadsheet rows are 1-based, so rows 2 to rows + 1 are the bottle rows. With 20
            // rows the formula covers rows 2 to 21 and sits at row index 22, spreadsheet row 23.
            const QByteArray formula = QStringLiteral("=COUNTA(%1%2:%1%3)")
                                           .arg(columnName(c))
                                           .arg(2)
                                           .arg(s.rows + 1)
                                           .toUtf8();
            worksheet_write_formula_num(sheet, lxw_row_t(s.rows + 2), lxw_col_t(c),
                                        formula.constData(), title, perColumn[size_t(c)]);
            total += perColumn[size_t(c)];
        }
        worksheet_write_string(sheet, lxw_row_t(s.rows + 3), 1, "Total =", title);
        // Sums the COUNTA row from column B onwards. With 20 rows it reads row 23, is written at
        // row index 23, and stores the sum of the per-column counts as its result.
        const QByteArray sum =
            QStringLiteral("=SUM(B%1:%2%1)").arg(s.rows + 3).arg(columnName(s.cols)).toUtf8();
        worksheet_write_formula_num(sheet, lxw_row_t(s.rows + 3), 2, sum.constData(), title, total);
    }
    workbook_close(book);
}

} // namespace

int benchRacks(TDatamodule1& dm, const QString& path, const QString& folder) {
    // The benchmark's cellar has racks of 20 x 20 x 4; a hundred of them.
    const std::vector<racks::RackRow> generated = racks::readRacks(dm);
    // Every later step works on the cellar's racks, and the drop takes its rack from this list.
    if (generated.empty())
        return failed("no rack");
    {
        ActionScope action(dm);
        // Numbering goes on from the racks already there, so a cellar of 12 gets Casier 13 to
        // Casier 100; with 100 or more racks nothing is added.
        for (int i = int(generated.size()) + 1; i <= 100; ++i)
            dm.execSql(QStringLiteral("INSERT INTO VTRO_LOCATION (CAVE, CASIER, LIGNE, COLONNE, "
                                      "PROFONDEUR, RANGEMENT) VALUES (?, ?, 20, 20, 4, ?)"),
                       {QStringLiteral("Cave du Bas"), QStringLiteral("Casier %1").arg(i),
                        placement::CellMap::blank(20, 20, 4).text()});
        // All the inserts form one action, committed together.
        action.commit();
    }

    // rack_view_open: the window built and shown on the first level of its first rack.
    QString cellar;
    QString rack;
    {
        // A view built once, outside the timing, to learn which cellar and rack it opens on; the
        // raw reference parses for that pair.
        TForm_zoomcasier view;
        cellar = view.liste_cave->currentText();
        rack = view.liste_casier->currentText();
    }
    int shownBottles = 0;
    int rawShown = 0;
    const auto [open, raw] = bestOfBoth(
        5,
        [&] {
            // Shown, repainted and events processed, so the timing covers the grid drawn on screen
            // and not only built.
            TForm_zoomcasier view;
            view.show();
            view.liste_place->repaint();
            QApplication::processEvents();
            shownBottles = 0;
            for (int r = 1; r <= view.placeRows(); ++r)
                for (int c = 1; c <= view.placeCols(); ++c)
                    shownBottles += view.placeText(c, r).startsWith(QLatin1Char('('));
            view.close();
        },
        [&] { rawShown = rawFetchAndParse(path, cellar.toStdString(), rack.toStdString()); });
    // shownBottles is recomputed on each run, so this check uses the last run's count.
    if (shownBottles == 0 || rawShown < shownBottles)
        return failed("the rack view shows no bottle");
    report("rack_view_open", open, open / raw, "raw_object_api_fetch_and_parse");

    // rack_drop: one bottle moved to a free cell and back, each move one action, in a rack that
    // has both.
    std::optional<racks::StoredRack> stored;
    // Takes the first rack with at least one free cell and at least one cell not free, so there is
    // a bottle to move and somewhere to put it.
    for (const racks::RackRow& r : generated) {
        stored = racks::readRack(dm, r.cellar, r.name);
        if (stored && stored->map.freeLineCount() > 0 &&
            stored->map.freeLineCount() < r.rows * r.cols * r.levels)
            break;
        stored.reset();
    }
    dm.commitIfIdle();
    if (!stored)
        return failed("no rack with both bottles and free cells");
    const racks::RackRow first = stored->row;
    int key = 0;
    placement::Cell from{};
    {
        fb::Statement st(dm.transaction(), QStringLiteral("SELECT CLE, PLACE FROM VTRO_CAVE "
                                                          "ORDER BY CLE"));
        // Stops at the first wine, in key order, with a place line in that rack; that cell becomes
        // the drop's origin.
        while (key == 0 && st.fetch())
            for (const QString& line : placement::splitPlaces(st.value(1).toString())) {
                const placement::PlaceLine p = placement::readPlaceLine(line);
                if (p.isCell(first.cellar, first.name, p.cell)) {
                    key = st.value(0).toInt();
                    from = p.cell;
                    break;
                }
            }
    }
    dm.commitIfIdle();
    placement::Cell to{};
    // A row of 0 means no free cell found yet, since cells count from 1; the search goes level,
    // row, column and keeps the first free cell.
    for (int l = 1; l <= first.levels && to.row == 0; ++l)
        for (int r = 1; r <= first.rows && to.row == 0; ++r)
            for (int c = 1; c <= first.cols && to.row == 0; ++c)
                if (stored->map.state({r, c, l}) == placement::CellState::Free)
                    to = {r, c, l};
    if (key == 0 || to.row == 0)
        return failed("no bottle to move");
    const racks::RackName name{first.cellar, first.name};
    // The two states the drops go between, as the reference writes them.
    auto texts = [&] {
        const std::pair<QString, QString> state{
            dm.scalar(QStringLiteral("SELECT PLACE FROM VTRO_CAVE WHERE CLE = ?"), {key})
                .toString(),
            dm.scalar(QStringLiteral("SELECT RANGEMENT FROM VTRO_LOCATION WHERE CLE = ?"),
                      {first.cle})
                .toString()};
        dm.commitIfIdle();
        return state;
    };
    // One move there and one back before timing capture both states and leave the bottle at from.
    const std::pair<QString, QString> atFrom = texts();
    bool moved = racks::moveBottle(dm, name, key, from, to) == racks::MoveOutcome::Done;
    const std::pair<QString, QString> atTo = texts();
    moved = moved && racks::moveBottle(dm, name, key, to, from) == racks::MoveOutcome::Done;
    bool there = false; // where the last drop left the bottle: at `to`
    // Twenty drops alternate direction, an even number that ends with the bottle back at from; one
    // failed drop makes moved false, and the short-circuit then skips every later move.
    const auto [drop, rawDrop] = bestOfBoth(
        20,
        [&] {
            moved = moved && (there ? racks::moveBottle(dm, name, key, to, from)
                                    : racks::moveBottle(dm, name, key, from, to)) ==
                                 racks::MoveOutcome::Done;
            there = !there;
        },
        [&] {
            // The reference runs after ours in each turn, so there already names where our drop
            // left the bottle. Both blobs are rewritten to that same state, keeping the database
            // consistent for the next turn.
            const std::pair<QString, QString>& state = there ? atTo : atFrom;
            fb::Transaction tr(dm.attachment());
            fb::Statement wine(tr, QStringLiteral("UPDATE VTRO_CAVE SET PLACE = ? WHERE CLE = ?"));
            wine.bindAll({state.first, key});
            wine.execute();
            fb::Statement rackMap(
                tr, QStringLiteral("UPDATE VTRO_LOCATION SET RANGEMENT = ? WHERE CLE = ?"));
            rackMap.bindAll({state.second, first.cle});
            rackMap.execute();
            tr.commit();
        });
    if (!moved)
        return failed("a drop did not move the bottle");
    report("rack_drop", drop, drop / rawDrop, "raw_update_two_blobs_commit");

    // rack_xlsx_100: the workbook of every rack.
    const QString workbook = QDir(folder).filePath(QStringLiteral("racks.xlsx"));
    QString error;
    racks::WorkbookOutcome written = racks::WorkbookOutcome::Failed;
    // Gathered once before timing, so the bare reference times only the writing.
    const std::vector<SheetCells> sheets = workbookCells(dm);
    const QString bare = QDir(folder).filePath(QStringLiteral("bare.xlsx"));
    const auto [xlsx, bareXlsx] = bestOfBoth(
        3, [&] { written = racks::writeRackWorkbook(dm, workbook, error); },
        [&] { bareWorkbook(sheets, bare); });
    if (written != racks::WorkbookOutcome::Written)
        return failed("the rack workbook was not written");
    // Named after the rack count at this point: rack_xlsx_100 when the cellar started with 100
    // racks or fewer.
    const QByteArray xlsxName =
        QStringLiteral("rack_xlsx_%1").arg(racks::readRacks(dm).size()).toLatin1();
    dm.commitIfIdle();
    report(xlsxName.constData(), xlsx, xlsx / bareXlsx, "bare_libxlsxwriter_loop");

    // rack_level_draw_99: one level of 99 x 99 cells, half of them bottles, painted offscreen.
    {
        ActionScope action(dm);
        placement::CellMap big = placement::CellMap::blank(99, 99, 1);
        std::vector<std::pair<int, QString>> lines;
        fb::Statement st(dm.transaction(),
                         QStringLiteral("SELECT FIRST 4900 CLE FROM VTRO_CAVE ORDER BY CLE"));
        int n = 0;
        while (st.fetch()) {
            // Key n goes to column n % 99 + 1 of row n / 99 * 2 % 99 + 1. Keys 0 to 98 fill row 1,
            // 99 to 197 row 3, and so on through the odd rows. With 4900 keys the last row is 99,
            // holding 49 bottles.
            const placement::Cell c{n / 99 * 2 % 99 + 1, n % 99 + 1, 1};
            ++n;
            // A cell already holding a bottle keeps its first key.
            if (big.state(c) == placement::CellState::Bottle)
                continue;
            big.setState(c, placement::CellState::Bottle);
            lines.emplace_back(
                st.value(0).toInt(),
                placement::placeLine(QStringLiteral("Aaa"), QStringLiteral("Grand"), c));
        }
        dm.execSql(QStringLiteral("INSERT INTO VTRO_LOCATION (CAVE, CASIER, LIGNE, COLONNE, "
                                  "PROFONDEUR, RANGEMENT) VALUES ('Aaa', 'Grand', 99, 99, 1, ?)"),
                   {big.text()});
        // Each chosen wine gains one bottle and one CRLF-terminated place line in the new rack.
        for (const auto& [cle, line] : lines)
            dm.execSql(QStringLiteral("UPDATE VTRO_CAVE SET QUANTITE = QUANTITE + 1, PLACE = "
                                      "PLACE || ? WHERE CLE = ?"),
                       {line + QStringLiteral("\r\n"), cle});
        action.commit();
    }
    {
        TForm_zoomcasier view;
        // The step relies on the view opening on the new 99 x 99 rack.
        if (view.liste_cave->currentText() != QLatin1String("Aaa") || view.placeRows() != 99)
            return failed("the 99 x 99 rack is not shown first");
        racks::BottleGridView* grid = view.liste_place;
        // Sized to the whole table, headers and frame included, so the render paints all 99 x 99
        // cells rather than only what a window would show.
        const int side = grid->horizontalHeader()->length() + grid->verticalHeader()->width() +
                         2 * grid->frameWidth();
        // Rendered as a top-level widget of its own size, then given back to the view, which owns
        // it again as a child.
        grid->setParent(nullptr);
        grid->setFixedSize(side, grid->verticalHeader()->length() +
                                     grid->horizontalHeader()->height() + 2 * grid->frameWidth());
        QImage image(grid->size(), QImage::Format_ARGB32_Premultiplied);
        grid->render(&image); // pictures and layout prepared once
        int drawn = 0;
        for (int r = 1; r <= 99; ++r)
            for (int c = 1; c <= 99; ++c)
                drawn += view.placeText(c, r).startsWith(QLatin1Char('('));
        const double draw = bestOf(5, [&] { grid->render(&image); });
        grid->setParent(&view);
        // At least 4000 of the 4900 placed cells must show as bottles.
        if (drawn < 4000)
            return failed("the 99 x 99 level holds too few bottles");
        // Ratio to a 16 ms frame.
        report("rack_level_draw_99", draw, draw / 16.0, "frame_16ms");
    }

    // rack_resize_99: rack management's OK resizing a rack of 20 x 20 x 4 to 99 x 99 x 99.
    double resize = 1e300;
    // Two runs of enlarging to 99 x 99 x 99 and shrinking back to 20 x 20 x 4; only the
    // enlargement is timed, and the better of the two is kept.
    for (int run = 0; run < 2; ++run) {
        for (const auto& [rows, levels] : {std::pair{99, 99}, std::pair{20, 4}}) {
            TForm_location form;
            form.liste_cave->setEditText(first.cellar);
            form.nom_emplacement->setText(first.name);
            form.nb_rang->setValue(rows);
            form.nb_col->setValue(rows);
            form.nb_haut->setValue(levels);
            form.bt_ajouteClick();
            // The timer covers only the confirming click, not the filling of the form.
            QElapsedTimer timer;
            timer.start();
            form.LMDShapeButton1Click();
            if (rows == 99)
                resize = std::min(resize, timer.nsecsElapsed() / 1e6);
        }
    }
    const QVariant lines = dm.scalar(
        QStringLiteral("SELECT LIGNE * COLONNE * PROFONDEUR FROM VTRO_LOCATION WHERE CLE = ?"),
        {first.cle});
    dm.commitIfIdle();
    // 20 x 20 x 4 = 1600 cells shows the rack is back at its size.
    if (lines.toInt() != 20 * 20 * 4)
        return failed("the rack was not resized back");
    // Ratio to a two-second budget.
    report("rack_resize_99", resize, resize / 2000.0, "two_seconds");
    return 0;
}
