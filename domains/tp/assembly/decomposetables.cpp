// Tables to chapter markup: boxes, measure blocks, old schedule tables and
// captioned pipe tables.
#include "domains/tp/assembly/decomposestate.h"

#include <QRegularExpression>

namespace tp::razlozhi {

// The script that builds stage tables from the new schedule, named in the
// placeholder that replaces an old schedule table.
const QString kStageScript = QStringLiteral("etapni_tablici.py");

// No table of Word is wider than this; a larger span is a damaged or hostile
// document and must not make the grid huge.
constexpr int kMaxSpan = 64;

// Joins the non-empty lines of the cell's direct paragraphs with " <br> ", which blockText later
// splits on again. Pipes become slashes because they would open a new column in a pipe table:
// paragraphs "А" and "Б|В" give "А <br> Б/В".
QString cellText(const Tree &tree, int tc)
{
    static const Styles noStyles;
    QStringList lines;
    for (int c : tree.at(tc).children) {
        if (tree.isW(c, u"p"))
            lines << readParagraph(tree, c, noStyles).text;
    }
    QStringList parts;
    for (const QString &part : lines.join(QLatin1Char('\n')).split(QLatin1Char('\n'))) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            parts << t;
    }
    return parts.join(QStringLiteral(" <br> ")).replace(QLatin1Char('|'), QLatin1Char('/'));
}

// Flattens merged cells by repeating their text in each grid column and row they cover. The later
// steps rely on this: a row merged across its full width shows up as a row of equal cells, which
// allSame detects. Rows may still differ in length.
Grid tableCells(const Tree &tree, int tbl)
{
    Grid grid;
    for (int tr : tree.at(tbl).children) {
        if (!tree.isW(tr, u"tr"))
            continue;
        QStringList row;
        for (int tc : tree.at(tr).children) {
            if (!tree.isW(tc, u"tc"))
                continue;
            const int tcPr = tree.wChild(tc, u"tcPr");
            const int gs = tcPr < 0 ? -1 : tree.wChild(tcPr, u"gridSpan");
            // A missing or unreadable value converts to 0 and is raised to 1, so each cell fills
            // at least one column.
            const int span = gs < 0 ? 1 : std::clamp(tree.attr(gs, kW, QStringLiteral("val")).toInt(), 1, kMaxSpan);
            const int vm = tcPr < 0 ? -1 : tree.wChild(tcPr, u"vMerge");
            const QString vmVal = vm < 0 ? QString() : tree.attr(vm, kW, QStringLiteral("val"));
            // In WordprocessingML a vMerge without a value continues the cell above, just like
            // "continue"; "restart" begins a new merged cell.
            const bool continuation = vm >= 0 && (vmVal.isEmpty() || vmVal == QLatin1String("continue"));
            const QString own = cellText(tree, tc);
            for (int i = 0; i < span; ++i) {
                const qsizetype col = row.size();
                // The row above already holds the repeated text, so a tall merge is carried down
                // one row at a time. If that row is too short to have this column, the cell's own
                // text is used.
                const bool fromAbove = continuation && !grid.isEmpty() && grid.last().size() > col;
                row << (fromAbove ? grid.last().at(col) : own);
            }
        }
        grid.append(row);
    }
    return grid;
}

// An empty row also counts as uniform, so callers that go on to read first() check for emptiness
// themselves.
bool allSame(const QStringList &row)
{
    for (const QString &e : row) {
        if (e != row.first())
            return false;
    }
    return true;
}

// A cell text as lines of a block: each part escaped, parts apart by a blank line.
QString blockText(const QString &cell)
{
    // Each part is escaped separately, since escapeLineStart guards only the start of the text it
    // is given.
    QStringList parts = cell.split(QStringLiteral(" <br> "));
    for (QString &p : parts)
        p = escapeLineStart(p);
    return parts.join(QStringLiteral("\n\n"));
}

// Takes a table of one row whose cells are all equal, which includes a single cell. True means the
// table is dealt with, even when an empty box writes nothing; false is returned before any output,
// so the next writer can try.
bool writeBox(DecomposeState &s, const Grid &grid)
{
    if (grid.size() != 1 || grid.first().isEmpty() || !allSame(grid.first()))
        return false;
    const QString text = grid.first().first();
    if (text.trimmed().isEmpty())
        return true;
    chapterAppend(s, QStringLiteral("::: каре"), 0);
    // The chapter length counts the cell text alone, without check marks or escapes.
    chapterAppend(s, flagFacts(s, blockText(text)), text.size());
    chapterAppend(s, QStringLiteral(":::"), 0);
    chapterAppend(s, QString(), 0);
    return true;
}

