// The schedule workbook's frame: the six sheets in their order, the object
// shown in every heading, the heading and day-scale rows shared by the
// sheets, and the save.
#include "domains/lkg/workbook.h"
#include "domains/lkg/workbookframe.h"

#include "domains/dg/meta.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace lkg {

namespace workbook {

// Named rather than anonymous: the unity build joins these files.
namespace frame {

// The last column of a worksheet (XFD).
constexpr int kMaxColumns = 16384;

// Each chain fills a temporary Style and ends in its conversion to XlsxStyle, which copies the
// fields, so the constant keeps no link to the builder.
const XlsxStyle kTitle = Style().bold().size(14).color(QStringLiteral("1F3864")).align(kLeft);
const XlsxStyle kObject = Style().bold().size(10).color(QStringLiteral("1F3864")).align(kLeft);
const XlsxStyle kNote = Style().italic().size(8).color(QStringLiteral("404040")).align(kLeft).wrap();
const XlsxStyle kMonth =
    Style().bold().size(8).color(QStringLiteral("FFFFFF")).fill(QStringLiteral("1F4E79")).align(kCentre).border();
const XlsxStyle kTenDays =
    Style().bold().size(7).color(QStringLiteral("FFFFFF")).fill(QStringLiteral("2E5496")).align(kCentre).border();
const XlsxStyle kDay =
    Style().size(6).color(QStringLiteral("1F3864")).fill(QStringLiteral("D6DCE4")).align(kCentre).border();

// One row of blocks of `span` days from day 1: each block's first cell holds
// its label, every cell of it the style; a block of more than one day merged.
template<typename Label>
void blocks(XlsxBook &x, int sheet, int row, int c0, int n, int span, const XlsxStyle &style, Label label)
{
    // Day k sits in column c0 + k - 1. With 65 days and a span of 30 the blocks are 1–30, 31–60
    // and 61–65; the last is cut at n so that the scale does not run past the days.
    for (int k = 1; k <= n; k += span) {
        const int last = std::min(k + span - 1, n);
        // A closing block of one day, such as day 61 of 61 in spans of 30, has nothing to merge
        // with.
        if (k < last)
            x.merge(sheet, row, c0 + k - 1, row, c0 + last - 1);
        label(c0 + k - 1, k);
        for (int d = k + 1; d <= last; ++d)
            x.setStyle(sheet, row, c0 + d - 1, style);
    }
}

} // namespace frame

const QString &sheetName(Sheet sheet)
{
    static const QString names[] = {
        QStringLiteral("Линеен график"),         QStringLiteral("Диаграма работна ръка"),
        QStringLiteral("Диаграма механизация"),  QStringLiteral("График на материалите"),
        QStringLiteral("График на плащанията"),  QStringLiteral("Обобщени показатели"),
    };
    // The names stand in the order of the enum; a sheet added there without a name here stops the
    // build.
    static_assert(std::size(names) == SheetCount);
    return names[std::clamp(int(sheet), 0, SheetCount - 1)];
}

QString sheetRef(const QString &sheet, const QString &ref)
{
    return XlsxBook::quoteSheet(sheet) + QLatin1Char('!') + ref;
}

void sheetHeading(XlsxBook &x, int sheet, const QString &title, const QString &object, const QString &note,
                  int width)
{
    x.setString(sheet, 1, 1, title, frame::kTitle);
    x.setString(sheet, 2, 1, QStringLiteral("Обект: %1").arg(object), frame::kObject);
    if (note.isEmpty())
        return;
    if (width > 1)
        x.merge(sheet, 3, 1, 3, width);
    x.setString(sheet, 3, 1, note, frame::kNote);
}

void dayScale(XlsxBook &x, int sheet, int firstColumn, int days, double width)
{
    if (days <= 0)
        return;
    frame::blocks(x, sheet, 5, firstColumn, days, 30, frame::kMonth, [&](int column, int k) {
        // k is the first day of a block, so 1, 31 and 61 give М1, М2 and М3.
        x.setString(sheet, 5, column, QStringLiteral("М%1").arg(k / 30 + 1), frame::kMonth);
    });
    frame::blocks(x, sheet, 6, firstColumn, days, 10, frame::kTenDays,
           [&](int column, int k) { x.setNumber(sheet, 6, column, k, frame::kTenDays); });
    for (int d = 1; d <= days; ++d) {
        // Row 7 has to hold plain day numbers: the bar formulas of the linear sheet compare them
        // with a row's start and end.
        x.setNumber(sheet, 7, firstColumn + d - 1, d, frame::kDay);
        x.setWidth(sheet, firstColumn + d - 1, width);
    }
}

// Works in two passes, because the days above the average can only be counted once the average is
// known. Daily totals of 0, 4, 8 and 4 give a sum of 16, average 4, peak 8, 3 days worked and 1
// day above (4 itself does not count), so k1 = 0.5, k2 = 0.25, k1Classic = 2 and k2Classic = 1/3.
Figures figures(const dg::Diagrams &d)
{
    Figures f;
    // An empty horizon counts as one day, which keeps the divisions by days defined.
    const int days = std::max(d.horizon, 1);
    qint64 sum = 0;
    for (int day = 1; day <= days; ++day) {
        const int w = dayValue(d.totalPerDay, day);
        sum += w;
        f.peak = std::max(f.peak, w);
        f.daysWorked += w > 0 ? 1 : 0;
    }
    f.sum = double(sum);
    f.average = f.sum / days;
    for (int day = 1; day <= days; ++day)
        f.daysAbove += dayValue(d.totalPerDay, day) > f.average ? 1 : 0;
    f.k1 = f.peak > 0 ? f.average / f.peak : 0;
    f.k2 = double(f.daysAbove) / days;
    f.k1Classic = f.average > 0 ? f.peak / f.average : 0;
    f.k2Classic = f.daysWorked > 0 ? double(f.daysAbove) / f.daysWorked : 0;
    f.height = std::max(f.peak, 1);
    // Halves round up: 4.5 gives level 5. The average cannot exceed the whole-number peak, so this
    // level stays within the histogram's height.
    f.averageLevel = f.average >= 1 ? int(std::floor(f.average + 0.5)) : 1;
    return f;
}

} // namespace workbook

