// search_base: the library searched by words and object kind.
#include "domains/base/tools.h"
#include "core/bgcount.h"

#include "core/bgnum.h"
#include "domains/base/baseindex.h"
#include "domains/base/terms.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace base {
namespace {

// Runs a word search over the library and turns the hits into a text answer with a short line for
// each. The index returns hits in its own order; they are then ranked by how well their object
// kind fits the order, cut to the limit and printed. Ranking has to come before the cut, and when
// the order's kinds are known twice the limit is fetched so that the ranking has something to
// choose from.
constexpr int kDefaultLimit = 10;
constexpr int kMaxLimit = 30;
// The rank of sections and theme descriptions. It puts them last only while kindRank stays above
// -1000 for every variant, so a change to that scale must keep this floor below it.
constexpr int kOtherKindRank = -1000;

// Anything that is neither a theme nor a section is labelled as a variant, an unknown kind
// included.
QString kindLabel(const QString &kind)
{
    if (kind == QLatin1String("theme"))
        return QStringLiteral("Описание на темата");
    if (kind == QLatin1String("section"))
        return QStringLiteral("Раздел");
    return QStringLiteral("Вариант");
}

// Variants for the order's kind of object first; sections and theme
// descriptions after every variant; equal ranks keep the search's order.
void sortByKind(QList<Hit> &hits, const QStringList &orderKinds)
{
    // Ranks are worked out once per hit and looked up by id, so the comparison in the sort does
    // not derive the kinds again each time.
    QHash<qint64, int> rank;
    for (const Hit &h : std::as_const(hits))
        rank.insert(h.id, h.kind == QLatin1String("variant")
                              ? kindRank(recordKinds(h), orderKinds)
                              : kOtherKindRank);
    // The strict comparison treats equal ranks as ties, and the stable sort leaves ties in
    // relevance order. If the ranks were 5, -1000, 7, 5, the result would be 7, 5, 5, -1000 with
    // the two fives in their first order.
    std::stable_sort(hits.begin(), hits.end(), [&rank](const Hit &a, const Hit &b) {
        return rank.value(a.id) > rank.value(b.id);
    });
}

QString hitBlock(const Hit &h, const QStringList &orderKinds)
{
    // The values go into one arg call, which replaces all places in a single pass. With chained
    // calls, a "%2" inside a theme name would be taken for a placeholder.
    QString block = QStringLiteral("\n[%1] Тема: %2 (%3)\n").arg(QString::number(h.id), h.theme, h.file);
    // An ord below 1 leaves the number blank and the label stands alone.
    block += QStringLiteral("    %1 %2: %3\n")
                 .arg(kindLabel(h.kind), h.ord >= 1 ? QString::number(h.ord) : QString(),
                      cutText(h.title, 160));
    if (!h.source.isEmpty())
        block += QStringLiteral("    Източник: %1\n").arg(cutText(h.source, 300));
    // The kind note is given for variants only, matching the sort, where only variants are ranked
    // by kind.
    if (h.kind == QLatin1String("variant")) {
        const QString note = kindNote(recordKinds(h), orderKinds);
        if (!note.isEmpty())
            block += QStringLiteral("    Вид обект: %1\n").arg(note);
    }
    if (!h.path.isEmpty())
        block += QStringLiteral("    Място: %1\n").arg(h.path.join(QStringLiteral(" › ")));
    if (!h.snippet.isEmpty())
        block += QStringLiteral("    Откъс (ред %1): %2\n").arg(QString::number(h.snippetLine), h.snippet);
    block += QStringLiteral("    Обем: %1 · снимки: %2\n")
                 .arg(bgnum::counted(bgnum::fixed(h.chars, 0), double(h.chars), QStringLiteral("знак"),
                                     QStringLiteral("знака")),
                      QString::number(h.images.size()));
    return block;
}

} // namespace
} // namespace base

using base::cutText;

QString SearchBaseTool::name() const
{
    return QStringLiteral("search_base");
}

QString SearchBaseTool::description() const
{
    return QStringLiteral(
        "Търси в базата с технически предложения на фирмата (спечелени и чужди разработки): "
        "варианти на текст по тема, технология или мярка. Връща вариантите с номер (id), темата, "
        "източника (поръчка, вид обект), пътя до мястото в йерархията на варианта и откъс. "
        "Думите се търсят по началото им — окончанията не пречат. kind стеснява до вида обект в "
        "източника (напр. сграда, ВиК, път, улица, ЕЕ, инженеринг). Първо са вариантите — сред "
        "тях напред тези за вида обект на поръчката (пише се при всеки), след тях описанията на "
        "темите и справките (индекси на базата). Вариантите са на ДРУГИ обекти: имена, числа и "
        "факти не се пренасят, без да се сверят с документите на тази поръчка.");
}