// Takes a uniform title row followed by at least two rows of label and value. A row with two equal
// cells is a merged one and rules this form out.
bool writeMeasure(DecomposeState &s, const Grid &grid, qsizetype widest)
{
    if (widest != 2 || grid.size() <= 2 || grid.first().isEmpty() || !allSame(grid.first()))
        return false;
    // All rows are checked before the first append, because lines written and check marks counted
    // could not be taken back if a later row failed.
    for (qsizetype i = 1; i < grid.size(); ++i) {
        if (grid.at(i).size() != 2 || grid.at(i).at(0) == grid.at(i).at(1))
            return false;
    }
    chapterAppend(s, QStringLiteral("::: мярка ") + flagFacts(s, escapeLineStart(grid.first().first())), 0);
    for (qsizetype i = 1; i < grid.size(); ++i) {
        QString label = grid.at(i).at(0);
        // Trailing colons are removed because one is added below: "Срок:" comes out as "**Срок:**"
        // and not with two.
        while (label.endsWith(QLatin1Char(':')))
            label.chop(1);
        const QString value = grid.at(i).at(1);
        chapterAppend(s, QStringLiteral("**") + escapeLineStart(label) + QStringLiteral(":** ")
                             + flagFacts(s, blockText(value)),
                      value.size());
    }
    chapterAppend(s, QStringLiteral(":::"), 0);
    chapterAppend(s, QString(), 0);
    return true;
}

// Skips uniform rows at the top, which are titles merged across the table, and returns the first
// row with differing cells. With a title in row 0 and column names in row 1 the result is 1. If
// all rows are uniform, the last one serves as header.
qsizetype headerRowIndex(const Grid &grid)
{
    if (grid.size() < 2)
        return 0;
    for (qsizetype i = 0; i < grid.size(); ++i) {
        if (grid.at(i).isEmpty() || !allSame(grid.at(i)))
            return i;
    }
    return grid.size() - 1;
}

