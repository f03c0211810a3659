// The bill of quantities of the water and sewer workbook: one line per
// computed quantity with a formula over the detail sheets, one sub-line per
// stage, the comparison with the designer's bill, the scope and the notes.
#include "domains/vik/estimate.h"
#include "domains/vik/numbers.h"
#include "domains/vik/xlsxparts.h"

#include <cmath>
#include <optional>

namespace vik {

namespace {

// The earthworks column each trench quantity sums.
QString earthColumn(const QString &kind)
{
    // The three excavation kinds share column P because the sheet is summed once per trench and
    // trenchFormula then splits the sum into machine and manual work.
    if (kind == QStringLiteral("изкоп") || kind == QStringLiteral("изкоп машинен")
        || kind == QStringLiteral("изкоп ръчен"))
        return QStringLiteral("P");
    if (kind == QStringLiteral("подложка"))
        return QStringLiteral("Q");
    if (kind == QStringLiteral("пясък"))
        return QStringLiteral("R");
    if (kind == QStringLiteral("засипка"))
        return QStringLiteral("T");
    if (kind == QStringLiteral("укрепване"))
        return QStringLiteral("U");
    // An empty column letter also tells rowFormula that the row is not trench earthworks, so a new
    // trench quantity needs a column here before it can get a formula.
    return {};
}

// Takes one conditional sum for the trench from earthSum, narrowed to a stage when there is a
// share, and wraps it in the rounding its kind needs. An empty result makes writeBill put the
// plain number in the cell.
QString trenchFormula(const Row &row, const Trench &t, const BillRows &billRows,
                      const StagePart *share)
{
    const QString &kind = row.element;
    const std::optional<QString> sum = earthSum(earthColumn(kind), t.id, share);
    if (!sum)
        return {};
    // The percentage goes into the formula as text with a decimal point and at most four decimals,
    // so 12.5 is written as 12.5 and 10 as 10.
    const QString manual = trimmedNumber(t.manualPct, 4);
    if (kind == QStringLiteral("изкоп машинен"))
        return QStringLiteral("ROUND(%1*(100-%2)/100,2)").arg(*sum, manual);
    if (kind == QStringLiteral("изкоп ръчен")) {
        // A stage share takes its own percentage instead of a remainder, because billRows holds
        // the main rows and not the stage sub-lines, so there is no cell to subtract.
        if (share)
            return QStringLiteral("ROUND(%1*%2/100,2)").arg(*sum, manual);
        // The rest of the rounded total, so that both lines add up to it.
        const auto machine = billRows.constFind(QStringLiteral("изкоп машинен: %1").arg(t.id).toLower());
        // The machine line has to stand above the manual one, since billRows fills while the bill
        // is written. If it is not there yet, the row keeps its plain number.
        if (machine == billRows.cend())
            return {};
        // With a sum of 10.014 and 50 % manual, the machine line is 5.007 rounded to 5.01 and this
        // one is 10.01 - 5.01 = 5.00. Rounding both halves on their own would give 10.02 against a
        // total of 10.01.
        return QStringLiteral("ROUND(%1,2)-D%2").arg(*sum, QString::number(*machine));
    }
    return QStringLiteral("ROUND(%1,2)").arg(*sum);
}

// Adds up the excavation of every trench and takes off the backfill where it comes from the
// excavated soil. A single sum that cannot be written drops the whole formula, because a formula
// without that trench would give a wrong total.
QString haulFormula(const Book &book, const StagePart *share)
{
    QStringList terms;
    for (const Trench &t : book.trenches) {
        std::optional<QString> term = earthSum(QStringLiteral("P"), t.id, share);
        if (!term)
            return {};
        // Without stages each sum is rounded before it is used, as the trench lines of the bill
        // are; a stage share is rounded once at the end. Excavation 10.014 and backfill 4.006 give
        // 10.01 - 4.01 = 6.00 here, but 6.008, so 6.01, for a share.
        if (!share)
            term = QStringLiteral("ROUND(%1,2)").arg(*term);
        if (t.backfillFromExcavation) {
            std::optional<QString> fill = earthSum(QStringLiteral("T"), t.id, share);
            if (!fill)
                return {};
            term = QStringLiteral("%1-%2").arg(*term, share ? *fill : QStringLiteral("ROUND(%1,2)").arg(*fill));
        }
        terms << *term;
    }
    if (terms.isEmpty())
        return {};
    // The terms need no brackets: each is a sum or a sum less another, so joining them with plus
    // signs keeps every sign right.
    const QString join = terms.join(QLatin1Char('+'));
    return share ? QStringLiteral("ROUND(%1,2)").arg(join) : join;
}

// Called for stage shares only. It goes straight to the detail sheet the quantity comes from,
// because the items sheet has one cell per item and no split by stage.
QString itemShareFormula(const Row &row, const Book &book, const StagePart *share)
{
    // For a repeated number this picks the last item, the same one whose row stays in ItemRows
    // after writeItems has run.
    const Item *item = lastItem(book, row.itemNo);
    QString sheet = pipesSheet();
    QString sumColumn = QStringLiteral("F");
    QString matchColumn;
    QString stageColumn = QStringLiteral("I");
    std::optional<QString> match;
    int decimals = 2;
    if (item && item->qtyFrom == QStringLiteral("мрежата")) {
        matchColumn = QStringLiteral("C");
        match = criterion(netInfo(item->net).name);
    } else if (item && !item->qtyFrom.isEmpty()) {
        // Any other non-empty source means one part of the networks: the water supply when it says
        // so, the sewer in every other case.
        matchColumn = QStringLiteral("D");
        match = criterion(item->qtyFrom == QStringLiteral("водопровод") ? QStringLiteral("Водопровод")
                                                                         : QStringLiteral("Канализация"));
    } else {
        // Counted items, and numbers with no item at all, are summed from the places sheet. The
        // letters must follow the column order of writePlaces: A the item number, D the stage, E
        // the quantity.
        sheet = placesSheet();
        sumColumn = QStringLiteral("E");
        matchColumn = QStringLiteral("A");
        stageColumn = QStringLiteral("D");
        match = QString::number(row.itemNo);
        decimals = countedUnit(row.unit) ? 0 : 2;
    }
    const std::optional<QString> stage = stageCriterion(share, sheet, stageColumn);
    if (!match || !stage)
        return {};
    // The stage text brings its own leading comma, so it follows the match directly and may be
    // empty. Passing all the texts in one arg call also keeps a percent sign inside a name from
    // being taken for a placeholder.
    return QStringLiteral("ROUND(SUMIFS(%1,%2,%3%4),%5)")
        .arg(columnRef(sheet, sumColumn), columnRef(sheet, matchColumn), *match, *stage,
             QString::number(decimals));
}

// A pipe row is found by two exact matches on the pipes sheet, its group in column D and its
// reference in column E, so both texts must be written the same way there.
QString pipeFormula(const Row &row, const StagePart *share)
{
    const std::optional<QString> part = criterion(row.group);
    const std::optional<QString> pipe = criterion(row.reference);
    const std::optional<QString> stage = stageCriterion(share, pipesSheet(), QStringLiteral("I"));
    if (!part || !pipe || !stage)
        return {};
    return QStringLiteral("ROUND(SUMIFS(%1,%2,%3,%4,%5%6),2)")
        .arg(columnRef(pipesSheet(), QStringLiteral("F")), columnRef(pipesSheet(), QStringLiteral("D")),
             *part, columnRef(pipesSheet(), QStringLiteral("E")), *pipe, *stage);
}

// Counts the manholes that agree in part, kind and the value in column H, then adds the marked
// places of the items listed in the row, so one bill line can join both sources.
QString manholeFormula(const Row &row, const StagePart *share)
{
    const std::optional<QString> part = criterion(row.group);
    const std::optional<QString> kind = criterion(row.reference);
    const std::optional<QString> stage = stageCriterion(share, manholesSheet(), QStringLiteral("I"));
    if (!part || !kind || !stage)
        return {};
    QString formula = QStringLiteral("COUNTIFS(%1,%2,%3,%4,%5,%6%7)")
                          .arg(columnRef(manholesSheet(), QStringLiteral("C")), *part,
                               columnRef(manholesSheet(), QStringLiteral("B")), *kind,
                               columnRef(manholesSheet(), QStringLiteral("H")),
                               trimmedNumber(row.value, 2), *stage);
    const std::optional<QString> placeStage = stageCriterion(share, placesSheet(), QStringLiteral("D"));
    if (!placeStage)
        return {};
    for (int no : row.itemNos)
        formula += QStringLiteral("+SUMIFS(%1,%2,%3%4)")
                       .arg(columnRef(placesSheet(), QStringLiteral("E")),
                            columnRef(placesSheet(), QStringLiteral("A")), QString::number(no),
                            *placeStage);
    return formula;
}

} // namespace

// Chooses the builder by the kind of the row. An unknown kind, a missing trench or a missing item
// row gives an empty text, and the caller then writes the computed number.
QString rowFormula(const Row &row, const Book &book, const BillRows &billRows,
                   const ItemRows &itemRows, const StagePart *share)
{
    const QString &kind = row.element;
    if (!earthColumn(kind).isEmpty()) {
        const Trench *t = book.trench(row.reference);
        return t ? trenchFormula(row, *t, billRows, share) : QString();
    }
    if (kind == QStringLiteral("извозване"))
        return haulFormula(book, share);
    if (kind == QStringLiteral("тръба"))
        return pipeFormula(row, share);
    if (kind == QStringLiteral("шахта"))
        return manholeFormula(row, share);
    if (kind == QStringLiteral("елемент")) {
        const auto at = itemRows.constFind(row.itemNo);
        if (at == itemRows.cend())
            return {};
        // Without a stage split the bill reads the item's quantity cell. With one, writeBill turns
        // the link round and that cell reads the bill, so shares must not refer to it or the two
        // would form a circle.
        if (!share)
            return QStringLiteral("%1!G%2").arg(XlsxBook::quoteSheet(itemsSheet()), QString::number(*at));
        return itemShareFormula(row, book, share);
    }
    return {};
}

// Runs after writeItems, which fills itemRows. One row counter moves down through the groups, rows
// and stage sub-lines, the designer's leftover lines and the notes, so each block starts where the
// one before it ended.
void writeBill(XlsxBook &xlsx, int sheet, int itemsSheetIndex, const Book &book,
               const Result &result, const QString &objectName, bool hasPlaces,
               const ItemRows &itemRows)
{
    const WorkbookStyles &st = workbookStyles();
    const QList<CompareRow> comparison = compare(book, result);
    const bool withComparison = !comparison.isEmpty();
    // The last used column, 8 with the designer's comparison and 5 without. The title merges and
    // the empty styled cells stretch to it.
    const int last = withComparison ? 8 : 5;

    xlsx.setString(sheet, 1, 1, QStringLiteral("КОЛИЧЕСТВЕНА СМЕТКА — външни ВиК мрежи"), st.title);
    xlsx.merge(sheet, 1, 1, 1, last);
    if (!objectName.trimmed().isEmpty()) {
        xlsx.setString(sheet, 2, 1, QStringLiteral("Обект: %1").arg(objectName.simplified()), st.plain);
        xlsx.merge(sheet, 2, 1, 2, last);
    }
    QStringList titles{QStringLiteral("№"), QStringLiteral("Наименование на работите"),
                       QStringLiteral("Мярка"), QStringLiteral("Количество"), QStringLiteral("Основание")};
    QList<double> widths{7, 78, 8, 13, 60};
    if (withComparison) {
        titles << QStringLiteral("По проектанта") << QStringLiteral("Разлика") << QStringLiteral("%");
        widths << 13 << 11 << 8;
    }
    for (int i = 0; i < titles.size(); ++i) {
        xlsx.setString(sheet, 4, i + 1, titles.at(i), st.header);
        xlsx.setWidth(sheet, i + 1, widths.at(i));
    }
    xlsx.freeze(sheet, 5, 1);

    BillRows billRows;
    QString group;
    int groups = 0;
    // The header always stands in row 4, even when there is no object name and row 2 stays empty,
    // so the quantities begin in row 5.
    int r = 5;
    for (const Row &row : result.rows) {
        // A heading appears whenever the group differs from that of the previous row, so the rows
        // must come sorted by group. A group that returns later would get a second heading and a
        // new number.
        if (row.group != group) {
            group = row.group;
            xlsx.setString(sheet, r, 1, QString::number(++groups), st.group);
            writeText(xlsx, sheet, r, 2, group, st.group);
            for (int c = 3; c <= last; ++c)
                xlsx.setStyle(sheet, r, c, st.group);
            ++r;
        }
        // Keeps the main row's place while the counter moves on past its stage lines; columns 5 to
        // 8 are filled after that and need it.
        const int at = r++;
        writeText(xlsx, sheet, at, 1, row.number, st.text);
        writeText(xlsx, sheet, at, 2, row.name, st.text);
        writeText(xlsx, sheet, at, 3, row.unit, st.text);
        // Stored in lower case with the spaces simplified, which is the form trenchFormula looks
        // up for the machine line.
        billRows.insert(row.key.simplified().toLower(), at);

        if (!row.parts.isEmpty()) {
            // The stage lines must follow directly, with nothing between: a row at 10 with three
            // stages sums D11:D13. Two stages of 5.007 show 5.01 each and the row shows 10.02,
            // although the unsplit sum would round to 10.01.
            xlsx.setFormula(sheet, at, 4,
                            QStringLiteral("SUM(D%1:D%2)").arg(at + 1).arg(at + int(row.parts.size())),
                            row.quantity, st.number);
            for (const StagePart &share : row.parts) {
                xlsx.setStyle(sheet, r, 1, st.text);
                xlsx.setString(sheet, r, 2, QStringLiteral("— %1").arg(share.first), st.note);
                writeText(xlsx, sheet, r, 3, row.unit, st.text);
                const QString formula = rowFormula(row, book, billRows, itemRows, &share);
                // A share without a formula still gets its number, so the sum above it stays
                // complete.
                if (formula.isEmpty())
                    xlsx.setNumber(sheet, r, 4, share.second, st.number);
                else
                    xlsx.setFormula(sheet, r, 4, formula, share.second, st.number);
                xlsx.setStyle(sheet, r, 5, st.text);
                for (int c = 6; c <= last; ++c)
                    xlsx.setStyle(sheet, r, c, st.text);
                ++r;
            }
            // The items sheet shows the sum of the stages.
            const auto item = itemRows.constFind(row.itemNo);
            // The bill row is now built from the stage lines, so the item's quantity cell is
            // pointed at it and replaces what writeItems put there.
            if (row.element == QStringLiteral("елемент") && item != itemRows.cend())
                xlsx.setFormula(itemsSheetIndex, *item, 7,
                                QStringLiteral("%1!D%2").arg(XlsxBook::quoteSheet(QStringLiteral("КС"))).arg(at),
                                row.quantity, st.number);
        } else {
            const QString formula = rowFormula(row, book, billRows, itemRows);
            if (formula.isEmpty())
                xlsx.setNumber(sheet, at, 4, row.quantity, st.number);
            else
                xlsx.setFormula(sheet, at, 4, formula, row.quantity, st.number);
        }

        QString basis = row.basis;
        if (withComparison) {
            const CompareRow *theirs = nullptr;
            // The search does not stop at the first match, so of several designer lines with the
            // same key the last one is compared.
            for (const CompareRow &c : comparison)
                if (c.found && keyEqual(c.key, row.key))
                    theirs = &c;
            if (theirs) {
                const QString n = QString::number(at);
                xlsx.setNumber(sheet, at, 6, theirs->theirs, st.number);
                xlsx.setFormula(sheet, at, 7, QStringLiteral("D%1-F%1").arg(n), row.quantity - theirs->theirs,
                                st.number);
                // The formula in the cell and the value computed here treat a zero designer
                // quantity alike, as 0 %, which avoids a division by zero.
                const double pct = theirs->theirs == 0
                                       ? 0.0
                                       : (row.quantity - theirs->theirs) / theirs->theirs * 100;
                // The style follows the percentage computed here, not the formula in the cell. The
                // limit is inclusive and works both ways: 105 or 95 against 100 gives the alert
                // style, 104 does not.
                xlsx.setFormula(sheet, at, 8, QStringLiteral("IF(F%1=0,0,(D%1-F%1)/F%1*100)").arg(n), pct,
                                std::abs(pct) >= 5 ? st.alert : st.one);
                if (!theirs->note.isEmpty())
                    basis += QStringLiteral(" · спрямо проектанта: ") + theirs->note;
            } else {
                for (int c = 6; c <= 8; ++c)
                    xlsx.setStyle(sheet, at, c, st.text);
            }
        }
        // Written last because the designer's note may have been appended to the basis above.
        writeText(xlsx, sheet, at, 5, basis, st.note);
    }

    if (withComparison) {
        bool first = true;
        for (const CompareRow &c : comparison) {
            // Matched lines already stand beside their rows; only the designer's lines without a
            // counterpart are listed here, and the heading waits for the first of them.
            if (c.found)
                continue;
            if (first) {
                first = false;
                xlsx.setStyle(sheet, r, 1, st.group);
                xlsx.setString(sheet, r, 2, QStringLiteral("Само в сметката на проектанта"), st.group);
                for (int col = 3; col <= 8; ++col)
                    xlsx.setStyle(sheet, r, col, st.group);
                ++r;
            }
            xlsx.setStyle(sheet, r, 1, st.text);
            // The quantity column stays empty and only the designer's own figure is shown, so
            // these lines add nothing to the bill.
            writeText(xlsx, sheet, r, 2, c.name.isEmpty() ? c.key : c.name, st.text);
            writeText(xlsx, sheet, r, 3, c.unit, st.text);
            xlsx.setStyle(sheet, r, 4, st.text);
            writeText(xlsx, sheet, r, 5, c.note, st.note);
            xlsx.setNumber(sheet, r, 6, c.theirs, st.number);
            xlsx.setStyle(sheet, r, 7, st.text);
            xlsx.setStyle(sheet, r, 8, st.text);
            ++r;
        }
    }

    ++r;
    xlsx.setString(sheet, r++, 2, QStringLiteral("Обхват и допускания"), st.heading);
    for (const QString &line : scopeLines(book))
        xlsx.setString(sheet, r++, 2, line, st.plain);
    QString how = QStringLiteral(
        "Как е сметнато: дължините — по разстоянията от надлъжните профили, а без профил — по "
        "надписа на ситуацията; дълбочината — кота терен − кота изкоп в двата края на участъка, "
        "средната минус приспадането отгоре; изкоп = B × дълбочина × L; обратна засипка = изкоп − "
        "подложка − пясък − тръба; укрепване — двете стени; шахтите — по кота терен − кота дъно "
        "тръба, през 0,50 m. Всеки участък е на лист „Земни работи“.");
    // The explanation grows by a sentence for each feature the book really uses, so the text does
    // not mention sheets or rules that do not apply.
    if (hasProfileDepths(book))
        how += QStringLiteral(" При профил, преписан по дълбочините на изкопа, дълбочината на участъка "
                              "е средната от написаните в профила (лист „Профили“).");
    if (hasPlaces)
        how += QStringLiteral(" Броеното е отбелязано на чертежите — всяко място е на лист „Места на "
                              "броеното“.");
    if (result.staged)
        how += QStringLiteral(" По етапи: всеки етап се закръгля отделно, а редът е сборът им.");
    xlsx.setString(sheet, r++, 2, how, st.note);

    // With neither errors nor warnings the whole block is left out, heading included. Errors come
    // first and carry a prefix, since both lists share one style.
    if (!result.errors.isEmpty() || !result.warnings.isEmpty()) {
        ++r;
        xlsx.setString(sheet, r++, 2, QStringLiteral("Бележки от проверката"), st.heading);
        for (const QString &e : result.errors)
            xlsx.setString(sheet, r++, 2, QStringLiteral("ГРЕШКА: ") + e, st.plain);
        for (const QString &w : result.warnings)
            xlsx.setString(sheet, r++, 2, w, st.plain);
    }
}

} // namespace vik
