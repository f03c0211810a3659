// The drafts of a first estimate for the four books, and draft_estimate,
// set_estimate and check_estimate over a real order store with the seeded
// steel book, on the test catalogue.
#include "domains/kol/ks/drafts.h"
#include "domains/kol/ks/template.h"
#include "kol/planfixture.h"
#include "kol/steel/labelcatalog.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

#include <functional>

using DraftFn = std::function<kol::ks::Estimate()>;
// Columns of a Qt Test data table take only types that the meta-type system knows, and a
// std::function has to be declared to it first. The macro specialises a Qt template, so it stands
// at global scope, outside the namespace below and ahead of addColumn and QFETCH.
Q_DECLARE_METATYPE(DraftFn)

namespace estimatetools {

// One column on one sheet. At 0,02 m/pt the line from 0 0 to 300 0 is 300 × 0,02 = 6 m, which
// agrees with the 6000 mm in the length cell. There is no table of marks here, and the 69 kg
// expected further down is the weight of a single piece.
const char *const kEstSeeded = R"(# Количества — метални конструкции

## Листове

| Лист | Файл | Стр. | Чертеж | Мащаб | m/pt | Калибрация |
|---|---|---|---|---|---|---|
| М1 | a.pdf | 1 | План | 1:50 | 0,02 | ръчно |

## Колони

| № | Ниво | Вид | Лист | Начин | Профил | Клас | Марка | L, mm | Точки, pt |
|---|---|---|---|---|---|---|---|---|---|
| 17 | +0,00 | Колона | М1 | профил | RHS 120x60x4.4 | S235 | К1 | 6000 | 0 0; 300 0 |
)";

// The seeded column with mark К1 built three times and four anchors under
// the same mark.
const char *const kAnchors = R"(# Количества — метални конструкции

## Листове

| Лист | Файл | Стр. | Чертеж | Мащаб | m/pt | Калибрация |
|---|---|---|---|---|---|---|
| М1 | a.pdf | 1 | План | 1:50 | 0,02 | ръчно |

## Марки

| Марка | Бр. | Основание | Проектант, kg/бр |
|---|---|---|---|
| К1 | 3 | оси 1–3 |  |

## Колони

| № | Ниво | Вид | Лист | Начин | Профил | Клас | Марка | L, mm | Точки, pt |
|---|---|---|---|---|---|---|---|---|---|
| 17 | +0,00 | Колона | М1 | профил | RHS 120x60x4.4 | S235 | К1 | 6000 | 0 0; 300 0 |

## Закладни части и анкери

| № | Ниво | Вид | Лист | Начин | Профил | Клас | Марка | L, mm | Точки, pt |
|---|---|---|---|---|---|---|---|---|---|
| 18 | +0,00 | Анкер | М1 | брой | анкер M20x500 |  | К1 |  | 10 10; 20 10; 30 10; 40 10 |
)";

// A valid template with one section and one row, which catches the seeded column by its kind
// „Колона“. setThenCheck looks for this exact text inside the stored document, so its line breaks,
// spaces and quotes have to stay in the form that set_estimate stores.
const QString kColumns = QStringLiteral("СМЕТКА „М“\nРАЗДЕЛ „Колони“\nРЕД „1“; „Колони от тръби“; "
                                        "„кг“; ТЕГЛО ОТ „Колона“\nКРАЙ");

ToolResult estCall(const OrderToolsFixture &f, const QString &tool, const QJsonObject &input)
{
    return f.run(tool, input);
}

// Input for the metal part. A null string, the default, leaves the template key out, as
// draft_estimate and check_estimate are called here; an empty string that is not null would still
// be sent as a template.
QJsonObject metal(const QString &templateText = QString())
{
    QJsonObject o{{QStringLiteral("part"), QStringLiteral("metal")}};
    if (!templateText.isNull())
        o.insert(QStringLiteral("template"), templateText);
    return o;
}