// With `keepHyphens` the hyphens of abbreviations such as "к-во" stay,
// which the broken-word rule would otherwise take out.
QString headerKey(const QStringList &header, bool keepHyphens = false)
{
    // Rejoins words hyphenated to fit a narrow column: "коли- чество" becomes "количество". The
    // pattern lists only lower-case letters, so case folding has to come first.
    static const QRegularExpression broken(QStringLiteral("(?<=[а-яa-z])[\\x{00AD}-]\\s*(?=[а-яa-z])"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString key = header.join(QLatin1Char(' ')).toCaseFolded();
    key.remove(QChar(0x00AD));
    if (!keepHyphens)
        key.remove(broken);
    key.replace(spaces, QStringLiteral(" "));
    return key;
}

// Looks for words across the whole joined header, so they may come from different columns. "прод"
// alone is not enough; it needs a start or end word beside it, as in "Прод. | Начало | Край".
bool isOldSchedule(const QString &k)
{
    auto has = [&k](const char *what) { return k.contains(QString::fromUtf8(what)); };
    const bool start = has("начало") || has("нача") || has("от ден") || has("ден нач") || has("ден край")
                       || has("край");
    return (has("прод") && start) || has("начало, ден") || has("край, ден") || (has("до ден") && has("от ден"))
           || (has("ден начало") && has("ден край"));
}

QString noComment(QString text)
{
    return text.replace(QStringLiteral("--"), QStringLiteral("–"));
}

// Writes none of the old rows. A comment records what the table was, and a placeholder stands
// where the newly generated one belongs.
void writeSchedule(DecomposeState &s, const Grid &grid, qsizetype header)
{
    ++s.scheduleCount;
    QString title;
    // A header index above 0 means uniform rows came before it, so the first of them is quoted as
    // the table's title.
    if (header > 0 && !grid.first().isEmpty())
        title = QStringLiteral("; „") + noComment(grid.first().first().left(80)) + QStringLiteral("“");
    chapterAppend(s,
                  QStringLiteral("<!-- таблица от СТАРИЯ график (") + QString::number(grid.size() - header - 1)
                      + QStringLiteral(" реда; колони: ")
                      + noComment(grid.at(header).join(QStringLiteral(" | ")).left(150)) + title
                      + QStringLiteral(") – не се пренася: генерира се от НОВИЯ график -->"),
                  0);
    // The key is built again with hyphens because the one used for detection has turned "к-во"
    // into "кво" and "м-ка" into "мка", which the tests below would miss.
    const QString key = headerKey(grid.at(header), true);
    const bool kss = key.contains(QStringLiteral("к-во")) || key.contains(QStringLiteral("мярка"))
                     || key.contains(QStringLiteral("м-ка"));
    chapterAppend(s,
                  QStringLiteral("{{tablica: ⟦ГРАФИК: ") + kStageScript + QStringLiteral(" etap --grupa „…“")
                      + (kss ? QStringLiteral(" --kss") : QString()) + QStringLiteral(" -o etap-….json⟧}}"),
                  0);
    chapterAppend(s, QString(), 0);
}

void writeRow(DecomposeState &s, const QStringList &row, bool machinery)
{
    QStringList cells;
    qint64 length = 0;
    // A merged row becomes one bold cell followed by empty ones. This keeps the column count and
    // lets flagFacts count the repeated text once.
    if (row.size() >= 2 && allSame(row)) {
        cells << QStringLiteral("**") + flagFacts(s, escapeLineStart(row.first())) + QStringLiteral("**");
        length = cells.first().size();
        for (qsizetype i = 1; i < row.size(); ++i)
            cells << QString();
    } else {
        for (const QString &e : row) {
            cells << (e.isEmpty() ? e : flagFacts(s, escapeLineStart(e)));
            length += e.size();
        }
        // Outside an own proposal, machinery rows need checking even without a recognised fact. A
        // first cell that flagFacts has already marked is left alone, so it is neither marked nor
        // counted twice.
        if (machinery && !s.ownProposal && !cells.isEmpty() && !cells.first().startsWith(kCheck)) {
            cells.first().prepend(kCheck);
            ++s.checkCount;
        }
    }
    chapterAppend(s, QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |"), length);
}

void writePipeTable(DecomposeState &s, const Grid &grid, qsizetype header, const QString &key)
{
    const QStringList &head = grid.at(header);
    const QString first = head.isEmpty() ? QString() : head.first().toCaseFolded();
    // Both signs are required: a machinery word in the first header cell and "брой" somewhere in
    // the header.
    const bool machinery = (first.contains(QStringLiteral("механизация")) || first.contains(QStringLiteral("машин"))
                            || first.contains(QStringLiteral("оборудване")))
                           && key.contains(QStringLiteral("брой"));
    QString caption = QStringLiteral("⟦НАДПИС⟧");
    if (s.ownProposal) {
        caption = head.isEmpty() ? QString() : escapeLineStart(head.first().simplified().left(80));
        if (caption.isEmpty())
            caption = QStringLiteral("таблица");
    }
    chapterAppend(s, QStringLiteral("Таблица: ") + caption, 0);
    QStringList headCells;
    for (const QString &e : head)
        headCells << flagFacts(s, escapeLineStart(e));
    chapterAppend(s, QStringLiteral("| ") + headCells.join(QStringLiteral(" | ")) + QStringLiteral(" |"), 0);
    chapterAppend(s, QStringLiteral("|") + QStringLiteral("---|").repeated(head.size()), 0);
    // A pipe table must open with its header, so rows that stood above it follow as body rows.
    // With the header at index 1, the title row 0 becomes the first body row.
    for (qsizetype i = 0; i < grid.size(); ++i) {
        if (i != header)
            writeRow(s, grid.at(i), machinery);
    }
    chapterAppend(s, QString(), 0);
}

// Tries the narrowest table forms first and falls back to a pipe table, which accepts what the
// others refuse. The table is counted whichever form it takes, unless its grid is empty.
void convertTable(DecomposeState &s, int tbl)
{
    const Grid grid = tableCells(*s.doc, tbl);
    if (grid.isEmpty())
        return;
    ++currentChapter(s).tables;
    qsizetype widest = 0;
    for (const QStringList &row : grid)
        widest = std::max(widest, row.size());
    QStringList ids;
    // Pictures are written ahead of the table, since their lines would break up a pipe table and
    // cellText carries text only.
    collectPictures(*s.doc, tbl, &ids, nullptr);
    for (const QString &id : std::as_const(ids))
        emitImage(s, id, QStringLiteral("снимка в таблица"));
    if (writeBox(s, grid) || writeMeasure(s, grid, widest))
        return;
    const qsizetype header = headerRowIndex(grid);
    const QString key = headerKey(grid.at(header));
    // In an own proposal a schedule table is kept as an ordinary pipe table.
    if (!s.ownProposal && isOldSchedule(key)) {
        writeSchedule(s, grid, header);
        return;
    }
    writePipeTable(s, grid, header, key);
}

} // namespace tp::razlozhi
