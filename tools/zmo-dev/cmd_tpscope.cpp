// zmo-dev tp scope ORDER: the order's scope as the foreign-content test sees
// it (facts, key experts, rules in scope, classes of the work groups).
// zmo-dev tp mark ORDER FILE: the file's text with its foreign lines marked
// against the order's scope, then the number of marked lines.
#include "devcommand.h"

#include "domains/tp/checks/foreigncontent.h"
#include "orders/orderstore.h"

#include <QFile>

#include <algorithm>

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("да") : QStringLiteral("не");
}

// Gives one "group → class, class" part for each work group, joined with semicolons, for example
// "A → x, y; B → z". Groups and classes are both sorted, so the output does not depend on the
// container's order and two runs can be compared. No groups give an empty string.
QString classesText(const tp::Obhvat &o)
{
    QStringList groups = o.klasove.keys();
    std::sort(groups.begin(), groups.end());
    QStringList parts;
    for (const QString &g : groups) {
        QStringList classes(o.klasove.value(g).cbegin(), o.klasove.value(g).cend());
        std::sort(classes.begin(), classes.end());
        parts << QStringLiteral("%1 → %2").arg(g, classes.join(QStringLiteral(", ")));
    }
    return parts.join(QStringLiteral("; "));
}

int devTpScope(DevContext &ctx)
{
    if (ctx.args.size() != 1)
        return devcmd::fail(QStringLiteral("tp scope ORDER"));
    // Tells an unknown order apart from a known one with an empty scope, before the scope is
    // computed.
    if (!ctx.store->hasOrder(ctx.args.at(0)))
        return devcmd::fail(QStringLiteral("Няма такава поръчка."));
    const tp::Obhvat o = tp::obhvatNaPoruchkata(ctx.store, ctx.args.at(0));
    QStringList inScope;
    QStringList applied;
    const QList<tp::ChuzhdoPravilo> &rules = tp::chuzhdiPravila();
    // The flags in vObhvata match the rules by index. A rule without a flag counts as not in
    // scope, so every rule lands in exactly one list: with three rules and the flags true, false,
    // the first is in scope and the other two are applied.
    for (int i = 0; i < rules.size(); ++i)
        (i < o.vObhvata.size() && o.vObhvata.at(i) ? inScope : applied) << rules.at(i).ime;
    // The overload with several strings fills all the places in one pass, so a "%1" inside an
    // expert's or rule's name is printed as it is and not replaced by a later value.
    devcmd::out(QStringLiteral("КСС: %1\nграфик: %2\nвъзлагателни писма: %3\nключови експерти: %4\n"
                               "в обхвата: %5\nприлагат се: %6\nкласове: %7\n")
                    .arg(yesNo(o.imaKss), yesNo(o.imaGrafik), yesNo(o.vazlagatelniPisma),
                         o.eksperti.join(QStringLiteral("; ")), inScope.join(QStringLiteral(", ")),
                         applied.join(QStringLiteral(", ")), classesText(o)));
    return 0;
}
ZMO_DEV_SUBCOMMAND("tp", "scope", "tp scope ORDER", devTpScope)

int devTpMark(DevContext &ctx)
{
    // The order comes first and the file second; the file is only read, and the marked text goes
    // to the output.
    if (ctx.args.size() != 2)
        return devcmd::fail(QStringLiteral("tp mark ORDER FILE"));
    if (!ctx.store->hasOrder(ctx.args.at(0)))
        return devcmd::fail(QStringLiteral("Няма такава поръчка."));
    QFile file(ctx.args.at(1));
    if (!file.open(QIODevice::ReadOnly))
        return devcmd::fail(QStringLiteral("Файлът „%1“ не се отваря.").arg(ctx.args.at(1)));
    int count = 0;
    // The scope is computed afresh from the store by the same function that tp scope prints, so
    // that command shows what the marking here is based on. The number of marked lines comes back
    // through count.
    const QString marked = tp::markirajChuzhdo(QString::fromUtf8(file.readAll()),
                                               tp::obhvatNaPoruchkata(ctx.store, ctx.args.at(0)), &count);
    devcmd::out(marked);
    devcmd::out(QStringLiteral("маркирани редове: %1").arg(count));
    return 0;
}
ZMO_DEV_SUBCOMMAND("tp", "mark", "tp mark ORDER FILE", devTpMark)

} // namespace
