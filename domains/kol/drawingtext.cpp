/*
 * Searches the words of a drawing page and prints each match with its box in points. run resolves
 * the page and an optional region, turns the query into a WordFilter and tests the cached words
 * one by one against both. Matches stay in the order the page's word list has them. Counting goes
 * on past the output limit, so the total in the answer is exact even when only part of the list is
 * printed.
 */
#include "domains/kol/drawingcache.h"
#include "core/bgcount.h"
#include "domains/kol/drawingpages.h"
#include "domains/kol/drawingtools.h"
#include "domains/kol/num.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int kTextDefaultLines = 150;
constexpr int kTextMaxLines = 1000;

// How the words are chosen: every word, a substring or a pattern.
struct WordFilter
{
    QString substring;
    QRegularExpression pattern;
    bool usePattern = false;

    // The pattern may match anywhere in the word unless it is anchored. Without a pattern, an
    // empty substring accepts every word, which is how a region is read in full.
    bool accepts(const QString &text) const
    {
        if (usePattern)
            return pattern.match(text).hasMatch();
        return substring.isEmpty() || text.contains(substring, Qt::CaseInsensitive);
    }
};

// The query as a filter; an error text for a pattern that does not compile.
WordFilter readFilter(const QString &query, QString *error)
{
    WordFilter f;
    const QString prefix = QStringLiteral("re:");
    // The prefix is case-sensitive and needs something after it: "re:^K" is a pattern, while "re:"
    // alone or "RE:^K" is searched as plain text.
    const QString pattern = query.startsWith(prefix) ? query.mid(prefix.size()) : QString();
    if (pattern.isEmpty()) {
        f.substring = query;
        return f;
    }
    f.pattern = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
    if (!f.pattern.isValid())
        *error = QStringLiteral("Регулярният израз е невалиден: %1").arg(f.pattern.errorString());
    f.usePattern = true;
    return f;
}

// Overlap with a positive area: rectangles that only touch do not count.
bool wordInRegion(const QRectF &a, const QRectF &b)
{
    // Words have boxes with area, so no margin is added as for lines. A word that starts at x 100
    // is outside a region that ends at 100, while one from 99 to 120 is inside although most of it
    // lies beyond the edge.
    return std::min(a.right(), b.right()) > std::max(a.left(), b.left())
        && std::min(a.bottom(), b.bottom()) > std::max(a.top(), b.top());
}

QString wordLine(const kol::Word &w)
{
    // Horizontal text is the usual case and carries no angle, which keeps the lines short.
    const QString angle = w.angle != 0 ? QStringLiteral(" ∠%1°").arg(kol::num(w.angle, 0))
                                       : QString();
    // The word comes from the drawing and may contain a percent sign; filling all places in one
    // arg call keeps a text such as %2 from being taken for a placeholder.
    return QStringLiteral("„%1“ x %2 y %3 (%4 × %5)%6")
        .arg(w.text, kol::num(w.box.left(), 1), kol::num(w.box.top(), 1),
             kol::num(w.box.width(), 1), kol::num(w.box.height(), 1), angle);
}

QJsonObject textProperty(const char *type)
{
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)}};
}

} // namespace

QString DrawingTextTool::name() const
{
    return QStringLiteral("drawing_text");
}

QString DrawingTextTool::description() const
{
    return QStringLiteral(
        "Текстът на чертежа с точните координати (pt): означения (К1, Ш2, Гр.4), коти, мащаб, "
        "легенди, таблици. query — подниз (без значение главни/малки) или регулярен израз с "
        "префикс „re:“; празно — всички думи в участъка. Ъгълът е 0° за хоризонтален текст, 90° "
        "за вертикален (котите по вертикални линии).");
}

QJsonObject DrawingTextTool::schema() const
{
    QJsonObject props = kol::addRegionProperties(kol::addPageProperties());
    props.insert(QStringLiteral("query"), textProperty("string"));
    QJsonObject max = textProperty("integer");
    max.insert(QStringLiteral("minimum"), 1);
    max.insert(QStringLiteral("maximum"), kTextMaxLines);
    max.insert(QStringLiteral("description"), QStringLiteral("По подразбиране 150"));
    props.insert(QStringLiteral("max_results"), max);
    // There is no required list: without a region the whole page is searched, and without a query
    // every word is taken.
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), props},
                       {QStringLiteral("additionalProperties"), false}};
}

QString DrawingTextTool::icon() const
{
    return kol::familyIcon(name());
}

// The title depends on the input so that a search can be told from plain reading of the text.
QString DrawingTextTool::title(const QJsonObject &input) const
{
    const QString query = input.value(QStringLiteral("query")).toString();
    return query.isEmpty() ? QStringLiteral("Текстът на чертежа")
                           : QStringLiteral("Търси „%1“").arg(query);
}

ToolResult DrawingTextTool::run(const QJsonObject &input, const ToolContext &context)
{
    kol::OrderBooks books;
    kol::DrawingPage page;
    QString error;
    if (!kol::openDrawingPage(input, context, &books, &page, &error))
        return ToolResult::error(error);
    // The region is optional here, so input without x and width covers the whole page, but a named
    // region outside the page still fails.
    const QRectF region = kol::readRegion(input, page, false, &error);
    if (!error.isEmpty())
        return ToolResult::error(error);
    // The query is trimmed before the prefix is looked for, so leading spaces do not turn a
    // pattern into plain text.
    const WordFilter filter =
        readFilter(input.value(QStringLiteral("query")).toString().trimmed(), &error);
    if (!error.isEmpty())
        return ToolResult::error(error);
    const int limit =
        std::clamp(input.value(QStringLiteral("max_results")).toInt(kTextDefaultLines), 1, kTextMaxLines);

    const QList<kol::Word> words = kol::cachedWords(page.path, page.page);
    QStringList lines;
    int taken = 0;
    for (const kol::Word &w : words) {
        if (!wordInRegion(w.box, region) || !filter.accepts(w.text))
            continue;
        // taken rises for every match while lines stops growing at the limit: 400 matches with the
        // default limit give a count of 400 and 150 printed lines.
        if (++taken <= limit)
            lines << wordLine(w);
    }
    const QString shown = lines.size() < taken
        ? QStringLiteral(" (показани %1)").arg(lines.size())
        : QString();
    ToolResult r;
    r.text = QStringLiteral("%1: %2%3\n")
                 .arg(kol::drawingPageLabel(page), bgnum::counted(taken, QStringLiteral("дума"), QStringLiteral("думи")), shown)
        + lines.join(QLatin1Char('\n'));
    // Separates a page with no words at all, such as a scanned picture, from a page whose words
    // did not match. Only the first gets the advice to read the picture, since another query could
    // not help there.
    if (taken == 0 && words.isEmpty())
        r.text += QStringLiteral("\nСтраницата няма текстов слой — чети от картинката (view_drawing).");
    r.detail = bgnum::counted(taken, QStringLiteral("дума"), QStringLiteral("думи"));
    return r;
}
