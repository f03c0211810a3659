// The built-in catalogue compiled into the program: it loads without a
// message, its rows agree with the section formulas, it ships the rows of
// every family, and the labels of real drawings resolve on it.
#include "domains/kol/steel/catalog.h"
#include "domains/kol/steellabels.h"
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

// Every family of the catalogue in file order with the rows it ships: what
// the public tables give, checked. T and the cold-formed series have no
// public table; flats, squares and rounds are computed by formula.
const QList<QPair<QString, int>> &familyRows()
{
    static const QList<QPair<QString, int>> rows = {
        {"IPE", 23},     {"IPEA", 18},     {"IPEO", 13},        {"IPEAA", 10},  {"HEA", 24},
        {"HEB", 24},     {"HEM", 24},      {"HEAA", 24},        {"IPN", 21},    {"UPN", 18},
        {"UPE", 14},     {"L", 190},       {"LU", 52},          {"T", 0},       {"FL", 1},
        {"SQ", 1},       {"RD", 1},        {"SHS_C", 156},      {"RHS_C", 209}, {"CHS_C", 233},
        {"SHS_H", 175},  {"RHS_H", 217},   {"CHS_H", 325},      {"CF_C", 0},    {"CF_Z", 0},
        {"CF_SIGMA", 0}, {"PL", 17},       {"GOST_I", 17},      {"GOST_U_Y", 18}, {"GOST_U_P", 18},
        {"GOST_L", 116}, {"GOST_LU", 62},  {"ISO4014", 157},    {"ISO4017", 256}, {"EN14399_BOLT", 194},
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

// G = A × 0.785 within the rounding of both as written, or within half a
// per cent, as a producer publishes its own rounded mass (IPE 750 x 173: 173).
bool massMatchesArea(double G, double A)
{
    return std::abs(G - A * 0.785) <= halfLastDecimal(G) + 0.785 * halfLastDecimal(A) + 1e-9
           || std::abs(G - A * 0.785) <= 0.005 * A * 0.785;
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

    // Hollow sections and bars against their formulas, I and H sections with
    // parallel flanges against A = 2·b·tf + (h − 2tf)·tw + (4 − π)·r² and UPE
    // against the two-fillet form (2 − π/2)·r², every mass against A × 0.785
    // and every plate inside 3 to 50 mm. The taper-flange and ГОСТ families
    // are checked by the generator's data check.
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
            } else if (p.dims.contains("r") && (shape == QLatin1String("I") || shape == QLatin1String("U"))) {
                const double b = dimOf(p, "b"), h = dimOf(p, "h"), tw = dimOf(p, "tw"), tf = dimOf(p, "tf");
                const double r = dimOf(p, "r");
                const double fillets = shape == QLatin1String("I") ? 4 - std::numbers::pi : 2 - std::numbers::pi / 2;
                const double area = (2 * b * tf + (h - 2 * tf) * tw + fillets * r * r) / 100;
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

    // Row counts, fastener sizes and the telling aliases.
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
        for (const auto &[family, rows] : familyRows()) {
            if (counts.value(family) != rows)
                wrong << QStringLiteral("%1: %2 rows, not %3").arg(family).arg(counts.value(family)).arg(rows);
        }
        for (const char *alias : {"HEA1000", "IPE 750 x 220", "L 20 x 20 x 3", "HFRHS 50x30x2.6", "CHS 21.3x2",
                                  "2Т10", "Двутавр №10", "[5", "5 (ГОСТ 8240-89)", "Уголок 20×20×3", "PL 3,5",
                                  "PL 50"}) {
            if (!c.findProfile(QString::fromUtf8(alias)))
                wrong << QStringLiteral("no row for «%1»").arg(QString::fromUtf8(alias));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
        QCOMPARE(c.profiles.size(), 2021);
        QCOMPARE(c.fasteners.size(), 656);
    }

    // Labels as drawings write them, resolved end to end on the built-in
    // catalogue: designation, family, mass per metre (plates per m²) and
    // whether the values come from a row.
    void resolves_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("designation");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("G");
        QTest::addColumn<bool>("fromCatalogue");
        auto row = [](const char *label, const char *designation, const char *family, double g, bool catalogue) {
            QTest::newRow(label) << QString::fromUtf8(label) << QString::fromUtf8(designation)
                                 << QString::fromUtf8(family) << g << catalogue;
        };
        row("HEA 200", "HE 200 A", "HEA", 42.3, true);
        row("HE200A", "HE 200 A", "HEA", 42.3, true);
        row("HEA200", "HE 200 A", "HEA", 42.3, true);
        row("HE 200 A", "HE 200 A", "HEA", 42.3, true);
        row("НЕА 200 S355", "HE 200 A", "HEA", 42.3, true);   // Cyrillic Н, Е
        row("HEA1000", "HE 1000 A", "HEA", 272, true);
        row("IPE 300", "IPE 300", "IPE", 42.2, true);
        row("IPE 300 O", "IPE O 300", "IPEO", 49.3, true);
        row("IPE 750x220", "IPE 750 x 220", "IPE", 220, true);
        row("UPN 160", "UPN 160", "UPN", 18.8, true);
        row("U 160", "UPN 160", "UPN", 18.8, true);
        row("UPE 200", "UPE 200", "UPE", 22.8, true);
        row("I 200", "IPN 200", "IPN", 26.2, true);
        row("L 80x8", "L 80x80x8", "L", 9.63, true);
        row("L 80x80x8", "L 80x80x8", "L", 9.63, true);
        row("L 100x65x8", "L 100x65x8", "LU", 9.94, true);
        row("L 20 x 20 x 3", "L 20x20x3", "L", 0.885, true);
        row("I 20", "I20", "GOST_I", 21.0, true);
        row("Двутавр №10", "I10", "GOST_I", 9.46, true);
        row("U 16a", "U16aУ", "GOST_U_Y", 15.3, true);
        row("U 16П", "U16П", "GOST_U_P", 14.2, true);
        row("[5", "U5У", "GOST_U_Y", 4.84, true);
        row("L 50x5 ГОСТ 8509", "L50x5 ГОСТ 8509", "GOST_L", 3.77, true);
        row("ъгъл 50x5 гост", "L50x5 ГОСТ 8509", "GOST_L", 3.77, true);
        row("Уголок 20×20×3", "L20x3 ГОСТ 8509", "GOST_L", 0.89, true);
        row("СНS 114,3x5", "CHS 114.3x5", "CHS_C", 13.4775, true);   // Cyrillic С, Н
        row("Ø60x3", "CHS 60.3x3", "CHS_C", 4.2393, true);
        row("CHS 21.3x2", "CHS 21.3x2", "CHS_C", 0.9519, true);
        row("HFRHS 50x30x2.6", "HFRHS 50x30x2.6", "RHS_H", 2.9964, true);
        row("тръба 100x50x4", "RHS 100x50x4", "RHS_C", 8.5942, true);
        row("тръба 100x50x4 EN 10210", "HFRHS 100x50x4", "RHS_H", 8.7828, true);
        row("□100.100.5", "SHS 100x100x5", "SHS_C", 14.4096, true);
        row("PL 10", "PL 10", "PL", 78.5, true);
        row("PL 3,5", "PL 3,5", "PL", 27.475, true);
        // Bars have no size table: their formulas are exact.
        row("FL 100x10", "FL 100x10", "FL", 7.85, false);
        row("Ø16", "RD 16", "RD", 1.5783, false);
        row("□25", "SQ 25", "SQ", 4.9063, false);
    }

    void resolves()
    {
        QFETCH(QString, label);
        QFETCH(QString, designation);
        QFETCH(QString, family);
        QFETCH(double, G);
        QFETCH(bool, fromCatalogue);
        const Resolved r = resolve(label, Catalog::builtIn());
        QCOMPARE(r.designation, designation);
        QCOMPARE(r.family, family);
        QVERIFY2(std::abs(r.G - G) < 5e-4, qPrintable(QString::number(r.G)));
        QCOMPARE(r.fromCatalogue, fromCatalogue);
    }

    // Ten telling fasteners against the masses of the tables (kg a piece):
    // the published ones, and the computed ones where the table is of
    // another standard (ISO 4032 nuts: DIN 934 is lower) or lacks the size.
    void fasteners_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("designation");
        QTest::addColumn<double>("pieceMass");
        auto row = [](const char *label, const char *family, const char *designation, double mass) {
            QTest::newRow(label) << QString::fromUtf8(label) << QString::fromUtf8(family)
                                 << QString::fromUtf8(designation) << mass;
        };
        row("M16x60", "ISO4014", "M16x60", 0.123);
        row("M16x60 ISO 4017", "ISO4017", "M16x60", 0.117);
        row("M20×60 8.8", "ISO4017", "M20x60", 0.196);   // ISO 4014 starts at l 65
        row("болт M12x12", "ISO4017", "M12x12", 0.025);
        row("HV M24x90 10.9", "EN14399_BOLT", "HV M24x90", 0.467);
        row("HV гайка M16", "EN14399_NUT", "HV гайка M16", 0.0448);
        row("шайба M20", "ISO7089", "шайба M20", 0.0172);
        row("гайка M16", "ISO4032", "гайка M16", 0.0382);          // computed, ISO height
        row("M27x100", "ISO4014", "M27x100", 0.6062);              // computed, not in the table
        row("HV M36x260", "EN14399_BOLT", "HV M36x260", 2.5826);   // computed, above l 200
        row("шпилка M16x500", "DIN976", "шпилка M16x500", 0.665);  // 1.33 kg/m × 0.5 m
    }

    void fasteners()
    {
        QFETCH(QString, label);
        QFETCH(QString, family);
        QFETCH(QString, designation);
        QFETCH(double, pieceMass);
        const Resolved r = resolve(label, Catalog::builtIn());
        QCOMPARE(r.family, family);
        QCOMPARE(r.designation, designation);
        QVERIFY2(std::abs(r.pieceMass - pieceMass) < 1e-9, qPrintable(QString::number(r.pieceMass)));
        QVERIFY(r.fromCatalogue);
    }

    // A label of a family that the catalogue names but holds no table of is
    // told so, not called unknown; a size the families lack stays unknown.
    void familyWithoutTable_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("note");
        QTest::newRow("T") << "T 100 S235" << "няма таблица за семейството T профили (EN 10055)";
        QTest::newRow("C") << "C 200/1.5" << "няма таблица за семейството C профили, студеноформовани";
        QTest::newRow("Z") << "Z 200x2" << "няма таблица за семейството Z профили, студеноформовани";
        QTest::newRow("Σ") << "Σ 200/1.5" << "няма таблица за семейството Σ профили, студеноформовани";
        QTest::newRow("HE size") << "HEA 210" << "непознат профил";
        QTest::newRow("ГОСТ size") << "I 21" << "непознат профил";
    }

    void familyWithoutTable()
    {
        QFETCH(QString, label);
        QFETCH(QString, note);
        const Resolved r = resolve(label, Catalog::builtIn());
        QCOMPARE(r.kind, ResolvedKind::Unknown);
        QCOMPARE(r.note, note);
        QCOMPARE(r.designation, label);
    }

    // The words HEA and 200 written side by side on a drawing give one label.
    void findsLabelAcrossWords()
    {
        auto word = [](const char *text, double x) {
            kol::Word w;
            w.text = QString::fromUtf8(text);
            w.box = QRectF(x, 200, 16, 8);
            return w;
        };
        const QList<kol::SteelLabel> labels =
            kol::findSteelLabels({word("HEA", 50), word("200", 69), word("M20×60", 150)}, QRectF());
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels.at(0).text, QStringLiteral("HEA 200"));
        QCOMPARE(labels.at(0).profile, QStringLiteral("HE 200 A"));
        QCOMPARE(labels.at(0).box, QRectF(50, 200, 35, 8));
        QCOMPARE(labels.at(1).profile, QStringLiteral("M20x60"));
    }
};

ZMO_TEST(TestSteelData)
#include "tst_steeldata.moc"
