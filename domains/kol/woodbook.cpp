// The timber book's records: methods, directions, count bases, scope kinds,
// the group table with its help texts for the model, sections and the book's
// lookups.
#include "domains/kol/woodbook.h"

#include "domains/kol/arhbook.h"
#include "domains/kol/num.h"

#include <QRegularExpression>

#include <cmath>
#include <iterator>
#include <utility>

namespace kol {

namespace {

// A pair of a Latin key for the tools' input and a Bulgarian name for the text; the lookups below
// accept either.
struct KeyName
{
    const char *key;
    const char *name;
};

// The order must follow the values of WoodMethod, since the enum value is used as the index and
// the index is cast back to the enum.
const KeyName kMethods[] = {
    {"member", "греда"}, {"series", "през стъпка"}, {"board", "обшивка"}};
// These rows belong to the CountBasis values 1 and 2, hence the shift by one in the functions
// below. The value 0 has no row and yields empty strings.
const KeyName kBases[] = {{"same_place", "на едно място"}, {"not_drawn", "не са начертани"}};
const char *const kScopeKinds[] = {"Комплект", "Липсва", "Извън", "Допускане", "Изискване"};

struct GroupSpec
{
    const char *key;
    const char *name;
    QRgb color;
    const char *help;
};

// clang-format off
const GroupSpec kGroups[] = {
    {"roof", "Покривна конструкция", qRgb(139, 90, 43),
     "носещата конструкция на покрива: мауерлати, столици, колони (подпори), ребра (през стъпка по "
     "скатовете; ръбните и уличните — греди с техния наклон), клещи, подпори, разпънки, ригели, "
     "ферми"},
    {"roofing", "Летвене и обшивки", qRgb(192, 123, 31),
     "над ребрата: летви и контралетви (през стъпка), дъсчена обшивка, OSB и шперплат (обшивка), "
     "челни и ветрови дъски (греда)"},
    {"floors", "Подове и тавани", qRgb(46, 125, 50),
     "дървени междуетажни и таванни конструкции: греди през стъпка, главни греди, дюшеме и обшивки"},
    {"walls", "Стени и колони", qRgb(21, 101, 192),
     "дървени (скелетни, паянтови) стени: колони и стойки, ригели, раздвижки и обшивките им"},
    {"other", "Навеси, перголи и други", qRgb(106, 27, 154),
     "самостоятелни дървени конструкции: навеси, перголи, тераси, стълби и парапети — по същите "
     "начини"},
};
// clang-format on

template<typename T, std::size_t N>
const T *row(const T (&table)[N], int i)
{
    // Gives null for an index outside the table, so an enum value without a row ends as an empty
    // string and not as a read past the array.
    return i >= 0 && i < int(N) ? &table[i] : nullptr;
}

// A positive number of centimetres in metres.
bool readCm(const QString &text, double *metres)
{
    // The test is written as !(v > 0) so that a NaN is refused together with zero and negative
    // numbers. "12" gives 0.12; on failure *metres keeps its value.
    double v = 0;
    if (text.isEmpty() || !parseNum(text, &v) || !(v > 0))
        return false;
    *metres = v / 100;
    return true;
}

// Centimetres to 0,1, halves away from zero (std::round).
QString tenthsOfCm(double metres)
{
    // Rounded before formatting, so the tenth follows std::round: 0.0625 m is 6.25 cm, then 62.5
    // tenths, which rounds to 63 and gives 6.3 cm.
    return num(std::round(metres * 100 * 10) / 10, 1);
}

} // namespace

QString woodMethodKey(WoodMethod method)
{
    const KeyName *r = row(kMethods, int(method));
    return r ? QString::fromLatin1(r->key) : QString();
}

QString woodMethodName(WoodMethod method)
{
    const KeyName *r = row(kMethods, int(method));
    return r ? QString::fromUtf8(r->name) : QString();
}

// Ignores case and surrounding spaces. *out is written only on a match, so a caller's default
// survives an unknown text.
bool findWoodMethod(const QString &text, WoodMethod *out)
{
    const QString t = text.trimmed().toLower();
    for (int i = 0; i < int(std::size(kMethods)); ++i) {
        if (t == QLatin1String(kMethods[i].key) || t == QString::fromUtf8(kMethods[i].name)) {
            *out = WoodMethod(i);
            return true;
        }
    }
    return false;
}

QString seriesDirKey(SeriesDir dir)
{
    // Whatever is not Along reads as across, so this never gives an empty string, unlike the keys
    // taken from tables.
    return dir == SeriesDir::Along ? QStringLiteral("along") : QStringLiteral("across");
}

QString seriesDirName(SeriesDir dir)
{
    return dir == SeriesDir::Along ? QStringLiteral("успоредно") : QStringLiteral("перпендикулярно");
}

bool findSeriesDir(const QString &text, SeriesDir *out)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("across") || t == QStringLiteral("перпендикулярно")) {
        *out = SeriesDir::Across;
        return true;
    }
    if (t == QLatin1String("along") || t == QStringLiteral("успоредно")) {
        *out = SeriesDir::Along;
        return true;
    }
    return false;
}

