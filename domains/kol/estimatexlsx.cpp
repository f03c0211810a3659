/*
 * Fills one workbook sheet by sheet from results that are already calculated, then saves it as the
 * last step. Quantities and totals are taken from the estimate result and the two schedules; the
 * code here places, rounds and formats them and adds nothing up. The sheet writers share one book
 * and one set of styles, and each moves a running row number down its own sheet. The bill and the
 * calculation sheet are built from the same sections, so a quantity left blank on the first
 * because of an error has its error text on the second.
 */
#include "domains/kol/estimatexlsx.h"

#include "domains/kol/ks/numbers.h"
#include "domains/kol/steelschedule.h"
#include "domains/kol/woodschedule.h"
#include "formats/xlsxbook.h"

#include <algorithm>

namespace kol {

namespace {

// The cell styles of the workbook.
struct Styles
{
    // `plain` is not touched in the constructor and so keeps the defaults of XlsxStyle; most
    // number cells start from it and add their format through withFormat.
    XlsxStyle title, object, billHeader, billHeaderCentred, columnNumbers, billSection, plain, text,
        unit, right, sheetHeader, calcSection, error, faint, bold, boldRight, boldCentred;

    Styles()
    {
        title.bold = true;
        title.size = 18;
        // An align of 2 centres and 3 sets to the right, as the styles derived further down show.
        title.align = 2;
        object.align = 2;
        object.wrap = true;
        billHeader.bold = true;
        billHeader.fill = QStringLiteral("CCFFCC");
        billHeader.border = true;
        billHeader.align = 1;
        // Copied after the fill and border are set, so the two headers differ in alignment alone;
        // a property given to billHeader below this line would not reach the copy.
        billHeaderCentred = billHeader;
        billHeaderCentred.align = 2;
        columnNumbers.size = 7;
        columnNumbers.align = 2;
        billSection.bold = true;
        billSection.fill = QStringLiteral("CCFFCC");
        billSection.wrap = true;
        text.wrap = true;
        unit.align = 2;
        right.align = 3;
        sheetHeader.bold = true;
        sheetHeader.fill = QStringLiteral("D9D9D9");
        sheetHeader.border = true;
        calcSection.bold = true;
        calcSection.fill = QStringLiteral("F2F2F2");
        error.color = QStringLiteral("C00000");
        faint.italic = true;
        faint.color = QStringLiteral("808080");
        bold.bold = true;
        boldRight = bold;
        boldRight.align = 3;
        boldCentred = bold;
        boldCentred.align = 2;
    }
};

// A text cell; an empty text leaves only the style, so that no empty
// string cell is written.
void put(XlsxBook &book, int sheet, int row, int column, const QString &text,
         const XlsxStyle &style)
{
    if (text.isEmpty())
        book.setStyle(sheet, row, column, style);
    else
        book.setString(sheet, row, column, text, style);
}

// Gives the number format with a fixed count of decimals: 3 gives "#,##0.000", 0 or less gives
// "#,##0", and 8 is held to six zeros. It changes how the cell is shown, not the number stored in
// it.
QString quantityFormat(int decimals)
{
    if (decimals < 1)
        return QStringLiteral("#,##0");
    return QStringLiteral("#,##0.") + QString(std::min(decimals, 6), QLatin1Char('0'));
}

// Takes the style by value, so adding a format for one cell leaves the shared style in Styles as
// it was.
XlsxStyle withFormat(XlsxStyle style, const QString &format)
{
    style.numFmt = format;
    return style;
}

// A sheet of one table: its column widths, a header row and the panes frozen
// below the header and right of the first column.
int addTableSheet(XlsxBook &book, const Styles &st, const QString &name, const QList<double> &widths,
                  const QStringList &headers)
{
    // Sheet columns count from 1 and the lists from 0, hence c + 1 below. The header takes row 1,
    // which is why the writers that use this sheet start their data at row 2.
    const int s = book.addSheet(name);
    for (int c = 0; c < widths.size(); ++c)
        book.setWidth(s, c + 1, widths.at(c));
    for (int c = 0; c < headers.size(); ++c)
        put(book, s, 1, c + 1, headers.at(c), st.sheetHeader);
    book.freeze(s, 2, 1);
    return s;
}

// The rows a section shows on the bill: a row expanded by ПО without an error
// stands for its groups.
QList<const ks::RowResult *> billRows(const ks::SectionResult &section)
{
    // The pointers lead into `section`, so the list may be used only while that section lives
    // unchanged. A grouped row without an error and without groups adds nothing to the bill.
    QList<const ks::RowResult *> rows;
    for (const ks::RowResult &r : section.rows) {
        if (r.grouped && r.error.isEmpty()) {
            for (const ks::RowResult &g : r.groups)
                rows << &g;
        } else {
            // A grouped row with an error is listed itself, so its code and name stay on the bill
            // even though its groups are left out.
            rows << &r;
        }
    }
    return rows;
}

// Rows 2 to 6 have fixed places: title, object, header and column numbers. The sections flow from
// row 8, and the notes and signature lines are placed relative to the last row used. A blank
// object name leaves row 3 empty and does not move the rest up.
void writeBill(XlsxBook &book, const Styles &st, const ks::Result &result,
               const QString &objectName, const QStringList &notes)
{
    const int s = book.addSheet(QStringLiteral("Количествена сметка"));
    book.setWidth(s, 1, 12);
    book.setWidth(s, 2, 62);
    book.setWidth(s, 3, 7);
    book.setWidth(s, 4, 12);
    put(book, s, 2, 2, QStringLiteral("КОЛИЧЕСТВЕНА СМЕТКА"), st.title);
    const QString object = objectName.trimmed();
    if (!object.isEmpty())
        put(book, s, 3, 2, QStringLiteral("Обект: ") + object, st.object);
    put(book, s, 5, 1, QStringLiteral("Номер"), st.billHeader);
    put(book, s, 5, 2, QStringLiteral("Описание"), st.billHeader);
    put(book, s, 5, 3, QStringLiteral("м-ка"), st.billHeader);
    put(book, s, 5, 4, QStringLiteral("к-во"), st.billHeaderCentred);
    for (int c = 1; c <= 4; ++c)
        put(book, s, 6, c, QStringLiteral("[%1]").arg(c), st.columnNumbers);

    int row = 8;
    for (qsizetype i = 0; i < result.sections.size(); ++i) {
        const ks::SectionResult &section = result.sections.at(i);
        if (i > 0)
            ++row;
        // The style goes on all four cells first so that the fill runs across the whole band; the
        // title then writes over column 2 with the same style.
        for (int c = 1; c <= 4; ++c)
            book.setStyle(s, row, c, st.billSection);
        put(book, s, row, 2, section.title, st.billSection);
        ++row;
        for (const ks::RowResult *r : billRows(section)) {
            put(book, s, row, 1, r->code, st.plain);
            put(book, s, row, 2, r->name, st.text);
            put(book, s, row, 3, r->unit, st.unit);
            // A row left to the bill shows words in place of a number. A row with an error, or
            // without a quantity, keeps an empty cell, so a failed calculation cannot be read as a
            // quantity of zero.
            if (r->kind == ks::RowKind::ByBill)
                put(book, s, row, 4, QStringLiteral("по ВП"), st.right);
            else if (r->hasQuantity && r->error.isEmpty())
                book.setNumber(s, row, 4, r->quantity, withFormat(st.plain, quantityFormat(r->decimals)));
            ++row;
        }
        // One line per entry of the section's totals, each with its own unit and decimals, so
        // different units are not mixed in one sum.
        for (const ks::UnitTotal &t : section.totals) {
            put(book, s, row, 2, QStringLiteral("Общо"), st.boldRight);
            put(book, s, row, 3, t.unit, st.boldCentred);
            book.setNumber(s, row, 4, t.quantity, withFormat(st.boldRight, quantityFormat(t.decimals)));
            ++row;
        }
    }
    // `row` is the first free row after the sections. One section of two rows and one total takes
    // rows 8 to 11, so free is 12, the notes heading lands on 14 and the first note on 15. With
    // two notes r ends at 17 and the signature block takes rows 20 to 24; without notes r stays 12
    // and the block starts at 15.
    const int free = result.sections.isEmpty() ? 7 : row;
    int r = free;
    if (!notes.isEmpty()) {
        put(book, s, free + 2, 2, QStringLiteral("Забележки"), st.bold);
        r = free + 3;
        // The number is filled in before the note, so a "%1" inside the text of a note is not
        // taken for a placeholder.
        for (qsizetype i = 0; i < notes.size(); ++i, ++r)
            put(book, s, r, 2, QStringLiteral("%1. %2").arg(i + 1).arg(notes.at(i)), st.text);
    }
    const QString line = QStringLiteral("/.............................../");
    put(book, s, r + 3, 1, QStringLiteral("Възложител:"), st.plain);
    put(book, s, r + 4, 2, line, st.plain);
    put(book, s, r + 6, 1, QStringLiteral("Изпълнител:"), st.plain);
    put(book, s, r + 7, 2, line, st.plain);
}

// One line of a row or a sub-row, then one faint line per caught markup.
int writeCalculationRow(XlsxBook &book, int s, const Styles &st, int row, const ks::RowResult &r,
                        bool subRow)
{
    put(book, s, row, 1, r.code, st.plain);
    put(book, s, row, 2, r.name, st.text);
    put(book, s, row, 3, r.unit, st.unit);
    // A sub-row leaves the query column blank; the query stands on the main row above it.
    if (!subRow)
        put(book, s, row, 4, r.query, st.text);
    if (r.kind == ks::RowKind::Expression)
        book.setNumber(s, row, 5, double(r.matched.size()), st.plain);
    // The order of the cases matters, because all of them write column 8: an error hides the
    // quantity even when the row has one, and the unrounded value and the decimals are then left
    // blank too.
    if (!r.error.isEmpty()) {
        put(book, s, row, 8, QStringLiteral("грешка: ") + r.error, st.error);
    } else if (r.kind == ks::RowKind::ByBill) {
        put(book, s, row, 8, QStringLiteral("по ВП"), st.right);
    } else if (r.hasQuantity) {
        book.setNumber(s, row, 6, r.unrounded, withFormat(st.plain, QStringLiteral("0.000000")));
        book.setNumber(s, row, 7, r.decimals, st.plain);
        book.setNumber(s, row, 8, r.quantity, withFormat(st.plain, quantityFormat(r.decimals)));
    }
    QString note = r.note;
    // A manual row says so before anything else: with the manual note "a" and the note "b" the
    // cell reads "ръчно: a — b", and with neither just "ръчно".
    if (r.kind == ks::RowKind::Manual) {
        note = QStringLiteral("ръчно");
        if (!r.manualNote.isEmpty())
            note += QStringLiteral(": ") + r.manualNote;
        if (!r.note.isEmpty())
            note += QStringLiteral(" — ") + r.note;
    }
    if (!note.isEmpty())
        put(book, s, row, 9, note, st.text);
    // From here `row` is the next free line. It moves once more per caught markup and is returned,
    // and the caller must carry on from the returned value or it would write over these lines.
    ++row;
    for (const QString &caught : r.breakdown)
        put(book, s, row++, 2, QStringLiteral("    ") + caught, st.faint);
    return row;
}

// Unlike the bill, this sheet prints a grouped row itself and then its groups, also when the row
// has an error, so a quantity on the bill can be followed back to the query that gave it.
void writeCalculations(XlsxBook &book, const Styles &st, const ks::Result &result)
{
    const QList<double> widths{10, 60, 7, 60, 9, 14, 7, 14, 30};
    const QStringList headers{QStringLiteral("Код"), QStringLiteral("Наименование / хванат ред"),
                              QStringLiteral("м-ка"), QStringLiteral("Заявка"),
                              QStringLiteral("Хванати"), QStringLiteral("Преди закръгляне"),
                              QStringLiteral("Знаци"), QStringLiteral("Количество"),
                              QStringLiteral("Бележка")};
    const int s = addTableSheet(book, st, QStringLiteral("Изчисления"), widths, headers);

    int row = 2;
    for (const ks::SectionResult &section : result.sections) {
        // Nine columns, the same count as the widths and headers above; a column added there needs
        // this band widened as well.
        for (int c = 1; c <= 9; ++c)
            book.setStyle(s, row, c, st.calcSection);
        put(book, s, row++, 2, section.title, st.calcSection);
        for (const ks::RowResult &r : section.rows) {
            row = writeCalculationRow(book, s, st, row, r, false);
            for (const ks::RowResult &g : r.groups)
                row = writeCalculationRow(book, s, st, row, g, true);
        }
        for (const ks::UnitTotal &t : section.totals) {
            put(book, s, row, 2, QStringLiteral("Общо"), st.bold);
            put(book, s, row, 3, t.unit, st.bold);
            book.setNumber(s, row, 8, t.quantity, withFormat(st.bold, quantityFormat(t.decimals)));
            ++row;
        }
    }
    // The block of checks, with its blank line and heading, is left out when there are no
    // messages.
    if (result.messages.isEmpty())
        return;
    ++row;
    put(book, s, row++, 2, QStringLiteral("Проверки"), st.bold);
    for (const ks::ResultMessage &m : result.messages) {
        if (m.error)
            put(book, s, row, 1, QStringLiteral("Грешка"), st.error);
        else
            put(book, s, row, 1, QStringLiteral("Предупреждение"), st.faint);
        // The label above uses `row` without moving it and this call advances it, so both cells
        // land on the same line.
        put(book, s, row++, 2, m.text, st.text);
    }
}

// Boards are measured by area and the other timber by length, so each row fills either column 9 or
// columns 6 and 8 and leaves the others empty. The values themselves are rounded as well as
// formatted, so a cell holds the same figure that it shows.
void writeTimber(XlsxBook &book, const Styles &st, const TimberSchedule &schedule)
{
    const QList<double> widths{6, 22, 36, 10, 16, 18, 8, 16, 12, 12};
    const QStringList headers{QStringLiteral("№"), QStringLiteral("Вид"), QStringLiteral("Предмет"),
                              QStringLiteral("Чертежи"), QStringLiteral("Сечение b×h, cm"),
                              QStringLiteral("Дължина на парче, m"), QStringLiteral("Брой"),
                              QStringLiteral("Обща дължина, m"), QStringLiteral("Площ, m²"),
                              QStringLiteral("Обем, m³")};
    const int s = addTableSheet(book, st, QStringLiteral("Дървен материал"), widths, headers);
    const XlsxStyle two = withFormat(st.plain, QStringLiteral("#,##0.00"));
    const XlsxStyle three = withFormat(st.plain, QStringLiteral("#,##0.000"));

    int row = 2;
    for (const TimberScheduleRow &r : schedule.rows) {
        book.setNumber(s, row, 1, r.number, st.plain);
        put(book, s, row, 2,
                       r.board ? QStringLiteral("Обшивки и плочи")
                               : QStringLiteral("Греди, ребра и летви"),
                       st.plain);
        put(book, s, row, 3, r.subject, st.text);
        put(book, s, row, 4, r.pages, st.plain);
        put(book, s, row, 5, r.section, st.unit);
        if (r.board) {
            book.setNumber(s, row, 9, ks::excelRound(r.area, 2), two);
        } else {
            book.setNumber(s, row, 6, ks::excelRound(r.pieceLength, 2), two);
            book.setNumber(s, row, 8, ks::excelRound(r.totalLength, 2), two);
        }
        book.setNumber(s, row, 7, r.count, st.plain);
        // A volume of zero is left blank in the rows, while the totals below write theirs in any
        // case.
        if (r.volume > 0)
            book.setNumber(s, row, 10, ks::excelRound(r.volume, 3), three);
        ++row;
    }
    ++row;
    put(book, s, row++, 3, QStringLiteral("Общо по сечения"), st.bold);
    // The totals reuse the columns of the rows above them, so the count, length, area and volume
    // of a section stand under the matching headers.
    for (const TimberSectionTotal &t : schedule.totals) {
        put(book, s, row, 5, t.section, st.unit);
        book.setNumber(s, row, 7, t.count, st.plain);
        if (t.board)
            book.setNumber(s, row, 9, ks::excelRound(t.area, 2), two);
        else
            book.setNumber(s, row, 8, ks::excelRound(t.totalLength, 2), two);
        book.setNumber(s, row, 10, ks::excelRound(t.volume, 3), three);
        ++row;
    }
    put(book, s, row, 3, QStringLiteral("Общо"), st.bold);
    // The grand total is asked of the schedule and rounded once; it is not added up from the
    // rounded cells above and may differ from their sum in the last digit.
    book.setNumber(s, row, 10, ks::excelRound(schedule.totalVolume(), 3),
                   withFormat(st.bold, QStringLiteral("#,##0.000")));
}

// Expects the rows of one section to follow each other: a heading is written whenever the section
// changes, so rows out of order would repeat headings.
void writeSteel(XlsxBook &book, const Styles &st, const SteelSchedule &schedule)
{
    const QList<double> widths{6, 12, 30, 34, 10, 8, 14, 14, 10, 12, 10, 14, 14, 10, 30};
    const QStringList headers{
        QStringLiteral("№"), QStringLiteral("Марка"), QStringLiteral("Профил"),
        QStringLiteral("Семейство"), QStringLiteral("Клас"), QStringLiteral("Брой"),
        QStringLiteral("Дължина на парче, m"), QStringLiteral("Обща дължина, m"),
        QStringLiteral("Площ, m²"), QStringLiteral("Маса на единица"), QStringLiteral("Мярка"),
        QStringLiteral("Тегло, kg"), QStringLiteral("Повърхност, m²"), QStringLiteral("Чертежи"),
        QStringLiteral("Бележки")};
    const int s = addTableSheet(book, st, QStringLiteral("Стомана"), widths, headers);
    const XlsxStyle two = withFormat(st.plain, QStringLiteral("#,##0.00"));
    const XlsxStyle twoBold = withFormat(st.bold, QStringLiteral("#,##0.00"));
    const XlsxStyle upToThree = withFormat(st.plain, QStringLiteral("#,##0.###"));

    int row = 2;
    // `section` has to start with some value, and that value may be the section of the first row;
    // without this flag such a sheet would lose its first heading.
    bool first = true;
    SteelSection section = SteelSection::ByMark;
    for (const SteelScheduleRow &r : schedule.rows) {
        if (first || r.section != section) {
            if (!first)
                ++row;
            for (int c = 1; c <= 15; ++c)
                book.setStyle(s, row, c, st.calcSection);
            put(book, s, row++, 2, steelSectionTitle(r.section), st.calcSection);
            section = r.section;
            first = false;
        }
        book.setNumber(s, row, 1, r.number, st.plain);
        put(book, s, row, 2, r.mark, st.plain);
        put(book, s, row, 3, r.label, r.total ? st.bold : st.text);
        put(book, s, row, 4, r.family, st.text);
        put(book, s, row, 5, r.grade, st.plain);
        // Which of these values a row has depends on its kind, so a zero count, length, area or
        // surface leaves the cell empty and prints no 0.
        if (r.count > 0)
            book.setNumber(s, row, 6, r.count, st.plain);
        if (r.pieceLength > 0)
            book.setNumber(s, row, 7, ks::excelRound(r.pieceLength, 2), two);
        if (r.length > 0)
            book.setNumber(s, row, 8, ks::excelRound(r.length, 2), two);
        if (r.area > 0)
            book.setNumber(s, row, 9, ks::excelRound(r.area, 3), upToThree);
        // The unit describes the mass beside it, so the two are written or left out together. The
        // mass is stored unrounded; the format alone limits it to three decimals.
        if (r.unitMass > 0) {
            book.setNumber(s, row, 10, r.unitMass, upToThree);
            put(book, s, row, 11, r.unit, st.plain);
        }
        // An unrecognised row keeps its weight cell blank. In the other sections the weight is
        // written even when it is 0, so a missing weight can be seen.
        if (r.section != SteelSection::Unrecognised)
            book.setNumber(s, row, 12, ks::excelRound(r.weight, 2), r.total ? twoBold : two);
        if (r.surface > 0)
            book.setNumber(s, row, 13, ks::excelRound(r.surface, 2), r.total ? twoBold : two);
        put(book, s, row, 14, r.pages, st.plain);
        put(book, s, row, 15, r.notes, st.text);
        ++row;
    }
}

} // namespace

// The bill and the calculations are written in every case, also for a result without sections. A
// null or empty schedule adds no sheet. The outcome and the text in *error are those of the final
// save.
bool writeEstimateXlsx(const ks::Result &result, const QString &objectName, const QString &path,
                       QString *error, const TimberSchedule *timber, const QStringList &notes,
                       const SteelSchedule *steel)
{
    const Styles st;
    XlsxBook book;
    writeBill(book, st, result, objectName, notes);
    writeCalculations(book, st, result);
    if (timber && !timber->rows.isEmpty())
        writeTimber(book, st, *timber);
    if (steel && !steel->rows.isEmpty())
        writeSteel(book, st, *steel);
    return book.save(path, error);
}

} // namespace kol
