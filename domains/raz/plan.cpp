/*
 * Looks up and numbers a plan's materials, and turns keys and currency codes into the words and
 * signs used in texts. find goes through indexOf, so both match ids by one rule. parseKey accepts
 * each word that keyName gives for a named key, so a written key reads back as the same one.
 */
#include "domains/raz/plan.h"

namespace raz {

QString keyName(Key key)
{
    switch (key) {
    case Key::Norm:
        return QStringLiteral("норма");
    case Key::Quantity:
        return QStringLiteral("количество");
    case Key::Value:
        return QStringLiteral("стойност");
    }
    return {};
}

bool parseKey(const QString &text, Key *key)
{
    const QString t = text.trimmed().toLower();
    Key k;
    if (t.isEmpty() || t == QStringLiteral("норма") || t == QLatin1String("norm"))
        k = Key::Norm;
    else if (t == QStringLiteral("количество") || t == QLatin1String("quantity")
        || t == QStringLiteral("к-во"))
        k = Key::Quantity;
    else if (t == QStringLiteral("стойност") || t == QLatin1String("value"))
        k = Key::Value;
    else
        return false;
    if (key)
        *key = k;
    return true;
}

int Plan::indexOf(const QString &id) const
{
    const QString t = id.trimmed();
    for (int i = 0; i < materials.size(); ++i) {
        if (materials.at(i).id.compare(t, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const Material *Plan::find(const QString &id) const
{
    const int i = indexOf(id);
    // Points into the plan's own list, so it must not be kept across a change of the materials.
    return i < 0 ? nullptr : &materials.at(i);
}

QString Plan::nextId() const
{
    int highest = 0;
    for (const Material &m : materials) {
        bool ok = false;
        // Ids М1, М7 and М3 give М8. An id whose rest is no number is passed over, and an empty
        // plan starts at М1.
        const int n = m.id.mid(1).toInt(&ok);
        if (ok && n > highest)
            highest = n;
    }
    // An id at the top of the int range has no successor; it stays the highest.
    return QStringLiteral("М%1").arg(qint64(highest) + 1);
}

QString currencySign(const QString &currency)
{
    return currency == QLatin1String("BGN") ? QStringLiteral("лв") : QStringLiteral("€");
}

} // namespace raz