QString countBasisKey(CountBasis basis)
{
    const KeyName *r = row(kBases, int(basis) - 1);
    return r ? QString::fromLatin1(r->key) : QString();
}

QString countBasisName(CountBasis basis)
{
    const KeyName *r = row(kBases, int(basis) - 1);
    return r ? QString::fromUtf8(r->name) : QString();
}

bool findCountBasis(const QString &text, CountBasis *out)
{
    const QString t = text.trimmed().toLower();
    for (int i = 0; i < int(std::size(kBases)); ++i) {
        // The key must match in full, but the name just as a beginning, so a text that goes on
        // after "не са начертани" is still recognised.
        if (t == QLatin1String(kBases[i].key) || t.startsWith(QString::fromUtf8(kBases[i].name))) {
            *out = CountBasis(i + 1);
            return true;
        }
    }
    return false;
}

QString scopeKindName(ScopeKind kind)
{
    const char *const *r = row(kScopeKinds, int(kind));
    return r ? QString::fromUtf8(*r) : QString();
}

QStringList scopeLines(const QList<ScopeEntry> &scope)
{
    QStringList lines;
    for (const ScopeEntry &e : scope)
        lines << QStringLiteral("%1: %2").arg(scopeKindName(e.kind), e.text);
    return lines;
}

bool findScopeKind(const QString &text, ScopeKind *out)
{
    const QString t = text.trimmed();
    for (int i = 0; i < int(std::size(kScopeKinds)); ++i) {
        // The index of the matching name becomes the enum value, so the order of kScopeKinds must
        // follow ScopeKind.
        if (t.compare(QString::fromUtf8(kScopeKinds[i]), Qt::CaseInsensitive) == 0) {
            *out = ScopeKind(i);
            return true;
        }
    }
    return false;
}

const QList<WoodGroup> &woodGroups()
{
    // Built once from the plain table and kept for the life of the program, which is what lets
    // woodGroup() hand out pointers into it.
    static const QList<WoodGroup> table = [] {
        QList<WoodGroup> out;
        for (const GroupSpec &g : kGroups)
            out << WoodGroup{QString::fromLatin1(g.key), QString::fromUtf8(g.name), QColor(g.color),
                             QString::fromUtf8(g.help)};
        return out;
    }();
    return table;
}

// Accepts the key or the Bulgarian name in either case; null means that no group matches.
const WoodGroup *woodGroup(const QString &text)
{
    const QString t = text.trimmed();
    for (const WoodGroup &g : woodGroups()) {
        if (t.compare(g.key, Qt::CaseInsensitive) == 0 || t.compare(g.name, Qt::CaseInsensitive) == 0)
            return &g;
    }
    return nullptr;
}

