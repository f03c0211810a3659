/*
 * Holds the table of element kinds, the lookups of the structural book and the sheet check that
 * takes a list of sheets from any book. A Kind serves as the index of its row, so the static rows,
 * the list built from them and the enum must keep one order. Lookups by kind go through one range
 * test and give a null row or a stand-alone colour for a value outside the table. Sheet ids are
 * compared without regard to letter case throughout.
 */
#include "domains/kol/books.h"

#include <QSet>

#include <utility>

namespace kol {

namespace {

bool sameId(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

std::optional<Sheet> findSheet(const QList<Sheet> &sheets, const QString &id)
{
    for (const Sheet &s : sheets) {
        if (sameId(s.id, id))
            return s;
    }
    return std::nullopt;
}

// Tries 1, 2, 3 and so on, so gaps are filled: with Л1 and Л3 present the answer is Л2, not Л4.
QString nextId(const QList<Sheet> &sheets, QChar letter)
{
    for (int n = 1;; ++n) {
        const QString id = letter + QString::number(n);
        if (!findSheet(sheets, id))
            return id;
    }
}

} // namespace

namespace {

// One row of the kinds table with its overlay colour.
struct KindRow
{
    // Must equal the position of the row, because kinds()[int(kind)] and kKindRows[int(kind)]
    // index by it without comparing this field.
    Kind kind;
    const char *key;
    const char *name;
    const char *plural;
    const char *layer;
    bool hasHoles;
    bool hasSteps;
    // Not copied into KindInfo; kindColor() reads it straight from this row.
    QRgb color;
    const char *help;
};

// clang-format off
const KindRow kKindRows[] = {
    {Kind::Column, "column", "Колона", "Колони", "вертикали", false, false, qRgb(214, 40, 40),
     "всяка колона — отделна площ в план; височина — чистата"},
    {Kind::ShearWall, "shear_wall", "Шайба", "Шайби", "вертикали", false, false, qRgb(230, 120, 0),
     "всяка шайба — отделна площ, отделно от колоните; височина — чистата"},
    {Kind::Wall, "wall", "Стена", "Стени", "вертикали", true, false, qRgb(140, 80, 20),
     "всяка стена — отделна площ, отделно от шайбите; височина — чистата"},
    {Kind::Slab, "slab", "Плоча", "Плочи", "плоча", true, false, qRgb(30, 100, 220),
     "контурът на плочата, отворите — изрязани; височина — дебелината"},
    {Kind::Beam, "beam", "Греда", "Греди", "греди", false, false, qRgb(140, 50, 200),
     "площта в план между опорите; височина — частта под плочата (h − дебелината на плочата)"},
    {Kind::FoundationSlab, "foundation_slab", "Фундаментна плоча", "Фундаментни плочи",
     "фундаментна плоча", true, false, qRgb(0, 140, 140),
     "контурът, отворите — изрязани; височина — дебелината"},
    {Kind::LeanConcrete, "lean_concrete", "Подложен бетон", "Подложен бетон", "подложен бетон",
     true, false, qRgb(110, 110, 110), "контурът; височина — дебелината"},
    {Kind::StripFooting, "strip_footing", "Ивичен фундамент", "Ивични фундаменти", "стъпало",
     false, true, qRgb(40, 150, 60), "всяко стъпало — отделна площ с височината на стъпалото"},
    {Kind::PadFooting, "pad_footing", "Единичен фундамент", "Единични фундаменти", "стъпало",
     false, true, qRgb(20, 100, 40), "всяко стъпало — отделна площ с височината на стъпалото"},
};
// clang-format on

constexpr int kKindCount = int(sizeof(kKindRows) / sizeof(kKindRows[0]));

// An enum variable can hold a number that names no enumerator, so the range 0 to 8 is tested
// before the value is used as an index.
bool knownKind(Kind kind)
{
    return int(kind) >= 0 && int(kind) < kKindCount;
}

} // namespace

const QList<KindInfo> &kinds()
{
    // Built on the first call and never changed afterwards, so pointers to its rows stay valid for
    // as long as the program's statics live.
    static const QList<KindInfo> table = [] {
        QList<KindInfo> out;
        for (const KindRow &r : kKindRows)
            out << KindInfo{r.kind,
                            QString::fromUtf8(r.key),
                            QString::fromUtf8(r.name),
                            QString::fromUtf8(r.plural),
                            QString::fromUtf8(r.layer),
                            r.hasHoles,
                            r.hasSteps,
                            QString::fromUtf8(r.help)};
        return out;
    }();
    return table;
}

const KindInfo *kindInfo(Kind kind)
{
    return knownKind(kind) ? &kinds()[int(kind)] : nullptr;
}

const KindInfo *findKind(const QString &text)
{
    const QString wanted = text.trimmed().toLower();
    for (const KindInfo &k : kinds()) {
        // The key is compared as it stands because the keys in the table are already lower case;
        // the names and plurals are lowered to match. The first row that fits wins.
        if (wanted == k.key || wanted == k.name.toLower() || wanted == k.plural.toLower())
            return &k;
    }
    return nullptr;
}

QColor kindColor(Kind kind)
{
    return knownKind(kind) ? QColor(kKindRows[int(kind)].color) : QColor(11, 114, 133);
}

QString Element::layer() const
{
    const KindInfo *info = kindInfo(kind);
    if (!info)
        return QString();
    // A kind with steps ignores its own layer word: step 0 and step 1 both give "стъпало 1", step
    // 3 gives "стъпало 3".
    if (info->hasSteps)
        return QStringLiteral("стъпало %1").arg(step < 2 ? 1 : step);
    return info->layer;
}

QString Element::key() const
{
    // A column K1 on level " +2,75 " with step 0 gives "+2,75|column|K1|0". A kind outside the
    // table leaves its field empty, so there are still four fields.
    const KindInfo *info = kindInfo(kind);
    return QStringList{level.trimmed(), info ? info->key : QString(), name.trimmed(),
                       QString::number(step)}
        .join(QLatin1Char('|'));
}

const Sheet *Book::sheet(const QString &id) const
{
    const QString wanted = id.trimmed();
    for (const Sheet &s : sheets) {
        if (s.id.compare(wanted, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

Sheet *Book::sheet(const QString &id)
{
    // The const overload does the search; casting the const away is allowed since this overload
    // runs only on a book that is not const.
    return const_cast<Sheet *>(std::as_const(*this).sheet(id));
}

QString Book::nextSheetId() const { return nextId(sheets, QChar(0x041B)); } // Л

QStringList Book::levels() const
{
    QStringList out;
    for (const Element &e : elements) {
        // Elements without a level share the empty string, which counts as a level of its own.
        const QString level = e.level.trimmed();
        if (!out.contains(level))
            out << level;
    }
    return out;
}

double Book::mpp(const QString &id) const
{
    const Sheet *s = sheet(id);
    return s ? s->mpp : 0;
}

void checkSheets(const QList<Sheet> &sheets, const std::function<bool(const QString &)> &inUse,
                 Issues &issues)
{
    QSet<QString> seen;
    for (const Sheet &s : sheets) {
        // A blank id is reported as blank each time and not as a duplicate, since the second test
        // is skipped for it.
        if (s.id.trimmed().isEmpty())
            issues.errors << QStringLiteral("Лист без означение.");
        else if (seen.contains(s.id.toLower()))
            issues.errors << QStringLiteral("Листът %1 е два пъти.").arg(s.id);
        // Added after the test, so the first sheet of an id passes and each later one is reported:
        // three of one id give two errors.
        seen.insert(s.id.toLower());
        if (s.file.trimmed().isEmpty())
            issues.errors << QStringLiteral("Лист %1: няма файл.").arg(s.id);
        if (s.page <= 0)
            issues.errors << QStringLiteral("Лист %1: страницата е от 1 нагоре.").arg(s.id);
        // A sheet may wait for its calibration as long as no item is measured on it.
        if (s.mpp <= 0 && inUse(s.id))
            issues.errors << QStringLiteral("Лист %1 не е калибриран (m/pt).").arg(s.id);
    }
}

} // namespace kol
