/*
 * Builds the report as a single worksheet and saves it to the given path. Title, source line and
 * header sit on fixed rows, and the findings follow in report order directly under the header. The
 * look of a finding's row is derived once per finding from its severity and from whether it has a
 * reason, then shared by the seven cells of that row.
 */
#include "domains/seq/workbook.h"

#include "core/bgcount.h"
#include "domains/seq/report.h"
#include "formats/xlsxbook.h"

namespace seq {

namespace {

const QString kGrey = QStringLiteral("7F7F7F");
// Also the base of the numbering: findings start on row 5, and row - kHeaderRow gives 1 there.
// Moving the header moves the findings with it, but the title and the source line stay on rows 1
// and 2.
constexpr int kHeaderRow = 4;

XlsxStyle titleStyle()
{
    XlsxStyle s;
    s.bold = true;
    s.size = 14;
    s.color = QStringLiteral("1F3864");
    return s;
}

XlsxStyle subtitleStyle()
{
    XlsxStyle s;
    s.size = 9;
    return s;
}

XlsxStyle headerStyle()
{
    XlsxStyle s;
    s.bold = true;
    s.size = 9;
    s.color = QStringLiteral("FFFFFF");
    s.fill = QStringLiteral("1F4E79");
    s.align = 2;
    s.wrap = true;
    s.border = true;
    return s;
}

// The styles of one finding's row.
struct RowStyles
{
    XlsxStyle base;
    XlsxStyle centred;
    XlsxStyle kind;
};

// The three styles are built as a chain, base to centred to kind, so a property must be set before
// the copy that should inherit it. Setting the grey after centred is copied would leave the
// centred cells of accepted findings in the default colour.
RowStyles rowStyles(const Finding &f)
{
    const bool accepted = !f.reason.isEmpty();
    RowStyles s;
    s.base.size = 9;
    s.base.wrap = true;
    s.base.border = true;
    if (accepted)
        s.base.color = kGrey;
    s.centred = s.base;
    s.centred.align = 2;
    s.kind = s.centred;
    s.kind.bold = true;
    // Acceptance wins over severity: an accepted error is grey and bold, not red.
    s.kind.color = accepted ? kGrey : f.sev == Sev::Error ? QStringLiteral("C00000") : QStringLiteral("B45309");
    return s;
}

// A number cell, or an empty bordered one for 0.
void numberOrEmpty(XlsxBook &book, int sheet, int row, int column, int value, const XlsxStyle &style)
{
    if (value != 0)
        book.setNumber(sheet, row, column, value, style);
    else
        book.setStyle(sheet, row, column, style);
}

} // namespace

bool writeXlsx(const Report &report, const QString &path, QString *error)
{
    XlsxBook book;
    const int sheet = book.addSheet(QStringLiteral("Проверка на графика"));
    book.setString(sheet, 1, 1, QStringLiteral("ПРОВЕРКА НА ТЕХНОЛОГИЧНАТА ПОСЛЕДОВАТЕЛНОСТ НА ГРАФИКА"), titleStyle());
    book.setString(sheet, 2, 1,
                   QStringLiteral("Източник: %1 · срок %2 · дейности %3 · проверено %4")
                       .arg(report.source == QStringLiteral("lkg") ? QStringLiteral("графикът на програмата")
                                                                   : report.source,
                            bgnum::counted(report.deadline, QStringLiteral("кал. ден"), QStringLiteral("кал. дни")),
                            QString::number(report.activities), report.checked),
                   subtitleStyle());
    static const char *const kHeaders[] = {"№", "Вид", "Код", "Дейност №", "Свързана №", "Констатация", "Статус"};
    static const double kWidths[] = {5, 10, 12, 9, 9, 90, 34};
    // The 7 is the length of both arrays above, so a new column needs a header, a width and a new
    // bound here, plus its cell in the loop below. Sheet columns count from 1, hence c + 1.
    for (int c = 0; c < 7; ++c) {
        book.setString(sheet, kHeaderRow, c + 1, QString::fromUtf8(kHeaders[c]), headerStyle());
        book.setWidth(sheet, c + 1, kWidths[c]);
    }
    // Starts on the header row and is raised before use, so an empty report leaves the header as
    // the last row.
    int row = kHeaderRow;
    for (const Finding &f : report.findings) {
        ++row;
        const RowStyles s = rowStyles(f);
        book.setNumber(sheet, row, 1, row - kHeaderRow, s.centred);
        book.setString(sheet, row, 2, sevName(f.sev), s.kind);
        book.setString(sheet, row, 3, f.code, s.centred);
        numberOrEmpty(book, sheet, row, 4, f.n, s.centred);
        numberOrEmpty(book, sheet, row, 5, f.related, s.centred);
        book.setString(sheet, row, 6, f.text, s.base);
        // The status column holds the reason of an accepted finding, and "открита" for one that
        // has none.
        book.setString(sheet, row, 7, f.reason.isEmpty() ? QStringLiteral("открита") : f.reason, s.base);
    }
    book.freeze(sheet, kHeaderRow + 1, 1);
    return book.save(path, error);
}

} // namespace seq