QString WoodItem::sectionText() const
{
    // A board has a thickness alone, kept in h, so 0.02 m is written as 2. The other methods write
    // width × height in centimetres, 0.12 and 0.16 m as 12×16. The text is empty when no size is
    // set.
    if (method == WoodMethod::Board)
        return h > 0 ? num(h * 100, 2) : QString();
    if (b > 0 || h > 0)
        return num(b * 100, 2) + QChar(0x00D7) + num(h * 100, 2);
    return QString();
}

bool parseSection(const QString &text, double *b, double *h)
{
    // The class holds both the Latin and the Cyrillic letter x, which look the same when typed,
    // besides the multiplication sign, the asterisk and the slash.
    static const QRegularExpression separator(QStringLiteral("\\s*[×xXхХ*/]\\s*"));
    QString t = text.trimmed();
    // Units are removed wherever they stand, before the split, so "12 cm x 16 cm" reads like
    // "12x16". The removal is case-sensitive.
    t.remove(QStringLiteral("cm"));
    t.remove(QStringLiteral("см"));
    t.remove(QChar(0x03B4)); // δ
    t = t.trimmed();
    if (t.isEmpty())
        return false;
    const QStringList parts = t.split(separator);
    double first = 0;
    double second = 0;
    // Both sides are read into locals first, so *b and *h change only when the whole text is
    // valid. "12x16" gives 0.12 and 0.16, while "12x" fails on its empty second part.
    if (parts.size() == 2) {
        if (!readCm(parts.at(0), &first) || !readCm(parts.at(1), &second))
            return false;
        *b = first;
        *h = second;
        return true;
    }
    // A single number is a thickness: "δ 2 cm" gives b = 0 and h = 0.02. Three or more parts fall
    // through to the refusal.
    if (parts.size() == 1 && readCm(parts.at(0), &second)) {
        *b = 0;
        *h = second;
        return true;
    }
    return false;
}

QString describeSection(double b, double h)
{
    if (b <= 0 && h <= 0)
        return QStringLiteral("—");
    // A side that is not known shows as a question mark, so a width of 0 with a height of 0.16 m
    // still tells the reader which of the two is missing.
    const auto side = [](double v) { return v > 0 ? tenthsOfCm(v) : QStringLiteral("?"); };
    return side(b) + QChar(0x00D7) + side(h);
}

QString describeThickness(double t)
{
    return t > 0 ? QStringLiteral("δ ") + tenthsOfCm(t) : QStringLiteral("—");
}

const Sheet *WoodBook::sheet(const QString &id) const
{
    for (const Sheet &s : sheets) {
        // Ids are compared by sameSheetId() and not by plain equality; the first match wins.
        if (sameSheetId(s.id, id))
            return &s;
    }
    return nullptr;
}

Sheet *WoodBook::sheet(const QString &id)
{
    sheets.detach(); // the caller changes the sheet in place
    // The cast is sound because the list was detached just before: a shared QList would otherwise
    // be changed in its other copies too. The order matters, as detaching can move the sheets and
    // leave an earlier pointer behind. std::as_const picks the const overload, without which this
    // would call itself.
    return const_cast<Sheet *>(std::as_const(*this).sheet(id));
}

// Takes the lowest free number, so gaps are filled: with Д1 and Д3 present it gives Д2.
QString WoodBook::nextSheetId() const
{
    for (int n = 1;; ++n) {
        const QString id = QChar(0x0414) + QString::number(n); // Д
        if (!sheet(id))
            return id;
    }
}

// One above the highest number in use, and 1 for an empty book. Gaps are not filled: 1, 2 and 5
// give 6.
int WoodBook::nextNo() const
{
    int next = 1;
    for (const WoodItem &item : items)
        next = std::max(next, item.no + 1);
    return next;
}

// The position in the list, not the number itself; -1 when no item has that number, so test it
// before indexing.
int WoodBook::indexOf(int no) const
{
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).no == no)
            return i;
    }
    return -1;
}

// Metres per point of the sheet; an unknown id gives 0, which callers must not take for a usable
// scale.
double WoodBook::mpp(const QString &id) const
{
    const Sheet *s = sheet(id);
    return s ? s->mpp : 0;
}

} // namespace kol
