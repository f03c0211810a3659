// The architecture book's records: methods, the group table with its help
// texts for the model, the book's lookups, and the slope value.
#include "domains/kol/arhbook.h"

#include "domains/kol/num.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kol {

namespace {

// The key is plain ASCII and read as Latin-1; the name is Cyrillic and must be read as UTF-8.
struct MethodRow
{
    const char *key;
    const char *name;
};

// The rows must follow the order of ArhMethod: methodRow uses the enum value as an index, and
// findMethod turns an index back into the enum. Keys and names stay in lower case, because
// findMethod lowers the text before comparing.
const MethodRow kMethods[] = {
    {"area", "площ"}, {"wall", "стена"}, {"opening", "отвор"}, {"line", "линия"}, {"count", "брой"},
};

const MethodRow *methodRow(ArhMethod method)
{
    // A value outside the table gives null, which methodKey and methodName turn into an empty
    // string.
    const int i = int(method);
    return i >= 0 && i < int(std::size(kMethods)) ? &kMethods[i] : nullptr;
}

using M = ArhMethod;

// The literal form of a group. arhGroups converts each one to an ArhGroup with Qt strings and a
// QColor.
struct GroupSpec
{
    const char *key;
    const char *name;
    QList<ArhMethod> methods;
    QRgb color;
    const char *help;
};

// clang-format off
const GroupSpec kGroups[] = {
    {"masonry", "Зидарии", {M::Wall, M::Opening}, qRgb(140, 80, 20),
     "полилиния по ОСТА на стената с височина (чистата — плоча–плоча); всяка дебелина/материал е "
     "отделен вид („Зидария 25 см“, „Зидария 12 см“), дебелината и в thickness; вратите и "
     "прозорците — отвори: линия през отвора с височината му от надписа (90/220 → 2,20); бордовете "
     "на покрива — също тук"},
    {"drywall", "Гипсокартон", {M::Wall, M::Opening}, qRgb(122, 90, 248),
     "преградните стени, шахтите и обшивките — полилиния по оста с височина; отворите — отделни "
     "линии с височина"},
    {"plaster", "Замазки, мазилки и шпакловки", {M::Area, M::Wall, M::Opening}, qRgb(30, 100, 220),
     "подовете и таваните — ЕДНО заснемане: площта на всяко помещение (вътрешният контур; region_id "
     "от detect_region) — служи за замазката, мазилката, шпакловката и боята на таваните; стените — "
     "обиколката на помещението по лицата (region_id на помещението → затворена полилиния) с "
     "височината, отворите — линии с височина от всяка измазана страна на стената; помещенията с "
     "облицовка до тавана нямат мазилка по стените"},
    {"flooring", "Настилки", {M::Area, M::Line}, qRgb(230, 120, 0),
     "отделно по вид настилка — площта на помещенията с нея, ВКЛ. ТЕРАСИТЕ и лоджиите "
     "(мразоустойчива) и стълбищните площадки; первазите (цокли) — линия"},
    {"cladding", "Облицовки", {M::Wall, M::Opening, M::Area}, qRgb(11, 114, 133),
     "фаянс и др. по стени — обиколката на помещението с височината на облицовката, отворите "
     "(врати, прозорци) — линии с височината на отвора в облицовката"},
    {"ceilings", "Окачени тавани", {M::Area, M::Line}, qRgb(140, 50, 200),
     "отделно по вид — площ; периферните профили — линия"},
    {"facades", "Фасади", {M::Area, M::Wall, M::Opening, M::Line}, qRgb(194, 24, 91),
     "по видове (мазилки, топлоизолационни системи, цокъл, облицовки) — площи от изгледите на "
     "фасадите с ИЗРЯЗАНИ отвори (holes: прозорците и вратите); цокъл или ивица по плана — линия с "
     "височина; ъглови и водооткапващи профили — линии"},
    {"roofs", "Покриви", {M::Area, M::Wall, M::Line, M::Count}, qRgb(20, 100, 40),
     "скатни — площ с наклон (slope); плосък — всеки пласт е площ, а ТОПЛОИЗОЛАЦИЯТА — с височина = "
     "дебелината ѝ (обрамчването е ръбът ѝ); бордовете и обшивките — линия с височина (развитата "
     "ширина); улуци, била, водосточни тръби — линии; воронки, отдушници — брой"},
    {"insulation", "Изолации", {M::Area, M::Wall, M::Opening, M::Line}, qRgb(46, 158, 68),
     "всяка изолация е отделен вид (хидро-, топло-, звуко-, паро-): хоризонталните (под на терен, "
     "ТЕРАСИ, покриви, междуетажни) — площи, с височина = дебелината, ако трябва обрамчването; "
     "вертикалните (основи, мокри помещения) и обръщанията — линия с височина; фуги и ленти — "
     "линии"},
    {"joinery", "Дограма", {M::Count}, qRgb(217, 72, 15),
     "по типове — вид с означението и размера от надписа („Прозорец ② 240/150“, „Врата 90/220“), "
     "брой по точките (по една на всеки брой), width и height — размерът на един брой в m (за m²)"},
    {"railings", "Парапети, первази и профили", {M::Line, M::Count}, qRgb(92, 99, 112),
     "парапети (терасите, стълбищата), подпрозоречни первази (вътрешни и външни), профили — линии "
     "в m"},
};
// clang-format on

// "5%" and "30°" are read without the sign; the number before it must read.
bool readNumber(const QString &text, double *out)
{
    return !text.isEmpty() && parseNum(text, out);
}

double ratioDegrees(double rise, double run)
{
    // The angle of a slope in degrees: rise 1 on run 1 gives 45, and 5 on 100 about 2.86.
    // parseSlope uses it to hold ratios and percentages to the same limit as degrees.
    return qRadiansToDegrees(std::atan2(rise, run));
}

} // namespace