// "code|name|unit|query|note" of every row.
QStringList rowsOf(const kol::ks::Estimate &e)
{
    // Titles and rows go into one flat list, so a single comparison covers the order of the
    // sections, the section each row falls in and the row numbers. An empty note still leaves its
    // separator, which is why many expected rows end in a bar.
    QStringList out;
    for (const kol::ks::Section &s : e.sections) {
        out << QStringLiteral("[%1]").arg(s.title);
        for (const kol::ks::TemplateRow &r : s.rows)
            out << QStringList{r.code, r.name, r.unit, r.query, r.note}.join(QLatin1Char('|'));
    }
    return out;
}

// Four corners of a square with side 20; the first corner is not repeated at the end.
QPolygonF square(double x, double y)
{
    return QPolygonF({{x, y}, {x + 20, y}, {x + 20, y + 20}, {x, y + 20}});
}

// Name, sheet, height and outline are the same for each element, so that two elements in a draft
// case differ by kind and level alone.
kol::Element element(kol::Kind kind, const QString &level)
{
    kol::Element e;
    e.name = QStringLiteral("К1");
    e.kind = kind;
    e.level = level;
    e.sheet = QStringLiteral("Л1");
    e.height = 3;
    e.outline = square(0, 0);
    return e;
}

// A size left at 0 stands for one that was not given, and the draft picks the unit from the sizes
// it finds: a count with height 2 and width 0.9 is drafted in square metres, the same count
// without a width in pieces.
kol::ArhItem arhItem(kol::ArhMethod method, const QString &kind, double thickness = 0,
                     double height = 0, double width = 0)
{
    kol::ArhItem i;
    i.group = QStringLiteral("masonry");
    i.kind = kind;
    i.method = method;
    i.thickness = thickness;
    i.height = height;
    i.width = width;
    return i;
}

// Sizes are in metres, while the drafted notes print them in centimetres: 0.05 by 0.06 comes out
// as 5×6. The kind is preset, and a case that needs another one overwrites it afterwards.
kol::WoodItem woodItem(kol::WoodMethod method, double b, double h)
{
    kol::WoodItem i;
    i.group = QStringLiteral("roof");
    i.kind = QStringLiteral("Летви");
    i.method = method;
    i.b = b;
    i.h = h;
    return i;
}

// The group decides which drafted row an item belongs to, and the method separates profiles from
// fasteners: a Count item is what the drafted queries call „брой“. The label length of 3 plays no
// part in the expected rows, which hold queries and no quantities.
kol::SteelItem steelItem(const QString &group, const QString &profile,
                         kol::SteelMethod method = kol::SteelMethod::Member)
{
    kol::SteelItem i;
    i.group = group;
    i.profile = profile;
    i.method = method;
    i.sheet = QStringLiteral("М1");
    i.labelLength = 3;
    return i;
}

} // namespace estimatetools

using namespace estimatetools;

