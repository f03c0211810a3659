/*
 * Turns an order's unit-price analyses into paged text that names the workers, machinery and
 * materials of each selected position. The run loads the analyses and stops with an error when
 * there are none, then builds one index and uses it both to pick positions by number and to work
 * out each block. The selection holds pointers into the loaded book, so the loaded result has to
 * live until the last block is written. The page is cut after the selection, so "from" counts
 * selected analyses, not those of the book.
 */
#include "domains/an/readanalyses.h"
#include "core/bgcount.h"

#include "agent/ordertools/ordertools.h"
#include "domains/an/loader.h"
#include "domains/an/money.h"
#include "domains/an/technology.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace {

// Analyses printed by default and at most.
constexpr int kReadPage = 60;
// The schema announces this limit and the run enforces it, so both must keep using the one
// constant.
constexpr int kReadMaxPage = 200;

// A maximum of 0 stands for no upper bound: "from" is declared with a minimum alone, because the
// size of the book is not known when the schema is built.
QJsonObject readIntegerProperty(int minimum, int maximum = 0)
{
    QJsonObject p{{QStringLiteral("type"), QStringLiteral("integer")},
                  {QStringLiteral("minimum"), minimum}};
    if (maximum > 0)
        p.insert(QStringLiteral("maximum"), maximum);
    return p;
}

// The analyses named in "pozicii" ("1.2.1, [1.2.3]"), in the order named and
// once for every naming; all of them in book order when it is empty.
QList<const an::Analysis *> selectAnalyses(const an::BookIndex &index, const QString &pozicii)
{
    // The returned pointers refer to the analyses inside this book; they hold only while the book
    // lives and its list is not changed.
    const an::Book &book = index.book();
    QList<const an::Analysis *> out;
    const QString wanted = pozicii.trimmed();
    if (wanted.isEmpty()) {
        for (const an::Analysis &a : book.analyses)
            out << &a;
        return out;
    }
    // A run of separators counts as one, so "1.2.1, [1.2.3]" splits into "1.2.1" and "[1.2.3]".
    // The brackets are then dropped, which lets a number be copied straight from a printed block.
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (QString part : wanted.split(separators, Qt::SkipEmptyParts)) {
        part.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        // A number the index does not find is passed over. When no number is found the selection
        // stays empty; it does not fall back to the whole book.
        if (const an::Analysis *a = index.analysis(part))
            out << a;
    }
    return out;
}

// The man-hours of one unit: labour norms times their coefficients.
double manHoursOf(const an::Analysis &a)
{
    // Labour lines of 0.5 × 1.2 and 0.3 × 1 give 0.9 man-hours. The sum is left unrounded here;
    // the block rounds it to four places when printing.
    double sum = 0;
    for (const an::Line &line : a.lines) {
        if (line.kind == an::Kind::Labour)
            sum += line.norm * line.coefficient;
    }
    return sum;
}

QString technologyBlock(const an::BookIndex &index, const an::Analysis &a)
{
    // The lists come ready from the technology function: workers and machinery in line order,
    // materials from the largest value down.
    const an::Technology t = an::technology(index, a);
    const QString sep = QStringLiteral("; ");
    // All three texts go into one call, so a "%1" inside a name is printed as it stands and not
    // filled in.
    QString out = QStringLiteral("\n[%1] %2 (%3)\n").arg(a.code, a.name, a.unit);
    // The man-hours share the line of the workers, so an analysis without labour lines shows
    // neither. A worker on two lines is named once, but both norms count in the sum.
    if (!t.workers.isEmpty())
        out += QStringLiteral("  изпълнители: %1 · Нвр %2 ч.ч./%3\n")
                   .arg(t.workers.join(sep), an::num(an::round4(manHoursOf(a)), -1), a.unit);
    if (!t.machinery.isEmpty())
        out += QStringLiteral("  механизация: %1\n").arg(t.machinery.join(sep));
    if (!t.leading.isEmpty())
        out += QStringLiteral("  водещи материали: %1\n").arg(t.leading.join(sep));
    // The leading materials are part of the full list, so equal sizes mean the second line would
    // repeat the first. With values 70, 20 and 10 the first two lead, since 70 is still under 80 %
    // of 100, and the full list is printed for the third.
    if (t.leading.size() < t.materials.size())
        out += QStringLiteral("  всички материали: %1\n").arg(t.materials.join(sep));
    return out;
}

} // namespace

QString ReadAnalysesTool::name() const
{
    return QStringLiteral("read_analyses");
}

