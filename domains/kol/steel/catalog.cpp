#include "domains/kol/steel/catalog.h"

#include "domains/kol/steel/labeltext.h"
#include "domains/kol/steel/log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <memory>
#include <mutex>

namespace kol::steel {

namespace {

// In kg/m³; used to work out a mass when a profile row gives none.
constexpr double ReferenceDensity = 7850;

const QString &catalogResource()
{
    static const QString path = QStringLiteral(":/steel/steel-catalog.json");
    return path;
}

// These keys never become dimensions, even with a numeric value: A, G and AL have fields of their
// own, and a page number is no measure.
bool isReservedKey(const QString &key)
{
    static const QStringList reserved = {
        QStringLiteral("family"), QStringLiteral("name"),   QStringLiteral("aliases"),
        QStringLiteral("A"),      QStringLiteral("G"),      QStringLiteral("AL"),
        QStringLiteral("source"), QStringLiteral("page"),   QStringLiteral("notes"),
    };
    return reserved.contains(key);
}

// A number only from a JSON number; anything else counts as absent.
double numberOf(const QJsonObject &o, const QString &key, double absent)
{
    // A number written as JSON text, such as "12.5", also counts as absent.
    const QJsonValue v = o.value(key);
    return v.isDouble() ? v.toDouble() : absent;
}

// The built-in catalogue's state: a stand-in given by a test before the
// first use, and whether the first use has happened.
struct BuiltInState
{
    // Guards both standIn and made.
    std::mutex mutex;
    std::unique_ptr<Catalog> standIn;
    bool made = false;
};

BuiltInState &builtInState()
{
    static BuiltInState state;
    return state;
}

std::unique_ptr<const Catalog> makeBuiltIn()
{
    BuiltInState &state = builtInState();
    std::lock_guard lock(state.mutex);
    state.made = true;
    if (state.standIn)
        return std::move(state.standIn);
    QFile file(catalogResource());
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSteel) << "steel catalogue resource missing:" << catalogResource();
        // Without the resource the program goes on with an empty catalogue, in which every lookup
        // finds nothing.
        return std::make_unique<Catalog>();
    }
    return std::make_unique<Catalog>(Catalog::parse(file.readAll()));
}

} // namespace

// Both parse() and the lookups build keys by this rule, so a change here must keep them in step.
// The profile loop in parse() spells the same form out by hand.
QString catalogKey(const QString &family, const QString &name)
{
    return family.toUpper() + u'|' + compact(name);
}