// The drafts are compared as plain data without a store. The tool tests each build their own
// OrderToolsFixture, so document versions start afresh: the seeding write is version 1, and a
// later number shows that a tool has written.
class TestEstimateTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The steel cases need the catalogue for the anchor family named in the queries and for the
    // weight and surface of the profile. When this check fails, Qt Test runs none of the other
    // tests, so a missing catalogue shows up once and not as a string of wrong numbers.
    void initTestCase() { QVERIFY(steelfix::installLabelCatalog()); }

    // Each case carries a function that builds its book and drafts it, so the drafting itself runs
    // inside drafts(). The lambdas are wrapped in DraftFn explicitly because the type streamed
    // into a data row must be exactly the type of its column.
    void drafts_data()
    {
        QTest::addColumn<DraftFn>("draft");
        QTest::addColumn<QStringList>("rows");
        // Columns stand on two levels, so their rows are split with ПО [Ниво] and the name keeps
        // {} as the place for the level. The slab is on one level and gets a plain row. Row
        // numbers restart in each section: 1.1, 1.2, then 2.1.
        QTest::newRow("columns on two levels, rebar of both classes")
            << DraftFn([] {
                   kol::Book b;
                   b.elements << element(kol::Kind::Column, QStringLiteral("Ниво 1"))
                              << element(kol::Kind::Column, QStringLiteral("Ниво 2"))
                              << element(kol::Kind::Slab, QStringLiteral("Ниво 1"));
                   kol::Rebar r;
                   // One text with bars of both classes has to give two rows: 5n12 leads to B500B
                   // with КЛАС = „N“, and 4Ф8 to B235 with „ф“.
                   r.text = QStringLiteral("5n12x300; 4Ф8x120");
                   b.rebars << r;
                   return kol::ks::draftFor(b);
               })
            << QStringList{
                   "[КОФРАЖНИ РАБОТИ]",
                   "1.1|Кофраж за колони — ниво {}|кв.м|ОБРАМЧВАНЕ ОТ „Колони*“ ПО [Ниво]|",
                   "1.2|Кофраж за плочи|кв.м|ПЛОЩ + ОБРАМЧВАНЕ ОТ „Плочи*“|дъното и челата на плочата",
                   "[БЕТОНОВИ РАБОТИ]",
                   "2.1|Бетон за колони — ниво {}|куб.м|ОБЕМ ОТ „Колони*“ ПО [Ниво]|класът на бетона — по проекта",
                   "2.2|Бетон за плочи|куб.м|ОБЕМ ОТ „Плочи*“|класът на бетона — по проекта",
                   "[АРМИРОВЪЧНИ РАБОТИ]",
                   "3.1|Армировка B500B|кг|СУМА ТЕГЛО ОТ АРМИРОВКА КЪДЕТО КЛАС = „N“|",
                   "3.2|Армировка B235|кг|СУМА ТЕГЛО ОТ АРМИРОВКА КЪДЕТО КЛАС = „ф“|"};
        // A blank level counts as a level of its own: blank and −0,10 make two, which is enough to
        // split the rows by level. Lean concrete also has its own wording in both sections, unlike
        // the general „Кофраж за …“ and „Бетон за …“.
        QTest::newRow("lean concrete on a blank and a named level")
            << DraftFn([] {
                   kol::Book b;
                   b.elements << element(kol::Kind::LeanConcrete, QString())
                              << element(kol::Kind::LeanConcrete, QStringLiteral("−0,10"));
                   return kol::ks::draftFor(b);
               })
            << QStringList{
                   "[КОФРАЖНИ РАБОТИ]",
                   "1.1|Кофраж по контура на подложен бетон — ниво {}|кв.м|ОБРАМЧВАНЕ ОТ „Подложен бетон*“ ПО [Ниво]|",
                   "[БЕТОНОВИ РАБОТИ]",
                   "2.1|Подложен бетон — ниво {}|куб.м|ОБЕМ ОТ „Подложен бетон*“ ПО [Ниво]|класът на бетона — по проекта"};
        // Covers how the unit is chosen. The 0,25 m wall is drafted by volume, as net area times
        // thickness, and the 0,12 m wall by net area. The floor has its openings subtracted by a
        // separate query term, and its 0.1 height adds the edge row 1.4. „Само отвор“ has openings
        // and nothing to take them from, so it gets no row at all.
        QTest::newRow("masonry by volume, by area, openings only")
            << DraftFn([] {
                   kol::ArhBook b;
                   b.items << arhItem(kol::ArhMethod::Wall, QStringLiteral("Зид 25"), 0.25)
                           << arhItem(kol::ArhMethod::Opening, QStringLiteral("Зид 25"))
                           << arhItem(kol::ArhMethod::Wall, QStringLiteral("Зид 12"), 0.12)
                           << arhItem(kol::ArhMethod::Opening, QStringLiteral("Зид 12"))
                           << arhItem(kol::ArhMethod::Area, QStringLiteral("Под"), 0, 0.1)
                           << arhItem(kol::ArhMethod::Opening, QStringLiteral("Под"))
                           << arhItem(kol::ArhMethod::Count, QStringLiteral("Врати"), 0, 2, 0.9)
                           << arhItem(kol::ArhMethod::Count, QStringLiteral("Шахти"), 0, 2)
                           << arhItem(kol::ArhMethod::Opening, QStringLiteral("Само отвор"));
                   return kol::ks::draftFor(b);
               })
            << QStringList{
                   "[ЗИДАРИИ]",
                   "1.1|Зид 25|куб.м|НЕТО „Зид 25“ * 0,25|площта (без отворите) × дебелината 0,25 m",
                   "1.2|Зид 12|кв.м|НЕТО „Зид 12“|без отворите",
                   QStringLiteral(u"1.3|Под|кв.м|ПЛОЩ ОТ „Под“ \u2212 ПЛОЩ ОТ „Под — отвори“|без отворите"),
                   "1.4|Под — обрамчване|кв.м|ОБРАМЧВАНЕ ОТ „Под“|периметърът × дебелината",
                   "1.5|Врати|кв.м|СУМА БРОЙ * [Ширина] * [Височина] ОТ МАРКИРОВКИ КЪДЕТО ПРЕДМЕТ = „Врати“|брой × размера на един брой",
                   "1.6|Шахти|бр|СУМА БРОЙ ОТ „Шахти“|"};
        // The change from area to volume lies between these two sections: 5×5 is drafted in square
        // metres, and the ribs with 5×6 in cubic metres.
        QTest::newRow("battens of 5 × 5 cm and of 5 × 6 cm")
            << DraftFn([] {
                   kol::WoodBook b;
                   b.items << woodItem(kol::WoodMethod::Series, 0.05, 0.05);
                   kol::WoodItem other = woodItem(kol::WoodMethod::Series, 0.05, 0.06);
                   other.kind = QStringLiteral("Ребра");
                   // A board has a thickness and no width, so its section is noted as δ 2,5. It
                   // shares the kind „Ребра“ with the 5×6 ribs, and both must end up in one row
                   // whose note lists the two sizes.
                   kol::WoodItem board = woodItem(kol::WoodMethod::Board, 0, 0.025);
                   board.kind = QStringLiteral("Ребра");
                   b.items << other << board;
                   return kol::ks::draftFor(b);
               })
            << QStringList{"[ПОКРИВНА КОНСТРУКЦИЯ]",
                           "1.1|Летви|кв.м|ПЛОЩ ОТ „Летви“|площта на полето по наклона; сечение 5×5",
                           "1.2|Ребра|куб.м|ОБЕМ ОТ „Ребра“|сечение 5×6, δ 2,5"};
        // The beams are added first, yet the columns come first in the draft, so the order of the
        // rows does not follow the order of the items. The bolt gets a row beside its group, with
        // the anchor family excluded by the query, and the anchor is left to row 2.1; otherwise
        // its weight would be billed as a bolt as well as its pieces.
        QTest::newRow("steel in two groups with bolts, and anchors")
            << DraftFn([] {
                   kol::SteelBook b;
                   b.items << steelItem(QStringLiteral("beams"), QStringLiteral("IPE 300"))
                           << steelItem(QStringLiteral("columns"), QStringLiteral("HEA 200"))
                           << steelItem(QStringLiteral("columns"), QStringLiteral("M16x60"),
                                        kol::SteelMethod::Count)
                           << steelItem(QStringLiteral("embedded"), QStringLiteral("анкер M20x500"),
                                        kol::SteelMethod::Count);
                   return kol::ks::draftFor(b);
               })
            << QStringList{
                   "[МЕТАЛНИ КОНСТРУКЦИИ]",
                   "1.1|Доставка, изработка и монтаж на стоманена конструкция — колони|кг|СУМА ТЕГЛО ОТ МАРКИРОВКИ КЪДЕТО [Раздел] = „Колони“ И ВИД <> „брой“|профилите и листовете по спецификацията „Стомана“ (по броя на марките); класът — по проекта; без добавка за заварки",
                   "1.2|Болтове, гайки и шайби — колони|кг|СУМА ТЕГЛО ОТ МАРКИРОВКИ КЪДЕТО [Раздел] = „Колони“ И ВИД = „брой“ И СЕМЕЙСТВО <> „Шпилки и анкери (DIN 976-1)“|крепежът от детайлите, по каталога",
                   "1.3|Доставка, изработка и монтаж на стоманена конструкция — греди и ригели|кг|СУМА ТЕГЛО ОТ МАРКИРОВКИ КЪДЕТО [Раздел] = „Греди и ригели“ И ВИД <> „брой“|профилите и листовете по спецификацията „Стомана“ (по броя на марките); класът — по проекта; без добавка за заварки",
                   "[АНКЕРИ И ЗАЩИТА]",
                   "2.1|Доставка и монтаж на анкерни болтове|бр|СУМА БРОЙ * БРОЙ_МАРКИ ОТ МАРКИРОВКИ КЪДЕТО СЕМЕЙСТВО = „Шпилки и анкери (DIN 976-1)“|с гайките и шайбите; подливката — отделен ред по проекта",
                   "2.2|Антикорозионна защита — грунд и два слоя боя|кв.м|СУМА ПОВЪРХНОСТ ОТ МАРКИРОВКИ|повърхността за боядисване по каталога (кухите профили — външната), по броя на марките"};
        // Without profiles there is neither a steel section nor a painting row, and the section of
        // the anchors moves up to number 1. Compare row 2.1 of the case before.
        QTest::newRow("steel with anchors only")
            << DraftFn([] {
                   kol::SteelBook b;
                   b.items << steelItem(QStringLiteral("embedded"), QStringLiteral("анкер M20x500"),
                                        kol::SteelMethod::Count);
                   return kol::ks::draftFor(b);
               })
            << QStringList{
                   "[АНКЕРИ И ЗАЩИТА]",
                   "1.1|Доставка и монтаж на анкерни болтове|бр|СУМА БРОЙ * БРОЙ_МАРКИ ОТ МАРКИРОВКИ КЪДЕТО СЕМЕЙСТВО = „Шпилки и анкери (DIN 976-1)“|с гайките и шайбите; подливката — отделен ред по проекта"};
        // An empty book gives no sections, not sections without rows, since a bare title would
        // already show up in the list.
        QTest::newRow("a book without items") << DraftFn([] { return kol::ks::draftFor(kol::SteelBook()); })
                                              << QStringList();
    }
    void drafts()
    {
        QFETCH(DraftFn, draft);
        QFETCH(QStringList, rows);
        // The text comparison comes first and shows the whole draft when it differs. The loop
        // after it parses each query, which catches a wording that was changed both in the draft
        // and in the expected text but that the query reader does not accept.
        const kol::ks::Estimate e = draft();
        QCOMPARE(rowsOf(e), rows);
        // Every drafted query reads.
        for (const kol::ks::Section &s : e.sections)
            for (const kol::ks::TemplateRow &r : s.rows)
                QVERIFY2(kol::ks::checkQuery(r.query).isEmpty(), qPrintable(r.query));
    }

    // Three drafts over one store: before there is a book, with the seeded column, and with the
    // anchors added. The order matters, because the version check in the middle relies on exactly
    // one write having happened by then.
    void draftTool()
    {
        OrderToolsFixture f;
        // The sheet table of the seeded book names a.pdf, so a drawing is attached under that
        // name.
        f.attach(QStringLiteral("a.pdf"), kolfix::steelPlan());
        const ToolResult none = estCall(f, QStringLiteral("draft_estimate"), metal());
        QCOMPARE(none.text, QStringLiteral("Още няма количества на металните конструкции — първо "
                                           "ги извади от чертежите."));
        QVERIFY(none.isError);

        QVERIFY(f.write(QStringLiteral("kolm"), QString::fromUtf8(kEstSeeded)));
        const ToolResult r = estCall(f, QStringLiteral("draft_estimate"), metal());
        QVERIFY2(!r.isError, qPrintable(r.text));
        // One row for the steel of the columns and one for the painting, each in its own section.
        // The book has no bolts and no anchors, so those rows are left out.
        QCOMPARE(r.detail, QStringLiteral("2 реда в 2 раздела"));
        QVERIFY2(r.text.startsWith(QStringLiteral("Проект (не е записан):\n```\nСМЕТКА „Метални "
                                                  "конструкции“\n")),
                 qPrintable(r.text));
        // The draft is evaluated as well as written out. The 6 m column weighs 68,61 kg, and a row
        // in kilograms is shown whole, hence 69. The number in brackets counts the caught items.
        QVERIFY2(r.text.contains(QStringLiteral("\n  1.1 Доставка, изработка и монтаж на стоманена "
                                                "конструкция — колони: 69 кг (хванати 1)\n")),
                 qPrintable(r.text));
        // Surfaces keep two decimals: 2,07 sq.m over 6 m is 0,345 sq.m for each metre of the
        // profile.
        QVERIFY(r.text.contains(QStringLiteral("\n  2.1 Антикорозионна защита — грунд и два слоя "
                                               "боя: 2,07 кв.м (хванати 1)\n")));
        QVERIFY(r.text.endsWith(QStringLiteral("\n\nПрегледай, поправи и запиши с set_estimate.")));
        // A draft is only a proposal, so the result carries no actions for a card.
        QVERIFY(r.ui.isEmpty());
        // Nothing is written.
        QCOMPARE(f.store->version(f.order, QStringLiteral("kolm")), 1);

        // Four anchor points under mark К1, which is built 3 times, give 4 × 3 = 12 pieces. The
        // four points are one item of the book, so the caught count stays 1.
        QVERIFY(f.write(QStringLiteral("kolm"), QString::fromUtf8(kAnchors)));
        const ToolResult anchors = estCall(f, QStringLiteral("draft_estimate"), metal());
        QVERIFY2(anchors.text.contains(QStringLiteral(
                     "\n  2.1 Доставка и монтаж на анкерни болтове: 12 бр (хванати 1)\n")),
                 qPrintable(anchors.text));
        // Anchors are counted items like bolts, but they must not bring up a bolts row of their
        // own.
        QVERIFY(!anchors.text.contains(QStringLiteral("Болтове, гайки")));
    }

    // Three ways for a template to be refused: a query that does not parse, a template without
    // rows, and a text that does not read as a template. The test compares only the start of each
    // answer, so the cases spell out as much as they depend on.
    void setEstimate_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("text");
        const QString hint = QStringLiteral(
            "Шаблонът се пише както в раздела „Сметка“ на Zamrik Количества:\nСМЕТКА „Име“\nРАЗДЕЛ "
            "„КОФРАЖНИ РАБОТИ“\nРЕД „1.1“; „Кофраж за колони“; „кв.м“; ОБРАМЧВАНЕ ОТ „Колони*“ ПО "
            "[Ниво]\nРЕД „1.2“; „…“; „кв.м“; заявка; БЕЛЕЖКА „…“\nКРАЙ");
        // „ОБЕМ ОТ“ is 7 characters long, so the missing source is reported at character 8, just
        // past the end. The message also names the row by code and title, which lets the caller
        // find it in a long template.
        QTest::newRow("query without its source")
            << QStringLiteral("СМЕТКА „М“\nРАЗДЕЛ „Р“\nРЕД „1.1“; „Бетон“; „куб.м“; ОБЕМ ОТ\nКРАЙ")
            << QStringLiteral("Нищо не е записано — грешки в заявките:\n- ред 1.1 („Бетон“): ОБЕМ "
                              "ОТ — след ОТ се очаква таблица (МАРКИРОВКИ, АРМИРОВКА) или предмет в "
                              "кавички (знак 8)");
        // This text has a valid frame and is still refused, with the full writing hint after the
        // message.
        QTest::newRow("no rows")
            << QStringLiteral("СМЕТКА „М“\nРАЗДЕЛ „Р“\nКРАЙ")
            << QStringLiteral("Сметката няма редове.\n") + hint;
        // The opening СМЕТКА line is missing. What follows the dash is the reader's own text and
        // is left open here.
        QTest::newRow("not a template")
            << QStringLiteral("РЕД „1“; „x“; „кг“; ТЕГЛО ОТ „Колона“")
            << QStringLiteral("Шаблонът не се чете:\n- ");
    }
    void setEstimate()
    {
        QFETCH(QString, templateText);
        QFETCH(QString, text);
        OrderToolsFixture f;
        f.attach(QStringLiteral("a.pdf"), kolfix::steelPlan());
        QVERIFY(f.write(QStringLiteral("kolm"), QString::fromUtf8(kEstSeeded)));
        const ToolResult r = estCall(f, QStringLiteral("set_estimate"), metal(templateText));
        QVERIFY2(r.text.startsWith(text), qPrintable(r.text));
        QVERIFY(r.isError);
        // The version is still the one from seeding, so a refused template has not touched the
        // stored book.
        QCOMPARE(f.store->version(f.order, QStringLiteral("kolm")), 1);
    }

    // One store is carried through the whole test and each step needs the one before it: no
    // estimate yet, one good row, twenty rows without a catch, then a requirement from the drawing
    // notes.
    void setThenCheck()
    {
        OrderToolsFixture f;
        f.attach(QStringLiteral("a.pdf"), kolfix::steelPlan());
        QVERIFY(f.write(QStringLiteral("kolm"), QString::fromUtf8(kEstSeeded)));
        const ToolResult before = estCall(f, QStringLiteral("check_estimate"), metal());
        QCOMPARE(before.text, QStringLiteral("Сметката на металните конструкции още не е записана "
                                             "— draft_estimate и set_estimate."));
        QVERIFY(before.isError);

        const ToolResult set = estCall(f, QStringLiteral("set_estimate"), metal(kColumns));
        QCOMPARE(set.text, QStringLiteral("Сметката на металните конструкции е записана (1 ред в "
                                          "1 раздел):\n[Колони]\n  1 Колони от тръби: 69 кг "
                                          "(хванати 1)\n  Общо: 69 кг"));
        QCOMPARE(set.detail, QStringLiteral("1 реда"));
        // The estimate is kept inside the quantities document and not in one of its own, so
        // setting it raises the version of kolm from 1 to 2.
        QCOMPARE(f.store->version(f.order, QStringLiteral("kolm")), 2);
        QVERIFY(f.store->document(f.order, QStringLiteral("kolm")).contains(kColumns));

        const ToolResult check = estCall(f, QStringLiteral("check_estimate"), metal());
        QVERIFY2(!check.isError, qPrintable(check.text));
        // The comparison is by order as well as by content, and the ending of each action names
        // the part, here metal.
        QCOMPARE(check.ui.value(QStringLiteral("actions")).toStringList(),
                 QStringList({QStringLiteral("open-ks-metal"), QStringLiteral("save-ks-metal"),
                              QStringLiteral("save-zmq-metal")}));
        QCOMPARE(check.detail, QStringLiteral("1 реда · грешки 0 · внимание 0"));
        QVERIFY(check.text.startsWith(QStringLiteral("[Колони]\n  1 Колони от тръби: 69 кг")));
        QVERIFY(check.text.contains(QStringLiteral("„Запази в Excel…“")));
        // No requirements are stored yet, so the heading has to be missing. Once set_steel_scope
        // has run, the last check expects it.
        QVERIFY(!check.text.contains(QStringLiteral("Забележките на чертежите")));

        // Twenty rows that catch nothing: warnings only, written, eight on the card.
        QString many = QStringLiteral("СМЕТКА „М“\nРАЗДЕЛ „Колони“\n");
        // The marker %1 stands four times in the line, and one arg call replaces all of them. For
        // k = 7 the row is number „7“, named „Ред 7“, and asks for the kind „Няма7“, which no item
        // has.
        for (int k = 1; k <= 20; ++k)
            many += QStringLiteral("РЕД „%1“; „Ред %1“; „кг“; ТЕГЛО ОТ „Няма%1“\n").arg(k);
        many += QStringLiteral("КРАЙ");
        // A query that reads but catches nothing is a warning and does not stop the write, unlike
        // the faulty query in setEstimate. The new template replaces the one-row estimate, so the
        // total is 20 rows and not 21.
        const ToolResult warned = estCall(f, QStringLiteral("set_estimate"), metal(many));
        QVERIFY2(!warned.isError, qPrintable(warned.text));
        QVERIFY2(warned.detail.startsWith(QStringLiteral("20 реда · внимание ")), qPrintable(warned.detail));
        const ToolResult card = estCall(f, QStringLiteral("check_estimate"), metal());
        QVERIFY(card.detail.startsWith(QStringLiteral("20 реда · грешки 0 · внимание ")));
        // At least one warning for each row. The exact number is left open because other warnings
        // may join them, such as one for the column that no row catches now.
        QVERIFY(card.text.count(QStringLiteral("ВНИМАНИЕ: ")) >= 20);
        // The card is cut to eight lines while the text for the chat keeps all the warnings.
        QCOMPARE(card.lines.size(), 8);

        // A requirement of the drawing notes tied to a row the estimate lacks.
        const ToolResult scope = estCall(
            f, QStringLiteral("set_steel_scope"),
            QJsonDocument::fromJson(R"({"set":"лист М1","requirements":[{"text":"Боя","row":"99"}]})")
                .object());
        QVERIFY2(!scope.isError, qPrintable(scope.text));
        const ToolResult noted = estCall(f, QStringLiteral("check_estimate"), metal());
        // The requirement points to row 99, and the stored estimate has rows 1 to 20, so the check
        // has something to report under this heading.
        QVERIFY2(noted.text.contains(QStringLiteral("\nЗабележките на чертежите:\n- ")),
                 qPrintable(noted.text));
        // The added remark does not lengthen the card beyond its eight lines.
        QCOMPARE(noted.lines.size(), 8);
    }

    // A stored text with lines the reader skips is not written over: the
    // parsed book would lose them.
    void refusesOverSkippedLines()
    {
        OrderToolsFixture f;
        f.attach(QStringLiteral("a.pdf"), kolfix::steelPlan());
        QVERIFY(f.write(QStringLiteral("kolm"), QString::fromUtf8(kEstSeeded)));
        // The lines are appended to the file itself and not through the store, so the text reaches
        // the disk without passing through any tool.
        const QString path = f.store->documentPath(f.order, QStringLiteral("kolm"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        // The number cell holds the word „седем“ in place of digits, which is what makes the
        // reader skip the row. The rest of the row is ordinary.
        file.write("\n## Колони\n\n| № | Ниво | Вид | Лист | Начин | Профил |\n|---|---|---|---|---|---|\n"
                   "| седем | +0,00 | Колона | М1 | профил | HEA 200 |\n");
        // Closing flushes the appended bytes; the read that follows would otherwise miss them
        // while they sit in the buffer.
        file.close();
        const QByteArray before = [&] {
            QFile in(path);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        }();
        // The same template is accepted in setThenCheck, so the refusal here comes from the stored
        // book and not from the template.
        const ToolResult r = estCall(f, QStringLiteral("set_estimate"), metal(kColumns));
        QVERIFY2(r.text.startsWith(QStringLiteral("Нищо не е записано: текстът на металните "
                                                  "конструкции има редове, които програмата не "
                                                  "разбира, и записът би ги изтрил:\n- ")),
                 qPrintable(r.text));
        QVERIFY(r.isError);
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        // Compared byte by byte, which would also catch a rewrite that merely reorders or
        // reformats the book.
        QCOMPARE(after.readAll(), before);
    }

    // The part key selects which book is read and how the answer names it. Nothing is seeded, so
    // both parts answer that something is missing: the draft asks for quantities, the check for an
    // estimate.
    void otherParts()
    {
        OrderToolsFixture f;
        const ToolResult timber = estCall(f, QStringLiteral("draft_estimate"),
                                       QJsonObject{{QStringLiteral("part"), QStringLiteral("darvo")}});
        QCOMPARE(timber.text, QStringLiteral("Още няма количества на дървените конструкции — "
                                             "първо ги извади от чертежите."));
        const ToolResult structural = estCall(
            f, QStringLiteral("check_estimate"),
            QJsonObject{{QStringLiteral("part"), QStringLiteral("konstruktivna")}});
        QCOMPARE(structural.text, QStringLiteral("Сметката на конструкциите още не е записана — "
                                                 "draft_estimate и set_estimate."));
        // Called from a place that is not an order, the tool says so and does not go on to speak
        // of missing quantities.
        const ToolResult none = f.runIn(QStringLiteral("няма"), QStringLiteral("draft_estimate"), metal());
        QCOMPARE(none.text, QStringLiteral("Чатът не е към поръчка."));
    }
};

ZMO_TEST(TestEstimateTools)
#include "tst_estimatetools.moc"