QString methodKey(ArhMethod method)
{
    const MethodRow *row = methodRow(method);
    return row ? QString::fromLatin1(row->key) : QString();
}

QString methodName(ArhMethod method)
{
    const MethodRow *row = methodRow(method);
    return row ? QString::fromUtf8(row->name) : QString();
}

QString methodUnit(ArhMethod method)
{
    switch (method) {
    case ArhMethod::Line:
        return QStringLiteral("m");
    case ArhMethod::Count:
        return QStringLiteral("бр.");
    // Area, Wall and Opening end up here: the last two are lines with a height, so they too are
    // measured as areas.
    default:
        return QStringLiteral("m²");
    }
}

bool findMethod(const QString &text, ArhMethod *method)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return false;
    // A second wording for a wall that the table does not hold. Plain „линия“ is the Line method,
    // so the whole phrase has to match.
    if (t == QStringLiteral("линия с височина")) {
        *method = ArhMethod::Wall;
        return true;
    }
    for (int i = 0; i < int(std::size(kMethods)); ++i) {
        if (t == QLatin1String(kMethods[i].key) || t == QString::fromUtf8(kMethods[i].name)) {
            *method = ArhMethod(i);
            return true;
        }
    }
    // On failure *method keeps its earlier value. The pointer is written without a test, so it
    // must not be null.
    return false;
}

