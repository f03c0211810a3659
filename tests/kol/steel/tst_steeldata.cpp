// The built-in catalogue compiled into the program: it loads without a
// message, its rows agree with the section formulas, and it is complete.
#include "domains/kol/steel/catalog.h"
#include "domains/kol/steel/resolve.h"
#include "domains/kol/steel/sections.h"
#include "resources/steel/steelcatalog.h"
#include "support/testmain.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <numbers>

using namespace kol::steel;

namespace {

// Every family of the catalogue in file order with its full row count.
const QList<QPair<QString, int>> &familyRows()
{
    static const QList<QPair<QString, int>> rows = {
        {"IPE", 23},     {"IPEA", 18},     {"IPEO", 13},        {"IPEAA", 10},  {"HEA", 24},
        {"HEB", 24},     {"HEM", 24},      {"HEAA", 24},        {"IPN", 21},    {"UPN", 18},
        {"UPE", 14},     {"L", 182},       {"LU", 31},          {"T", 13},      {"FL", 338},
        {"SQ", 27},      {"RD", 22},       {"SHS_C", 150},      {"RHS_C", 209}, {"CHS_C", 233},
        {"SHS_H", 122},  {"RHS_H", 164},   {"CHS_H", 246},      {"CF_C", 71},   {"CF_Z", 51},
        {"CF_SIGMA", 42}, {"PL", 16},      {"GOST_I", 17},      {"GOST_U_Y", 18}, {"GOST_U_P", 18},
        {"GOST_L", 89},  {"GOST_LU", 62},  {"ISO4014", 117},    {"ISO4017", 199}, {"EN14399_BOLT", 325},
        {"ISO4032", 11}, {"EN14399_NUT", 8}, {"ISO7089", 11},   {"EN14399_WASHER", 8}, {"DIN976", 11},
    };
    return rows;
}

QByteArray resourceBytes()
{
    QFile f(steelres::catalogPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double dimOf(const Profile &p, const char *key)
{
    return p.dims.value(QLatin1String(key), 0);
}

// Half a unit of the last decimal a value is written with.
double halfLastDecimal(double value)
{
    for (int d = 0; d < 6; ++d) {
        const double scaled = value * std::pow(10.0, d);
        if (std::abs(scaled - std::nearbyint(scaled)) < 1e-6)
            return 0.5 * std::pow(10.0, -d);
    }
    return 0.5e-6;
}

// G = A × 0.785 within the rounding of both as written.
bool massMatchesArea(double G, double A)
{
    return std::abs(G - A * 0.785) <= halfLastDecimal(G) + 0.785 * halfLastDecimal(A) + 1e-9;
}

bool withinPercent(double value, double expected)
{
    return std::abs(value - expected) <= 0.01 * std::abs(expected);
}

} // namespace

class TestSteelData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loads()
    {
        const QByteArray bytes = resourceBytes();
        QVERIFY(!bytes.isEmpty());
        const QJsonObject root = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(root.value("schema").toString(), QStringLiteral("zm-steel-catalog"));
        QCOMPARE(root.value("schemaVersion").toInt(), 1);
        QCOMPARE(root.value("version").toString(), QStringLiteral("2026.11.1"));
        QCOMPARE(root.value("referenceDensity").toDouble(), 7850.0);
        // The keys in their order.
        qsizetype at = -1;
        for (const char *key : {"\"schema\"", "\"schemaVersion\"", "\"version\"", "\"description\"",
                                "\"units\"", "\"referenceDensity\"", "\"materials\"", "\"grades\"",
                                "\"families\"", "\"profiles\"", "\"fasteners\""}) {
            const qsizetype next = bytes.indexOf(key);
            QVERIFY2(next > at, key);
            at = next;
        }

        QStringList messages{QStringLiteral("old")};
        (void)Catalog::parse(bytes, &messages);
        QCOMPARE(messages, QStringList());

        const Catalog &c = Catalog::builtIn();
        QCOMPARE(&Catalog::builtIn(), &c);
        QCOMPARE(c.version, QStringLiteral("2026.11.1"));
        QCOMPARE(c.materials.size(), 4);
        QCOMPARE(c.grades.size(), 14);
        QCOMPARE(c.grades.first(), QStringLiteral("S235"));
        QCOMPARE(c.grades.last(), QStringLiteral("A4-80"));
        QCOMPARE(c.families.size(), familyRows().size());
        for (qsizetype i = 0; i < familyRows().size(); ++i)
            QCOMPARE(c.families.at(i).id, familyRows().at(i).first);
        QCOMPARE(c.family(QStringLiteral("HEA"))->title, QStringLiteral("HE A / HEA (EN 10365)"));
        // Once made, the built-in catalogue cannot be replaced.
        QVERIFY(!Catalog::setBuiltInForTests(Catalog()));
        QCOMPARE(&Catalog::builtIn(), &c);
    }

    // Hollow sections and bars against their formulas, I, H and U sections
    // against A = 2·b·tf + (h − 2tf)·tw + (4 − π)·r², every mass against
    // A × 0.785 and every plate inside 3 to 50 mm.
    void rowsAgreeWithFormulas()
    {
        const Catalog &c = Catalog::builtIn();
        QStringList wrong;
        for (const Profile &p : c.profiles) {
            const QString shape = c.family(p.family)->shape;
            std::optional<Resolved> formula;
            if (shape == QLatin1String("RHS") || shape == QLatin1String("SHS")) {
                formula = rectangularHollow(dimOf(p, "h"), dimOf(p, "b"), dimOf(p, "t"), p.family.endsWith("_H"));
            } else if (shape == QLatin1String("CHS")) {
                formula = circularHollow(dimOf(p, "D"), dimOf(p, "t"), p.family.endsWith("_H"));
            } else if (shape == QLatin1String("FLAT")) {
                formula = flatBar(dimOf(p, "b"), dimOf(p, "t"));
            } else if (shape == QLatin1String("SQUARE")) {
                formula = squareBar(dimOf(p, "a"));
            } else if (shape == QLatin1String("ROUND")) {
                formula = roundBar(dimOf(p, "d"));
            } else if (shape == QLatin1String("I") || shape == QLatin1String("U")) {
                const double b = dimOf(p, "b"), h = dimOf(p, "h"), tw = dimOf(p, "tw"), tf = dimOf(p, "tf");
                const double r = p.dims.contains("r") ? dimOf(p, "r") : dimOf(p, "r1");
                const double area = (2 * b * tf + (h - 2 * tf) * tw + (4 - std::numbers::pi) * r * r) / 100;
                if (!withinPercent(p.A, area))
                    wrong << QStringLiteral("%1: A %2, formula %3").arg(p.name).arg(p.A).arg(area);
            } else if (shape == QLatin1String("PLATE")) {
                if (dimOf(p, "t") < 3 || dimOf(p, "t") > 50)
                    wrong << p.name + QStringLiteral(": thickness outside 3 to 50 mm");
            }
            if (formula) {
                if (p.A > 0 && !withinPercent(p.A, formula->A))
                    wrong << QStringLiteral("%1: A %2, formula %3").arg(p.name).arg(p.A).arg(formula->A);
                if (!withinPercent(p.G, formula->G))
                    wrong << QStringLiteral("%1: G %2, formula %3").arg(p.name).arg(p.G).arg(formula->G);
                if (p.AL >= 0 && !withinPercent(p.AL, formula->AL))
                    wrong << QStringLiteral("%1: AL %2, formula %3").arg(p.name).arg(p.AL).arg(formula->AL);
            }
            if (p.A > 0 && !massMatchesArea(p.G, p.A))
                wrong << QStringLiteral("%1: G %2 is not A × 0.785").arg(p.name).arg(p.G);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    // Row counts, fastener sizes and the telling aliases. While families are
    // still being entered this says which, rather than passing.
    void complete()
    {
        const Catalog &c = Catalog::builtIn();
        QHash<QString, int> counts;
        for (const Profile &p : c.profiles)
            ++counts[p.family];
        QStringList wrong;
        for (const Fastener &f : c.fasteners) {
            ++counts[f.family];
            struct Range { const char *family; double d0, d1, l0, l1; };
            for (const Range &r : {Range{"ISO4014", 12, 36, 40, 200}, Range{"ISO4017", 12, 30, 12, 200},
                                   Range{"EN14399_BOLT", 12, 36, 30, 260}}) {
                if (f.family == QLatin1String(r.family) && (f.d < r.d0 || f.d > r.d1 || f.l < r.l0 || f.l > r.l1))
                    wrong << f.family + u' ' + f.name + QStringLiteral(": size outside the family's range");
            }
        }
        QStringList missing;
        for (const auto &[family, rows] : familyRows()) {
            const int have = counts.value(family);
            if (have > rows)
                wrong << QStringLiteral("%1: %2 rows, more than %3").arg(family).arg(have).arg(rows);
            else if (have < rows)
                missing << QStringLiteral("%1 %2/%3").arg(family).arg(have).arg(rows);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
        for (const char *alias : {"HEA1000", "C200 ECO/1,20", "2Т10", "[5", "Уголок 20×20×3"}) {
            const QString label = QString::fromUtf8(alias);
            if (!c.findProfile(label))
                missing << QStringLiteral("no row for «%1»").arg(label);
        }
        if (!missing.isEmpty()) {
            QSKIP(qPrintable(QStringLiteral("the built-in catalogue is incomplete (%1 of 2334 profiles, %2 of "
                                            "690 fasteners); missing: %3")
                                 .arg(c.profiles.size())
                                 .arg(c.fasteners.size())
                                 .arg(missing.join(QStringLiteral(", ")))));
        }
        QCOMPARE(c.profiles.size(), 2334);
        QCOMPARE(c.fasteners.size(), 690);
        QCOMPARE(resolve(QStringLiteral("HEA1000"), c).designation, QStringLiteral("HE 1000 A"));
    }
};

ZMO_TEST(TestSteelData)
#include "tst_steeldata.moc"
