/*
 * Finds the bracketed markers in text, sorts them into kinds and reports them for a tree of
 * blocks. scanMarkers walks a block and its children and passes each piece of text to
 * scanMarkerText, which stores what findMarkers returns in the block and adds a warning built from
 * markerKind and markerHelp. The kind comes from the first words inside the brackets, with
 * positionBlockHint as the fallback. The issue list and the counter are shared by the whole walk
 * and only added to.
 */
#include "domains/tp/chapters/markers.h"

#include "domains/tp/chapters/methodparts.h"

namespace tp {

namespace {

QString markerInner(const QString &marker)
{
    QString inner = marker;
    inner.remove(markerOpen());
    inner.remove(markerClose());
    return inner;
}

struct MarkerKindRow
{
    // Both strings must end in a null character, because fromUtf16 is called without a length.
    const char16_t *prefix;
    const char16_t *kind;
};

// The words that tell a marker's kind, tested in this order.
constexpr MarkerKindRow markerKindRows[] = {
    {u"ПРОВЕРИ", u"check"},  {u"ЧУЖДО", u"foreign"},   {u"ПОПЪЛНИ", u"fill"},
    {u"НАДПИС", u"caption"}, {u"ГРАФИК", u"schedule"}, {u"ОПИСАНИЕ", u"description"},
};

void scanMarkerText(Block &block, const QString &text, int line, QList<Issue> &issues, int &count)
{
    if (!text.contains(markerOpen()))
        return;
    for (const QString &marker : findMarkers(text)) {
        block.markers.append(marker);
        issues.append(Issue::warning(line, QStringLiteral("marker-") + markerKind(marker),
                                     markerHelp(marker)));
        ++count;
    }
}

} // namespace

QStringList findMarkers(const QString &text)
{
    QStringList found;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(markerOpen(), from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(markerClose(), open + 1);
        // With no closing bracket after this point, no later opening one can be closed either, so
        // the search ends. An opening bracket inside a marker starts no new one: "⟦a ⟦b⟧" is a
        // single marker.
        if (close < 0)
            break;
        found.append(text.mid(open, close - open + 1));
        from = close + 1;
    }
    return found;
}

QString markerKind(const QString &marker)
{
    // Trimming and upper case make "⟦ провери: срок⟧" count as "check". Only the start is
    // compared, so any text may follow the keyword.
    const QString inner = markerInner(marker).trimmed().toUpper();
    for (const MarkerKindRow &row : markerKindRows) {
        if (inner.startsWith(QString::fromUtf16(row.prefix)))
            return QString::fromUtf16(row.kind);
    }
    return positionBlockHint(inner).isEmpty() ? QStringLiteral("other") : QStringLiteral("block");
}

QString markerHelp(const QString &marker)
{
    const QString kind = markerKind(marker);
    if (kind == QLatin1String("check"))
        return QStringLiteral("⟦ПРОВЕРИ⟧ — факт от стария обект: сверете го с КСС, графика, ТС и "
                              "договора на тази поръчка и махнете маркера.");
    if (kind == QLatin1String("foreign"))
        return QStringLiteral("%1 — съдържание извън обхвата на тази поръчка (вид работа извън КСС, "
                              "задължение извън договора, факт на чужд обект, препратка към "
                              "липсващ график): махнете реда или го пренапишете за ТАЗИ поръчка — "
                              "не се „сверява“.")
            .arg(marker);
    if (kind == QLatin1String("fill"))
        return QStringLiteral("%1 — попълнете от документите на поръчката (договора, ТС, КСС) и от "
                              "базата: числа, срокове, членове, имена — не общи думи.")
            .arg(marker);
    if (kind == QLatin1String("caption"))
        return QStringLiteral("⟦НАДПИС⟧ — надписът на снимката се взема от каталога: това, което се "
                              "вижда на нея.");
    if (kind == QLatin1String("schedule"))
        return QStringLiteral("⟦ГРАФИК…⟧ — таблица от стария график: сменете я с генерираната от "
                              "графика на тази поръчка ({{tablica: etap-N.json}}).");
    if (kind == QLatin1String("description"))
        return QStringLiteral("⟦ОПИСАНИЕ⟧ — опишете дейността с текста на основата за същата "
                              "дейност, за този обект.");
    // Both values go into one arg call, so a "%2" inside the marker's own text is not taken for a
    // placeholder.
    if (kind == QLatin1String("block"))
        return QStringLiteral("%1 — %2.").arg(marker, positionBlockHint(markerInner(marker)));
    return QStringLiteral("%1 — маркер, който трябва да се реши и махне преди предаване.").arg(marker);
}

void scanMarkers(Block &block, QList<Issue> &issues, int &count)
{
    // Returning here also leaves out the children of such a block.
    if (block.kind == Block::Comment || block.kind == Block::Bad)
        return;
    // Emptied first so that a second scan does not store the markers twice; the issues and the
    // count do grow again, so the caller has to reset those.
    block.markers.clear();
    scanMarkerText(block, block.label, block.line, issues, count);
    scanMarkerText(block, block.text, block.line, issues, count);
    scanMarkerText(block, block.path, block.line, issues, count);
    for (const ListItem &item : std::as_const(block.items))
        scanMarkerText(block, item.text, item.line, issues, count);
    for (const QString &position : std::as_const(block.positions))
        scanMarkerText(block, position, block.line, issues, count);
    for (int i = 0; i < block.rows.size(); ++i) {
        // Data rows sit one line lower when a separator row was removed.
        const int line = i == 0 ? block.line : block.line + i + (block.hasHeader ? 1 : 0);
        for (const QString &cell : std::as_const(block.rows.at(i)))
            scanMarkerText(block, cell, line, issues, count);
    }
    // A child keeps its markers in its own list, so the parent's list does not include them, while
    // the count covers both.
    for (Block &child : block.children)
        scanMarkers(child, issues, count);
}

} // namespace tp
