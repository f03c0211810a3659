#include "domains/kc/priced.h"

#include "core/bgnum.h"
#include "domains/an/money.h"

#include <QHash>

namespace kc {

namespace {

const QString kGroupSeparator = QStringLiteral(" › ");
const QString kLibraryBasis = QStringLiteral("По сметки: ");

const QStringList &sourceNames()
{
    static const QStringList names = {
        QStringLiteral("анализ"), QStringLiteral("сметка"),        QStringLiteral("оценка"),
        QStringLiteral("ръчно"),  QStringLiteral("разпределение"), QString(),
        QStringLiteral("събитие"),
    };
    return names;
}

} // namespace

QString num(double x, int decimals)
{
    return an::num(x, decimals);
}

QString money(double x)
{
    return bgnum::fixed(x, 2);
}

QString sourceName(Source source)
{
    return sourceNames().value(int(source));
}

bool sourceFromName(const QString &text, Source *source)
{
    const QString t = text.trimmed().toLower();
    const qsizetype i = t.isEmpty() ? qsizetype(Source::None) : sourceNames().indexOf(t);
    if (i < 0)
        return false;
    if (source)
        *source = Source(i);
    return true;
}

double Position::value() const
{
    return hasQuantity && hasUnitPrice ? an::round2(quantity * unitPrice) : 0.0;
}

void Position::dropManual()
{
    unitPrice = estimate;
    hasUnitPrice = hasEstimate;
    if (!hasEstimate)
        source = Source::None;
    else if (basis.startsWith(kLibraryBasis))
        source = Source::Library;
    else
        source = Source::Estimate;
}

int Priced::indexOf(const QString &number) const
{
    for (int i = 0; i < positions.size(); ++i) {
        if (!positions.at(i).isGroup && positions.at(i).number == number)
            return i;
    }
    return -1;
}

double Priced::sum() const
{
    an::CentSum total;
    for (const Position &p : positions) {
        if (!p.isGroup)
            total.add(p.value());
    }
    return total.value();
}

double Priced::vatSum() const
{
    return an::round2(sum() * vatPercent / 100);
}

QList<GroupTotal> Priced::groupTotals() const
{
    QList<QString> names;
    QList<an::CentSum> sums;
    QHash<QString, int> index;
    auto slot = [&](const QString &name) {
        auto it = index.constFind(name);
        if (it != index.constEnd())
            return it.value();
        names << name;
        sums << an::CentSum();
        return *index.insert(name, int(names.size()) - 1);
    };
    for (const Position &p : positions) {
        if (p.isGroup) {
            slot(p.name);
            continue;
        }
        QString path;
        for (const QString &part : p.group.split(kGroupSeparator, Qt::SkipEmptyParts)) {
            path = path.isEmpty() ? part : path + kGroupSeparator + part;
            sums[slot(path)].add(p.value());
        }
    }
    QList<GroupTotal> out;
    for (int i = 0; i < names.size(); ++i)
        out.append({names.at(i), sums.at(i).value()});
    return out;
}

} // namespace kc
