/*
 * Turns the sheets of one workbook into a single bill. Each sheet is parsed on its own, gets a
 * report whether or not it is used, and is then taken or passed over; the taken ones go to the
 * merge. The merge leaves a lone sheet's ids and group titles as parsed and rewrites titles, and
 * where needed ids, for several sheets. The file name, the reports and the chosen flag are set
 * after the merge, since it starts from an empty result and does not carry them over.
 */
#include "domains/kss/bill.h"
#include "core/bgcount.h"

#include "formats/docreader.h"

#include <QSet>

namespace tp {

Kss kssFromBook(const QList<DocSheet> &sheets, const QString &file, const QStringList &chosen,
                int minPositions, const QHash<QString, KssColumns> &columns)
{
    QList<Kss> parts;
    QList<KssSheetReport> reports;
    for (const DocSheet &sheet : sheets) {
        const auto mapping = columns.constFind(sheet.name);
        const bool hasMapping = mapping != columns.cend();
        // A null mapping makes the parser look for heading words; rowOffset lets it turn a
        // mapping's 1-based sheet row into an index within rows.
        Kss read = parseKssTable(sheet.rows, hasMapping ? &mapping.value() : nullptr,
                                 sheet.rowOffset);

        KssSheetReport report;
        report.sheet = sheet.name;
        report.positions = int(read.positions.size());
        report.rows = int(sheet.rows.size());
        for (const KssPosition &p : std::as_const(read.positions)) {
            if (!p.hasQty)
                ++report.withoutQty;
        }
        // Without a mapping, the second note appears when more than a third of the positions lack
        // a quantity: 4 of 10 gives 10 < 12 and a note, 3 of 10 gives 10 < 9 and none.
        if (report.positions > 0 && !hasMapping) {
            if (read.qtyCol < 0)
                report.note = QStringLiteral("колоната с количеството не е разпозната");
            else if (report.positions < 3 * report.withoutQty)
                report.note = QStringLiteral("%1 от %2 са без количество")
                                  .arg(QString::number(report.withoutQty),
                                       bgnum::counted(report.positions, QStringLiteral("позиция"), QStringLiteral("позиции")));
        }
        reports << report;

        if (read.positions.isEmpty())
            continue;
        bool taken = false;
        // Chosen names replace the minPositions test: a named sheet is taken with even one
        // position.
        if (!chosen.isEmpty()) {
            for (const QString &c : chosen) {
                if (c.trimmed().compare(sheet.name.trimmed(), Qt::CaseInsensitive) == 0) {
                    taken = true;
                    break;
                }
            }
        } else {
            taken = read.positions.size() >= minPositions;
        }
        if (taken) {
            read.sheet = sheet.name;
            parts << read;
        }
    }
    Kss kss = mergeKss(parts);
    kss.file = file;
    kss.sheetReports = reports;
    kss.chosen = !chosen.isEmpty();
    return kss;
}

Kss mergeKss(const QList<Kss> &parts)
{
    Kss out;
    if (parts.isEmpty())
        return out;
    const Kss &first = parts.constFirst();
    out.sheet = first.sheet;
    out.headerRow = first.headerRow;
    out.numberCol = first.numberCol;
    out.nameCol = first.nameCol;
    out.unitCol = first.unitCol;
    out.qtyCol = first.qtyCol;
    out.priceCol = first.priceCol;
    out.valueCol = first.valueCol;
    for (const Kss &p : parts) {
        out.sheets << p.sheet;
        out.sheetColumns << KssSheetColumns{p.sheet,    p.headerRow, p.numberCol, p.nameCol,
                                            p.unitCol,  p.qtyCol,    p.priceCol,  p.valueCol};
    }

    if (parts.size() == 1) {
        out.positions = first.positions;
        out.groups = first.groups;
        out.groupRows = first.groupRows;
        for (KssPosition &p : out.positions)
            p.sheet = first.sheet;
        for (KssGroupRow &g : out.groupRows)
            g.sheet = first.sheet;
        return out;
    }

    // All parts are scanned before anything is rewritten, because one repeat changes every
    // position. Sheets with ids 1, 2 and 1, 2 become 1.1, 1.2, 2.1, 2.2 with n from 1 to 4; ids
    // 1.1 and 2.1 that both carry n 1 keep their ids and get new n values.
    bool shareId = false;
    bool shareNumber = false;
    QSet<QString> ids;
    QSet<int> numbers;
    for (const Kss &part : parts) {
        for (const KssPosition &p : part.positions) {
            if (ids.contains(p.id))
                shareId = true;
            ids.insert(p.id);
            if (p.n > 0) {
                if (numbers.contains(p.n))
                    shareNumber = true;
                numbers.insert(p.n);
            }
        }
    }

    int running = 0;
    for (int k = 0; k < parts.size(); ++k) {
        const Kss &part = parts.at(k);
        const QString &s = part.sheet;
        const QString prefix = s + QStringLiteral(" › ");
        if (!out.groups.contains(s))
            out.groups << s;
        for (const QString &g : part.groups) {
            if (!out.groups.contains(prefix + g))
                out.groups << prefix + g;
        }
        for (KssGroupRow g : part.groupRows) {
            g.sheet = s;
            // Total rows keep their bare title; the sheet field still tells where they stand.
            if (g.kind == QLatin1String("group"))
                g.title = prefix + g.title;
            out.groupRows << g;
        }
        for (KssPosition p : part.positions) {
            ++running;
            // The row field stays an index within the position's own sheet, so it needs the sheet
            // name beside it.
            p.sheet = s;
            p.group = p.group.isEmpty() ? s : prefix + p.group;
            if (shareId) {
                p.id = QStringLiteral("%1.%2").arg(QString::number(k + 1), p.id);
                p.n = running;
            } else if (shareNumber) {
                p.n = running;
            }
            out.positions << p;
        }
    }
    return out;
}

} // namespace tp
