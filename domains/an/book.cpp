#include "domains/an/book.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <climits>

namespace an {

namespace {

QString kindPrefix(Kind kind)
{
    switch (kind) {
    case Kind::Labour:
        return QStringLiteral("Т");
    case Kind::Materials:
        return QStringLiteral("М");
    case Kind::Machinery:
        return QStringLiteral("Мх");
    }
    return {};
}

QString nameKey(const QString &name)
{
    return name.simplified().toLower();
}

// The number after the kind's prefix of every code of that kind, plus one.
int nextCodeNumber(const Book &book, Kind kind)
{
    const QRegularExpression re(QStringLiteral("^%1(\\d+)$").arg(kindPrefix(kind)));
    int next = 1;
    for (const Resource &r : book.resources) {
        if (r.kind != kind)
            continue;
        const QRegularExpressionMatch m = re.match(r.code);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const int n = m.captured(1).toInt(&ok);
        const qint64 candidate = (ok ? qint64(n) : 0) + 1;
        next = int(std::max<qint64>(next, std::min<qint64>(candidate, INT_MAX)));
    }
    return next;
}

} // namespace

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Labour:
        return QStringLiteral("Труд");
    case Kind::Materials:
        return QStringLiteral("Материали");
    case Kind::Machinery:
        return QStringLiteral("Механизация");
    }
    return {};
}

bool kindFromName(const QString &text, Kind *kind)
{
    const QString t = text.simplified().toLower();
    Kind found;
    if (t.startsWith(QStringLiteral("тр")) || t == QStringLiteral("т"))
        found = Kind::Labour;
    else if (t.startsWith(QStringLiteral("мех")) || t == QStringLiteral("мх"))
        found = Kind::Machinery;
    else if (t.startsWith(QStringLiteral("мат")) || t == QStringLiteral("м"))
        found = Kind::Materials;
    else
        return false;
    if (kind)
        *kind = found;
    return true;
}

bool isPieceUnit(const QString &unit)
{
    static const QSet<QString> units = {
        QStringLiteral("бр"),     QStringLiteral("бр."),     QStringLiteral("броя"),
        QStringLiteral("компл"),  QStringLiteral("компл."),  QStringLiteral("комплект"),
        QStringLiteral("к-т"),    QStringLiteral("к-кт"),    QStringLiteral("бут"),
        QStringLiteral("бут."),   QStringLiteral("бутилка"), QStringLiteral("пак"),
        QStringLiteral("пак."),   QStringLiteral("оп."),     QStringLiteral("опаковка"),
        QStringLiteral("чифт"),
    };
    return units.contains(unit.trimmed().toLower());
}

const QStringList &paramLabels()
{
    static const QStringList labels = {
        QStringLiteral("Допълнителни разходи върху труда, %"),
        QStringLiteral("Допълнителни разходи върху материалите, %"),
        QStringLiteral("Допълнителни разходи върху механизацията, %"),
        QStringLiteral("Печалба, %"),
        QStringLiteral("Часова ставка, €/ч.ч."),
        QStringLiteral("Машиносмяна, ч"),
    };
    return labels;
}

const Resource *Book::resource(Kind kind, const QString &name) const
{
    const QString key = nameKey(name);
    for (const Resource &r : resources) {
        if (r.kind == kind && nameKey(r.name) == key)
            return &r;
    }
    return nullptr;
}

int Book::analysisIndex(const QString &code) const
{
    const QString key = code.trimmed();
    for (int i = 0; i < analyses.size(); ++i) {
        if (analyses.at(i).code == key)
            return i;
    }
    return -1;
}

const Analysis *Book::analysis(const QString &code) const
{
    const int i = analysisIndex(code);
    return i < 0 ? nullptr : &analyses.at(i);
}

double Book::priceOf(Kind kind, const QString &name) const
{
    if (kind == Kind::Labour)
        return params.hourlyRate;
    const Resource *r = resource(kind, name);
    return r ? r->price : 0.0;
}

void assignCodes(Book &book)
{
    for (Kind kind : kKinds) {
        const QString prefix = kindPrefix(kind);
        QSet<QString> used;
        for (const Resource &r : std::as_const(book.resources)) {
            if (r.kind == kind)
                used.insert(r.code);
        }
        qint64 next = nextCodeNumber(book, kind);
        for (Resource &r : book.resources) {
            if (r.kind != kind || !r.code.trimmed().isEmpty())
                continue;
            qint64 g = next;
            QString code = prefix + QStringLiteral("%1").arg(g, 2, 10, QLatin1Char('0'));
            while (used.contains(code))
                code = prefix + QStringLiteral("%1").arg(++g, 2, 10, QLatin1Char('0'));
            used.insert(code);
            r.code = code;
            next = g + 1;
        }
    }
}

} // namespace an