bool sameSheetId(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

const QList<ArhGroup> &arhGroups()
{
    // Built on the first call and kept until the program ends, so the pointers arhGroup returns
    // into it stay valid.
    static const QList<ArhGroup> table = [] {
        QList<ArhGroup> out;
        for (const GroupSpec &g : kGroups)
            out << ArhGroup{QString::fromLatin1(g.key), QString::fromUtf8(g.name), g.methods,
                            QColor(g.color), QString::fromUtf8(g.help)};
        return out;
    }();
    return table;
}

const ArhGroup *arhGroup(const QString &text)
{
    const QString wanted = text.trimmed();
    for (const ArhGroup &g : arhGroups()) {
        // Either the key or the Bulgarian name will do, in any letter case; a text that matches
        // neither gives null.
        if (g.key.compare(wanted, Qt::CaseInsensitive) == 0
            || g.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &g;
    }
    return nullptr;
}

QString ArhItem::subject() const
{
    // The suffix keeps the openings of a kind apart from its walls, which carry the same kind
    // text.
    return method == ArhMethod::Opening ? kind + QStringLiteral(" — отвори") : kind;
}

const Sheet *ArhBook::sheet(const QString &id) const
{
    // Ids are compared without outer spaces or letter case, and the first match wins.
    for (const Sheet &s : sheets) {
        if (sameSheetId(s.id, id))
            return &s;
    }
    return nullptr;
}

Sheet *ArhBook::sheet(const QString &id)
{
    // The list is made this book's own first: a sheet changed through the
    // pointer must not change a copy of the book that shares the list.
    sheets.detach();
    // as_const picks the const overload; without it this method would call itself without end. The
    // cast is sound because this book is not const here. The pointer holds only until the list of
    // sheets is changed or shared and detached again.
    return const_cast<Sheet *>(std::as_const(*this).sheet(id));
}

double ArhBook::mpp(const QString &id) const
{
    const Sheet *s = sheet(id);
    // 0 stands for an unknown sheet, so a caller must test it before dividing by it.
    return s ? s->mpp : 0;
}

QString ArhBook::nextSheetId() const
{
    // Takes the lowest free number: with А1 and А3 present the result is А2. The list is finite,
    // so the loop ends.
    for (int n = 1;; ++n) {
        const QString id = QChar(0x0410) + QString::number(n); // Cyrillic А
        if (!sheet(id))
            return id;
    }
}

int ArhBook::nextNo() const
{
    // Gaps are not filled: items 1 and 4 give 5, and an empty book gives 1.
    int largest = 0;
    for (const ArhItem &item : items)
        largest = std::max(largest, item.no);
    return largest + 1;
}

int ArhBook::indexOf(int no) const
{
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).no == no)
            return i;
    }
    // -1 means no item has this number, so test the result before using it as an index.
    return -1;
}

// The multiplier from an area on plan to the area along the slope: 1:2 gives the root of 1.25,
// about 1.118, and 60 degrees gives 2. An invalid slope gives 1 and leaves the area as it is.
double Slope::factor() const
{
    if (!valid)
        return 1;
    if (ratio) {
        const double t = rise / run;
        return std::sqrt(1 + t * t);
    }
    return 1 / std::cos(qDegreesToRadians(degrees));
}

QString Slope::text() const
{
    if (!valid)
        return QString();
    // A percentage is stored as a ratio on 100, so 5% comes back in colon form, with rise 5 and
    // run 100.
    if (ratio)
        return num(rise, 3) + QLatin1Char(':') + num(run, 3);
    return num(degrees, 2) + QChar(0x00B0);
}

bool parseSlope(const QString &text, Slope *out)
{
    QString t = text.trimmed();
    // Inner spaces go as well, so "1 : 2" reads like "1:2".
    t.remove(QLatin1Char(' '));
    if (t.isEmpty())
        return false;
    Slope s;
    qsizetype at = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t.at(i) == QLatin1Char(':') || t.at(i) == QLatin1Char('/')) {
            at = i;
            break;
        }
    }
    // A separator in first place has no rise before it, so it is treated like a missing one.
    if (at <= 0) {
        if (t.endsWith(QLatin1Char('%'))) {
            const bool read = readNumber(t.chopped(1), &s.rise);
            s.run = 100;
            s.ratio = read;
            // The limit of 89 degrees keeps factor() finite, since the cosine nears 0 towards 90.
            // At 89 degrees the factor is already about 57.
            s.valid = read && s.rise >= 0 && ratioDegrees(s.rise, 100) <= 89;
        } else {
            // The degree sign is optional: "30" and "30°" both mean 30 degrees.
            if (t.endsWith(QChar(0x00B0)))
                t.chop(1);
            const bool read = readNumber(t, &s.degrees);
            s.valid = read && s.degrees >= 0 && s.degrees <= 89;
        }
    } else {
        if (readNumber(t.left(at), &s.rise))
            s.ratio = readNumber(t.mid(at + 1), &s.run);
        // Both parts must read, and run must be above 0 because factor() divides by it. "1:2"
        // gives about 26.6 degrees and passes.
        s.valid = s.ratio && s.run > 0 && s.rise >= 0 && ratioDegrees(s.rise, s.run) <= 89;
    }
    // The slope is handed over even when invalid, with valid set to false; only empty text returns
    // earlier and leaves *out alone. A null out lets a caller just test the text.
    if (out)
        *out = s;
    return s.valid;
}

} // namespace kol