QString ReadAnalysesTool::description() const
{
    return QStringLiteral(
        "Технологията на позициите по анализите на единичните цени: за всяка позиция — "
        "изпълнителите (трудовите ресурси), механизацията, водещите материали (по стойност) и "
        "всички материали, Нвр (ч.ч./ед.). Източникът е КСС с анализи от програмата или прикачен "
        "файл (сметка .zm7, Excel с лист „Анализи“). Текстът на картите в ТП е от базата с "
        "технически предложения; когато има анализи, вариантът се пригажда към тях — "
        "механизацията, материалите и звената са от анализа (друга машина или друг материал е "
        "друга цена); проверката на ТП ги сверява. pozicii — номерата по КСС („1.2.1, 1.2.3“; "
        "празно — всички, на части с from/count).");
}

QJsonObject ReadAnalysesTool::schema() const
{
    // No property is required: the run takes a missing "pozicii" as all analyses, "from" as 1 and
    // "count" as the default page.
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("pozicii"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}},
             {QStringLiteral("from"), readIntegerProperty(1)},
             {QStringLiteral("count"), readIntegerProperty(1, kReadMaxPage)},
         }},
        {QStringLiteral("additionalProperties"), false},
    };
}

QString ReadAnalysesTool::icon() const
{
    return QStringLiteral("receipt_long");
}

QString ReadAnalysesTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Чете технологията от анализите");
}

ToolResult ReadAnalysesTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    // Owns the book that the reference below, the index and the selected pointers all rely on.
    const an::Sourced found = an::loadOrderAnalyses(context.store, context.orderId);
    const an::Book &book = found.book;
    const QString skipped = found.skipped.join(QStringLiteral("; "));
    if (book.analyses.isEmpty() && skipped.isEmpty())
        return ToolResult::error(QStringLiteral(
            "По поръчката няма анализи на единичните цени — нито в програмата (КСС с анализи), нито "
            "в прикачен файл (.zm7, Excel с лист „Анализи“). Технологията се взима от базата и ТС."));
    // A file passed over is no file without analyses: it is named with its reason.
    if (book.analyses.isEmpty())
        return ToolResult::error(
            QStringLiteral("По поръчката няма анализи на единичните цени — нито в програмата (КСС с анализи), "
                           "нито в прочетен прикачен файл, а %1: %2. Технологията се взима от базата и ТС.")
                .arg(bgnum::noun(double(found.skipped.size()), QStringLiteral("прикаченият файл е пропуснат"),
                                 QStringLiteral("прикачените файлове са пропуснати")),
                     skipped));
    const an::BookIndex index(book);
    const QList<const an::Analysis *> selected =
        selectAnalyses(index, input.value(QStringLiteral("pozicii")).toString());
    // A "from" past any book is taken whole rather than read as the default.
    const qsizetype from =
        qsizetype(std::clamp(input.value(QStringLiteral("from")).toDouble(1), 1.0, double(INT_MAX)));
    // The schema's bounds are applied again to the actual input: 0 becomes 1, 500 becomes 200, and
    // a missing or non-whole number becomes the default page.
    const int count = std::max(1, std::min(kReadMaxPage, input.value(QStringLiteral("count")).toInt(kReadPage)));
    // The end index, exclusive, and also the 1-based number of the last analysis printed. From 61
    // with count 60 and 100 selected it is 100, so indexes 60 to 99 are printed.
    const qsizetype last = std::min<qsizetype>(from + count - 1, selected.size());

    // The count is of the whole book, even when only some positions were asked for.
    QString text = QStringLiteral("Анализи: %1 (%2). Технологията в ТП следва тези ресурси.\n")
                       .arg(found.source, bgnum::counted(book.analyses.size(), QStringLiteral("позиция"), QStringLiteral("позиции")));
    if (!found.labourNote.isEmpty())
        text += found.labourNote + QLatin1Char('\n');
    if (!skipped.isEmpty())
        text += QStringLiteral("Прикачени файлове, пропуснати изцяло или отчасти: %1.\n").arg(skipped);
    // A "from" beyond the selection leaves this loop without a pass and the answer with its
    // heading lines only.
    for (qsizetype i = from - 1; i < last; ++i)
        text += technologyBlock(index, *selected.at(i));
    // With 150 selected and the first 60 printed, this reports 90 more from 61. That number fits
    // only a next call with the same "pozicii".
    if (last < selected.size())
        text += QStringLiteral("\n… още %1 — from: %2\n").arg(selected.size() - last).arg(last + 1);
    ToolResult r;
    r.text = text;
    // One pass of arguments: an input's name may hold "%1".
    r.detail = QStringLiteral("%1 · %2").arg(found.source, bgnum::counted(book.analyses.size(), QStringLiteral("позиция"), QStringLiteral("позиции")));
    return r;
}