Catalog Catalog::parse(const QByteArray &json, QStringList *messages)
{
    Catalog c;
    QStringList found;
    // Unreadable JSON or a root that is no object gives an empty object; the loops below then run
    // over nothing.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    c.version = root.value(QLatin1String("version")).toString();
    c.schemaVersion = root.value(QLatin1String("schemaVersion")).toInt(0);

    for (const QJsonValue &v : root.value(QLatin1String("materials")).toArray()) {
        const QJsonObject o = v.toObject();
        c.materials.append({o.value(QLatin1String("id")).toString(),
                            o.value(QLatin1String("name")).toString(),
                            numberOf(o, QStringLiteral("density"), 0)});
    }
    for (const QJsonValue &v : root.value(QLatin1String("grades")).toArray())
        c.grades.append(v.toObject().value(QLatin1String("name")).toString());

    for (const QJsonValue &v : root.value(QLatin1String("families")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString id = o.value(QLatin1String("id")).toString();
        const QString key = id.toUpper();
        // Ids are compared in upper case and the first row wins: "ipe" after "IPE" is reported and
        // skipped.
        if (id.isEmpty() || c.familyIndex.contains(key)) {
            found << QStringLiteral("Семейство без име или повторено: ") + id;
            continue;
        }
        Family f;
        f.id = id;
        f.name = o.value(QLatin1String("name")).toString();
        f.title = o.value(QLatin1String("title")).toString();
        f.group = o.value(QLatin1String("group")).toString();
        f.shape = o.value(QLatin1String("shape")).toString().toUpper();
        f.standard = o.value(QLatin1String("standard")).toString();
        // Taken before the append, so it equals the family's position in the list.
        f.index = int(c.families.size());
        c.familyIndex.insert(key, f.index);
        c.profilesByFamily.insert(key, {});
        c.families.append(f);
    }

    for (const QJsonValue &v : root.value(QLatin1String("profiles")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString familyText = o.value(QLatin1String("family")).toString();
        const QString name = o.value(QLatin1String("name")).toString();
        const auto fam = c.familyIndex.constFind(familyText.toUpper());
        if (fam == c.familyIndex.cend() || name.isEmpty()) {
            found << QStringLiteral("Профил без семейство или име: ") + familyText + u' ' + name;
            continue;
        }
        // The reference stays valid because no family is added during this loop.
        const Family &family = c.families.at(*fam);
        Profile p;
        p.family = family.id;
        p.name = name;
        p.A = numberOf(o, QStringLiteral("A"), 0);
        p.G = numberOf(o, QStringLiteral("G"), 0);
        // -1 marks a missing value, since 0 could be a given one.
        p.AL = numberOf(o, QStringLiteral("AL"), -1);
        for (const QJsonValue &a : o.value(QLatin1String("aliases")).toArray()) {
            if (a.isString())
                p.aliases.append(a.toString());
        }
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.value().isDouble() && !isReservedKey(it.key()))
                p.dims.insert(it.key(), it.value().toDouble());
        }
        // Thickness in mm gives kg/m²: t = 10 becomes 10 × 7850 / 1000 = 78.5. This goes before
        // the area rule, which would otherwise fill G with a mass per metre.
        if (p.G <= 0 && family.shape == QLatin1String("PLATE") && p.dims.value(QStringLiteral("t")) > 0)
            p.G = p.dims.value(QStringLiteral("t")) * ReferenceDensity / 1000;
        // Area in cm² gives kg/m: A = 20 becomes 20 × 7850 / 10000 = 15.7.
        if (p.G <= 0 && p.A > 0)
            p.G = roundEven(p.A * ReferenceDensity / 10000, 4);
        if (p.G <= 0) {
            found << QStringLiteral("Профил без маса: ") + name;
            continue;
        }
        // compact() once per name and alias, for both indexes.
        QStringList compacts{compact(name)};
        for (const QString &alias : std::as_const(p.aliases))
            compacts << compact(alias);
        const QString familyKey = family.id.toUpper() + u'|';
        QStringList keys;
        keys.reserve(compacts.size());
        for (const QString &k : std::as_const(compacts))
            keys << familyKey + k;
        // All keys are checked before any is inserted, so a clash on one alias drops the whole row
        // and leaves no index entry behind. An alias equal to the row's own name in compact form
        // is no clash, as neither is indexed yet.
        const bool repeated = std::any_of(keys.cbegin(), keys.cend(), [&](const QString &k) {
            return c.profileIndex.contains(k);
        });
        if (repeated) {
            found << QStringLiteral("Повторен профил: ") + family.id + u' ' + name;
            continue;
        }
        // The position the row will get from the append below; skipped rows leave no gap.
        const int position = int(c.profiles.size());
        for (const QString &k : std::as_const(keys))
            c.profileIndex.insert(k, position);
        for (const QString &k : std::as_const(compacts)) {
            // This index knows no family, so when two families share a name or alias the row met
            // first keeps it.
            if (!c.compactIndex.contains(k))
                c.compactIndex.insert(k, position);
        }
        c.profilesByFamily[family.id.toUpper()].append(position);
        c.profiles.append(p);
    }

    for (const QJsonValue &v : root.value(QLatin1String("fasteners")).toArray()) {
        const QJsonObject o = v.toObject();
        Fastener f;
        f.family = o.value(QLatin1String("family")).toString();
        f.name = o.value(QLatin1String("name")).toString();
        f.d = numberOf(o, QStringLiteral("d"), 0);
        f.l = numberOf(o, QStringLiteral("l"), 0);
        f.mass = numberOf(o, QStringLiteral("mass"), 0);
        const QString key = catalogKey(f.family, f.name);
        // The family is not looked up among the families, so a fastener may name one that has no
        // row there.
        if (f.mass <= 0 || c.fastenerIndex.contains(key)) {
            found << QStringLiteral("Крепеж без маса или повторен: ") + f.family + u' ' + f.name;
            continue;
        }
        c.fastenerIndex.insert(key, int(c.fasteners.size()));
        c.fasteners.append(f);
    }

    // Replaces the caller's list rather than adding to it.
    if (messages)
        *messages = found;
    return c;
}

const Catalog &Catalog::builtIn()
{
    // Initialisation of a local static runs once even when threads race for it; later calls just
    // return the same object.
    static const std::unique_ptr<const Catalog> instance = makeBuiltIn();
    return *instance;
}

bool Catalog::setBuiltInForTests(Catalog catalog)
{
    BuiltInState &state = builtInState();
    std::lock_guard lock(state.mutex);
    if (state.made)
        return false;
    state.standIn = std::make_unique<Catalog>(std::move(catalog));
    return true;
}

const Family *Catalog::family(const QString &id) const
{
    const auto it = familyIndex.constFind(id.toUpper());
    return it == familyIndex.cend() ? nullptr : &families.at(*it);
}

// Gives the profiles in the order they were read; an unknown family and one without profiles both
// give an empty list.
QList<const Profile *> Catalog::profilesOf(const QString &family) const
{
    QList<const Profile *> out;
    const auto it = profilesByFamily.constFind(family.toUpper());
    if (it == profilesByFamily.cend())
        return out;
    out.reserve(it->size());
    for (int i : *it)
        out.append(&profiles.at(i));
    return out;
}

const Profile *Catalog::findProfile(const QString &family, const QString &name) const
{
    const auto it = profileIndex.constFind(catalogKey(family, name));
    return it == profileIndex.cend() ? nullptr : &profiles.at(*it);
}

// Blank text gets null without a search. When several families share the name, the result is the
// profile read first.
const Profile *Catalog::findProfile(const QString &text) const
{
    if (text.trimmed().isEmpty())
        return nullptr;
    const auto it = compactIndex.constFind(compact(text));
    return it == compactIndex.cend() ? nullptr : &profiles.at(*it);
}

// The name is compared in compact form within the given family; null when there is no such row.
const Fastener *Catalog::findFastener(const QString &family, const QString &name) const
{
    const auto it = fastenerIndex.constFind(catalogKey(family, name));
    return it == fastenerIndex.cend() ? nullptr : &fasteners.at(*it);
}

} // namespace kol::steel