bool writeXlsx(const Plan &plan, const dg::Diagrams &diagrams, const an::Book *book, const an::ExportInfo &info,
               const QString &path, QString *error)
{
    using namespace workbook;
    const int days = std::max(diagrams.horizon, 1);
    const int trades = int(diagrams.trades.size());
    // The schedule sheet is the widest: 23 fixed columns, the days, a spacer
    // and one column per trade.
    if (qint64(days) + 24 + trades > frame::kMaxColumns) {
        if (error)
            *error = QStringLiteral("Графикът не се побира в Excel: %1 дни и %2 специалности са повече от "
                                    "16 384 колони.")
                         .arg(days)
                         .arg(trades);
        return false;
    }
    // The index lives in this function because ctx keeps only a pointer to it; it has to outlast
    // the sheet writers below.
    const std::optional<an::BookIndex> index = book ? std::optional<an::BookIndex>(*book) : std::nullopt;
    Context ctx{plan, diagrams, index ? &*index : nullptr, info, {}, days, figures(diagrams), {}, {}};
    ctx.object = plan.object.isEmpty() ? info.object : plan.object;
    // Letters are looked up by column number, so entry 0 is only a filler. The last trade column
    // is days + 24 + trades, one short of the end of this list. The column limit is checked first,
    // which also bounds the list's size.
    const int columns = std::max(days + 25 + trades, 60);
    ctx.dayLetters.reserve(columns + 1);
    for (int c = 0; c <= columns; ++c)
        ctx.dayLetters << XlsxBook::colName(c);
    // All sheets are added before any is filled, in enum order, since the writers use the enum
    // value as the sheet index.
    for (int s = 0; s < SheetCount; ++s)
        ctx.x.addSheet(sheetName(Sheet(s)));
    linearSheet(ctx);
    workforceSheet(ctx);
    machinerySheet(ctx);
    materialsSheet(ctx);
    paymentsSheet(ctx);
    summarySheet(ctx);
    return ctx.x.save(path, error);
}

bool writeXlsx(const Plan &plan, const QString &path, QString *error)
{
    const dg::Diagrams diagrams = dg::compute(plan, nullptr, nullptr, dg::Meta());
    return writeXlsx(plan, diagrams, nullptr, an::ExportInfo(), path, error);
}

} // namespace lkg
