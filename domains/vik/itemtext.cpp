/*
 * Turns counted items into short texts for replies and builds the schema properties that offer
 * networks and groups. itemLine joins a computed Result with the Item it describes, guessGroup
 * reads a group id out of a name, and the two field functions list the ids of the shared tables.
 * Nothing is kept between calls except a constant word table and pattern.
 */
#include "domains/vik/itemtext.h"

#include "agent/tools/jsonschema.h"
#include "domains/vik/numbers.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace vik {

QString itemLine(const Result &result, const Item &item)
{
    // Null here means the item has no bill row of its own; name and quantity then come from the
    // item itself, and the rows that count it in are listed instead.
    const Row *own = result.row(QStringLiteral("елемент: %1").arg(item.no));
    QString extras;
    if (item.spotCount() > 0) {
        QStringList sheets;
        // Several places can lie on one sheet, so a sheet is named once, and not at all when its
        // place has no points.
        for (const ItemPlace &place : item.places)
            if (!place.points.isEmpty() && !sheets.contains(place.sheet))
                sheets << place.sheet;
        extras += QStringLiteral(" · %1 места на лист %2")
                      .arg(QString::number(item.spotCount()), sheets.join(QStringLiteral(", ")));
    }
    if (!item.qtyOf.isEmpty())
        extras += QStringLiteral(" · = ") + item.ofText();
    if (!own) {
        for (const Row &row : result.rows)
            if (row.itemNos.contains(item.no))
                extras += QStringLiteral(" · брои се в ред %1 „%2“").arg(row.number, row.name);
    }
    // One arg call with several strings fills the markers in a single pass, so a percent sign with
    // a digit inside a name is left alone.
    return QStringLiteral("№ %1 · %2 · %3 %4%5")
        .arg(QString::number(item.no), own ? own->name : item.name,
             num(own ? own->quantity : item.qty, 2), item.unit, extras);
}

QString guessGroup(const QString &name)
{
    struct Words
    {
        const char *group;
        QStringList words;
    };
    // Words match anywhere in the text, and the earliest start decides: in "Кран с муфа" the
    // fitting is found first at 7, then "кран" at 0 replaces it.
    static const QList<Words> table{
        {"fasonni",
         {QStringLiteral("тройник"), QStringLiteral("коляно"), QStringLiteral("дъга"),
          QStringLiteral("намалител"), QStringLiteral("редукция"), QStringLiteral("тапа"),
          QStringLiteral("фланец"), QStringLiteral("фланш"), QStringLiteral("връзка"),
          QStringLiteral("муфа"), QStringLiteral("жибо"), QStringLiteral("уплътнение"),
          QStringLiteral("скоба"), QStringLiteral("адаптор"), QStringLiteral("преход"),
          QStringLiteral("кръстач"), QStringLiteral("накрайник"), QStringLiteral("седло")}},
        {"armatura",
         {QStringLiteral("кран"), QStringLiteral("шибър"), QStringLiteral("клапа"),
          QStringLiteral("вентил"), QStringLiteral("въздушник"), QStringLiteral("хидрант"),
          QStringLiteral("водомер"), QStringLiteral("задвижка")}},
        {"shahti", {QStringLiteral("шахта")}},
    };
    // A non-letter or a text end must stand on both sides, so "скоба" does not match while "ПХ29"
    // does.
    static const QRegularExpression abbreviation(
        QStringLiteral("(^|[^а-яa-z])(ск|пх)($|[^а-яa-z])"));
    const QString text = name.simplified().toLower();
    QString group = QStringLiteral("drugi");
    qsizetype best = -1;
    // The earliest word wins; of words at the same place the first in the
    // table, as the table is walked in order and only an earlier start
    // replaces it.
    for (const Words &row : table) {
        for (const QString &word : row.words) {
            const qsizetype at = text.indexOf(word);
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                group = QString::fromLatin1(row.group);
            }
        }
    }
    const QRegularExpressionMatch m = abbreviation.match(text);
    // Group 2 is compared because the whole match may start one character early, on the separator:
    // "тройник ск" matches from 7, but the abbreviation starts at 8.
    if (m.hasMatch() && (best < 0 || m.capturedStart(2) < best))
        group = QStringLiteral("armatura");
    return group;
}

QString groupTitle(const QString &group)
{
    const GroupInfo *info = findGroup(group);
    return info ? info->title : group;
}

QJsonObject netField()
{
    QJsonArray ids;
    QStringList entries;
    for (const NetInfo &n : nets()) {
        ids << n.id;
        entries << QStringLiteral("%1 — %2").arg(n.id, n.name);
    }
    QJsonObject o = JsonSchema::typed("string");
    o.insert(QStringLiteral("enum"), ids);
    o.insert(QStringLiteral("description"), QStringLiteral("Мрежата: ") + entries.join(QStringLiteral("; ")));
    return o;
}

QJsonObject groupField(const char *description)
{
    QJsonArray ids;
    for (const GroupInfo &g : groups())
        ids << g.id;
    QJsonObject o = JsonSchema::typed("string", description);
    o.insert(QStringLiteral("enum"), ids);
    return o;
}

QString itemLabel(const QString &name)
{
    return QStringLiteral("„%1“").arg(name.left(40));
}

} // namespace vik