QJsonObject SearchBaseTool::schema() const
{
    const auto text = [](const char *description) {
        // The descriptions are narrow literals with Cyrillic letters, so they must be decoded as
        // UTF-8.
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                           {QStringLiteral("description"), QString::fromUtf8(description)}};
    };
    QJsonObject query = text("Думи за търсене, напр. „затруднения на живущите обходни маршрути“");
    query.insert(QStringLiteral("minLength"), 2);
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("query"), query},
             {QStringLiteral("kind"), text("Вид обект в източника, напр. сграда, ВиК, път (по избор)")},
             {QStringLiteral("limit"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                          {QStringLiteral("minimum"), 1},
                          {QStringLiteral("maximum"), base::kMaxLimit},
                          {QStringLiteral("description"),
                           QStringLiteral("Брой варианти (по подразбиране 10)")}}},
         }},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("query")}},
        {QStringLiteral("additionalProperties"), false},
    };
}

QString SearchBaseTool::icon() const
{
    return QStringLiteral("manage_search");
}

QString SearchBaseTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Търси в базата „%1“").arg(input.value(QStringLiteral("query")).toString());
}

ToolResult SearchBaseTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!m_index || !m_index->ready())
        return base::baseNotReady(m_index);
    const QString query = input.value(QStringLiteral("query")).toString();
    const QString kind = input.value(QStringLiteral("kind")).toString();
    // A missing limit, or one that is not a whole number, becomes 10; others are brought into 1 to
    // 30, so 0 gives 1 and 50 gives 30.
    const int limit = std::clamp(input.value(QStringLiteral("limit")).toInt(base::kDefaultLimit), 1,
                                 base::kMaxLimit);
    QElapsedTimer timer;
    // The time reported covers reading the order's kinds, the search and the sort, but not
    // building the answer.
    timer.start();
    const QStringList orderKinds = base::orderObjectKinds(context);
    QString error;
    // With a limit of 10 and known kinds, 20 hits are asked for, so a variant of the right kind
    // found at place 15 can still move into the first ten. Without kinds no variant is preferred
    // for its kind, and the limit itself is enough.
    QList<base::Hit> hits = m_index->search(query, kind, orderKinds.isEmpty() ? limit : 2 * limit,
                                            &error);
    if (!error.isEmpty())
        return ToolResult::error(error);
    base::sortByKind(hits, orderKinds);
    // Cutting before the sort would throw away the very hits the doubled fetch was made for.
    hits = hits.mid(0, limit);
    const qint64 elapsed = timer.elapsed();
    const QString kindPart = kind.isEmpty() ? QString() : QStringLiteral(" (вид: %1)").arg(kind);
    ToolResult r;
    // An empty result is an ordinary answer, not an error. The advice to drop the object kind
    // appears only if one was given.
    if (hits.isEmpty()) {
        r.text = QStringLiteral("Няма варианти за „%1“%2. Опитайте с други думи%3.")
                     .arg(query, kindPart,
                          kind.isEmpty() ? QString() : QStringLiteral(" или без вида обект"));
        r.detail = QStringLiteral("няма резултати");
        return r;
    }
    // The count is of the hits shown after the cut, not of everything that matches, and it
    // includes sections and theme descriptions.
    r.text = QStringLiteral("Търсене „%1“%2 — %3 (най-подходящите първо):\n")
                 .arg(query, kindPart, bgnum::counted(hits.size(), QStringLiteral("вариант"), QStringLiteral("варианта")));
    for (const base::Hit &h : std::as_const(hits)) {
        r.text += base::hitBlock(h, orderKinds);
        // The short line names the source, or the theme when the record has no source.
        r.lines.append(QStringLiteral("[%1] %2 — %3")
                           .arg(QString::number(h.id), cutText(h.title, 70),
                                cutText(h.source.isEmpty() ? h.theme : h.source, 70)));
    }
    r.text += QStringLiteral("\nПълният текст: get_variant с id (и section за раздел от него).");
    // The timer gives milliseconds, so 1250 is divided to 1.25 seconds.
    r.detail = QStringLiteral("%1 · %2 с")
                   .arg(bgnum::counted(hits.size(), QStringLiteral("вариант"), QStringLiteral("варианта")), bgnum::fixed(double(elapsed) / 1000.0, 2));
    return r;
}
