/*
 * Checks how buildPlan turns a bill of positions, an optional book of analyses and the parameters
 * into a schedule. Small builders make the positions, analyses and parameters, so a test spells
 * out just what matters to it. The first tests fix single rules by hand-computed values: phase,
 * norm, design days, outline, frame and start date. Generated bills then check that built plans
 * pass check() and stay the same when scheduled again by their links. Last, whole rendered plans
 * are compared with golden files, which goldenFile can also rewrite.
 */
#include "core/clock.h"
#include "domains/an/book.h"
#include "domains/lkg/build.h"
#include "domains/kss/bill.h"
#include "support/testmain.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace lkg;

namespace buildtest {

// The id doubles as the position number, and the books here use it as the analysis code, so
// pos("7", ...) pairs with analysis("7", ...).
tp::KssPosition pos(const QString &id, const QString &name, const QString &group = QString(),
    double qty = 10, const QString &unit = QStringLiteral("м2"))
{
    tp::KssPosition p;
    p.id = id;
    p.number = id;
    p.name = name;
    p.group = group;
    p.qty = qty;
    // A quantity of 0 stands for a position without a quantity; generate() relies on this to mix
    // such positions into its bills.
    p.hasQty = qty != 0;
    p.unit = unit;
    return p;
}

tp::Kss bill(const QList<tp::KssPosition> &positions)
{
    tp::Kss k;
    k.file = QStringLiteral("КСС.xlsx");
    k.positions = positions;
    return k;
}

// The defaults suit materials and machinery, which the tests give by name alone. For labour, norm
// times coefficient is what counts towards the row's norm, so a coefficient of 1 leaves the norm
// as given.
an::Line line(an::Kind kind, const QString &name, double norm = 0, double coefficient = 1)
{
    an::Line l;
    l.kind = kind;
    l.resource = name;
    l.norm = norm;
    l.coefficient = coefficient;
    return l;
}

an::Analysis analysis(const QString &code, const QList<an::Line> &lines)
{
    an::Analysis a;
    a.code = code;
    a.lines = lines;
    return a;
}

// The start date is a fixed Monday, which keeps the rendered plans independent of the day the
// tests run. A test of the default start has to clear it.
Params params(int term, const QString &framing = QStringLiteral("akt2"))
{
    Params p;
    p.object = QStringLiteral("Ремонт на читалище");
    p.term = term;
    p.startDate = QDate(2026, 3, 2);
    p.framing = framing;
    return p;
}

// Returns the first row with exactly this description, or null when there is none. The pointer
// leads into the plan's own rows, so the plan must outlive it and its rows must not change
// meanwhile.
const Row *find(const Plan &p, const QString &description)
{
    for (const Row &r : p.rows) {
        if (r.description == description)
            return &r;
    }
    return nullptr;
}

// Groups А › Б, a design group, a supervision position and positions
// without groups; every position but the last has an analysis.
tp::Kss goldenBill()
{
    // The ids here must match the codes in goldenBook(). Any change to a name, group, quantity or
    // unit can change the rendered text and so call for new golden files.
    return bill({
        pos("1", "Изготвяне на работен проект", "Проектиране", 1, "бр."),
        pos("2", "Авторски надзор", QString(), 1, "бр."),
        pos("3", "Демонтаж на подова настилка", QString(), 120),
        pos("4", "Изкоп с багер", "А › Б", 85, "м3"),
        pos("5", "Бетон C20/25 за фундаменти", "А › Б", 12.5, "м3"),
        pos("6", "Боядисване с латекс", "А › В", 340),
        pos("7", "Монтаж на PVC дограма", QString(), 18),
    });
}

an::Book goldenBook()
{
    using K = an::Kind;
    an::Book b;
    // There is no analysis "7", so the book leaves one construction position uncovered. Position 5
    // has two labour lines, one with a coefficient: summed as in fromAnalysis, its norm is 1.2 ×
    // 1.1 + 0.4 = 1.72.
    b.analyses = {
        analysis("1", { line(K::Labour, "Проектант", 8) }),
        analysis("2", { line(K::Labour, "Проектант", 4) }),
        analysis("3", { line(K::Labour, "Общ работник", 0.35), line(K::Machinery, "Къртач") }),
        analysis("4",
            { line(K::Labour, "Машинист на багер", 0.05), line(K::Labour, "Общ работник", 0.2),
                line(K::Machinery, "Багер") }),
        analysis("5",
            { line(K::Labour, "Бетонджия", 1.2, 1.1), line(K::Labour, "Арматурист", 0.4),
                line(K::Materials, "Бетон C20/25"), line(K::Materials, "Арматура"),
                line(K::Machinery, "Бетон помпа") }),
        analysis("6",
            { line(K::Labour, "Бояджия", 0.5, 1.2), line(K::Labour, "Общ работник", 0.2),
                line(K::Materials, "Латекс") }),
    };
    return b;
}

// ZMO_UPDATE_GOLDEN=1 rewrites the checked-in file with what the code gives now.
QString goldenFile(const QString &name, const QString &actual)
{
    // LKG_GOLDEN_DIR has to be a string literal supplied by the build, since it is joined to the
    // slash at compile time.
    const QString path = QStringLiteral(LKG_GOLDEN_DIR "/") + name;
    // Being set is enough, whatever the value, so even 0 rewrites the files. The file is read back
    // below, so a comparison in such a run matches what was just written and proves nothing about
    // the old content.
    if (qEnvironmentVariableIsSet("ZMO_UPDATE_GOLDEN")) {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(actual.toUtf8());
    }
    QFile f(path);
    // A missing file yields this text instead of a plan, so the caller's comparison fails and
    // shows the path it looked for.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(missing %1)").arg(path);
    return QString::fromUtf8(f.readAll());
}

// A bill of random size, groups and kinds of position, with a book that
// covers some of it; always at least one construction position.
struct Generated
{
    tp::Kss bill;
    an::Book book;
    int term = 0;
    QString framing;
    int crew = 2;
};

// The seed alone drives the generator, so a failing case can be repeated by its seed. The draws
// share one sequence: adding, removing or moving one changes what later draws give for the
// existing seeds.
Generated generate(quint32 seed)
{
    // The entry without a group stands twice, which gives it two chances in nine. The rest cover
    // shared parents, deeper paths and design groups.
    static const QStringList groups = { "", "", "А", "А › Б", "А › В", "Г › Д › Е", "Проектиране",
        "Проектиране › Част Конструкции", "Проектни работи" };
    static const QStringList names = { "Изкоп", "Бетон", "Кофраж", "Боядисване", "Зидария",
        "Авторски надзор по част Архитектура", "Изготвяне на технически проект" };
    static const QStringList trades
        = { "Общ работник", "Бояджия", "Бетонджия", "Машинист", "Технически ръководител" };
    static const int terms[] = { 60, 75, 90, 120, 180, 365, 730 };
    QRandomGenerator g(seed);
    Generated out;
    // The bound must follow the length of terms: bounded(7) gives an index from 0 to 6.
    out.term = terms[g.bounded(7)];
    out.framing = g.bounded(2) ? QStringLiteral("pismo") : QStringLiteral("akt2");
    // The upper bound is exclusive, so the crew is 1 to 3 workers.
    out.crew = g.bounded(1, 4);
    // Gives 1 to 39 random positions; the loop adds one more, so a bill has 2 to 40.
    const int n = g.bounded(1, 40);
    for (int i = 1; i <= n + 1; ++i) {
        // Without this position a bill could hold design and supervision alone, and check()
        // reports a works branch with no activities as an error, as billWithoutConstructionWorks
        // shows.
        const bool last = i == n + 1; // the construction position every bill has
        const QString name
            = last ? QStringLiteral("Изкоп") : names.at(g.bounded(int(names.size())));
        // About one position in four has no quantity; the others get 0.1 to 499.9 in steps of a
        // tenth.
        const double qty = g.bounded(4) == 0 ? 0 : g.bounded(1, 5000) / 10.0;
        // The number in the name keeps descriptions distinct within a bill, as in "Бетон 3" and
        // "Бетон 4".
        out.bill.positions << pos(QString::number(i), QStringLiteral("%1 %2").arg(name).arg(i),
            last ? QString() : groups.at(g.bounded(int(groups.size()))), qty);
        // About a third of the positions get no analysis, so a plan built with the book mixes
        // covered and uncovered rows.
        if (g.bounded(3) == 0)
            continue;
        // Zero to three labour lines with norms from 0.01 to 3.99. An analysis may thus have no
        // labour at all, or name the same trade twice.
        QList<an::Line> lines;
        for (int k = g.bounded(4); k > 0; --k)
            lines << line(an::Kind::Labour, trades.at(g.bounded(int(trades.size()))),
                g.bounded(1, 400) / 100.0);
        out.book.analyses << analysis(QString::number(i), lines);
    }
    return out;
}

// The test class stays in the namespace too, so that its helpers reach no
// other test file of the area.

class TestLkgBuild : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void phase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("kind");
        // The expected phase: 0 is construction, 1 is design and 2 is supervision.
        QTest::addColumn<int>("phase");
        QTest::newRow("kind supervision") << "Изкоп"
                                          << ""
                                          << "надзор" << 2;
        QTest::newRow("kind design") << "Изкоп"
                                     << ""
                                     << "проектиране" << 1;
        // A kind that is given outranks the wording: by its name alone this position would be
        // design.
        QTest::newRow("kind construction over the name") << "Изготвяне на работен проект"
                                                         << ""
                                                         << "смр" << 0;
        QTest::newRow("supervision by name") << "Авторски надзор по част Конструкции"
                                             << ""
                                             << "" << 2;
        // The two blanks inside the group name are deliberate input: the words must be recognised
        // despite uneven spacing.
        QTest::newRow("supervision by group") << "Част ВиК"
                                              << "Авторски  надзор"
                                              << "" << 2;
        QTest::newRow("design group") << "Част Архитектура"
                                      << "Проектни работи"
                                      << "" << 1;
        QTest::newRow("design group inside a path") << "Част ВиК"
                                                    << "Обект › Проектантски работи"
                                                    << "" << 1;
        // The design word in a group name does not count when it comes this late, so the position
        // stays construction.
        QTest::newRow("design word far into a group name")
            << "Стени"
            << "Ремонт на сградата и благоустройство по проектиране"
            << "" << 0;
        QTest::newRow("design name") << "Изработване на технически проект за ремонт"
                                     << ""
                                     << "" << 1;
        // Leading blanks and capital letters must not hide the design word.
        QTest::newRow("design word first") << "  ПРОЕКТИРАНЕ на ВиК"
                                           << ""
                                           << "" << 1;
        // In a position's name the design words count at the start; here they merely refer to a
        // project, and the work is digging.
        QTest::newRow("design words not at the start") << "Съгласно работен проект: изкоп"
                                                       << ""
                                                       << "" << 0;
        QTest::newRow("plain work") << "Боядисване"
                                    << "А › Б"
                                    << "" << 0;
    }
    void phase()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(QString, kind);
        QTEST(phaseOf(name, group, kind), "phase");
    }

    void fromAnalysis()
    {
        using K = an::Kind;
        an::Book book;
        // Analysis 7 repeats a trade, once with a zero norm, and repeats a material, to show that
        // names are listed once. Its norm is 0.5 × 1.2 + 0.2 + 0 = 0.8.
        book.analyses = {
            analysis("7",
                { line(K::Labour, "Бояджия", 0.5, 1.2), line(K::Materials, "Латекс"),
                    line(K::Labour, "Общ работник", 0.2), line(K::Labour, "Бояджия", 0),
                    line(K::Machinery, "Скеле"), line(K::Materials, "Латекс") }),
            analysis("8", { line(K::Materials, "Грунд") }),
        };
        Row r;
        r.kssPosition = QStringLiteral("7");
        r.quantity = 10;
        r.workers = 3;
        QVERIFY(applyAnalysis(r, book));
        QCOMPARE(r.norm, 0.8);
        QVERIFY(r.hasNorm && r.fromAnalysis);
        QCOMPARE(r.specialists, QStringLiteral("Бояджия; Общ работник"));
        // The lines carry no codes, so these follow from the trade names, in the same order as the
        // specialists.
        QCOMPARE(r.nkpd, QStringLiteral("7131 0001; 9313 0001"));
        QCOMPARE(r.resources, QStringLiteral("Скеле"));
        QCOMPARE(r.materials, QStringLiteral("Латекс"));
        // The analysis fills in the norm and the names but leaves the number of workers set before
        // the call.
        QCOMPARE(r.workers, 3);

        // An analysis without labour still applies: the norm is a known 0, not an absent one, and
        // specialists set earlier are cleared.
        Row noLabour;
        noLabour.kssPosition = QStringLiteral("8");
        noLabour.specialists = QStringLiteral("Бояджия");
        QVERIFY(applyAnalysis(noLabour, book));
        QCOMPARE(noLabour.norm, 0.0);
        QVERIFY(noLabour.hasNorm);
        QCOMPARE(noLabour.specialists, QString());

        // With no analysis for the position the call returns false and must leave the row exactly
        // as it was.
        Row none;
        none.kssPosition = QStringLiteral("9");
        const Row before = none;
        QVERIFY(!applyAnalysis(none, book));
        QCOMPARE(none, before);
    }

    void designDays_data()
    {
        QTest::addColumn<int>("term");
        QTest::addColumn<int>("designPositions");
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("designDays");
        // With nothing given, the design takes a fifth of the term: 90 / 5 = 18.
        QTest::newRow("a fifth of the term") << 90 << 3 << 0 << 18;
        // Forty positions ask for more than the fifth, 60 / 5 = 12, but the result stops at 30,
        // half the term.
        QTest::newRow("one day a position") << 60 << 40 << 0 << 30;
        QTest::newRow("short term") << 10 << 1 << 0 << 2;
        QTest::newRow("term of two days") << 2 << 1 << 0 << 0;
        // A given number replaces the computed one, yet two days of the term stay outside the
        // design: 180 - 2 = 178.
        QTest::newRow("given, cut to the term less two") << 180 << 1 << 200 << 178;
        QTest::newRow("given") << 180 << 1 << 45 << 45;
        // Given design days are ignored when the bill has nothing to design.
        QTest::newRow("none without design positions") << 90 << 0 << 30 << 0;
    }
    void designDays()
    {
        QFETCH(int, term);
        QFETCH(int, designPositions);
        QFETCH(int, given);
        QList<tp::KssPosition> positions;
        for (int i = 1; i <= designPositions; ++i)
            positions << pos(QString::number(i), QStringLiteral("Част %1").arg(i),
                QStringLiteral("Проектиране"));
        // A construction position beside the design ones, so the works branch is not empty.
        positions << pos(QStringLiteral("99"), QStringLiteral("Изкоп"));
        Params p = params(term);
        p.designDays = given;
        QTEST(buildPlan(p, bill(positions), nullptr, 2, nullptr).designDays, "designDays");
    }

    // The timed preparation rows and the closing rows take their days from
    // the construction days.
    void frameDaysFromTheTerm_data()
    {
        QTest::addColumn<int>("term");
        QTest::addColumn<QList<int>>("preparation");
        QTest::addColumn<int>("closing");
        QTest::newRow("365") << 365 << QList<int> { 1, 5, 1, 4, 4, 6, 3 } << 5;
        QTest::newRow("100") << 100 << QList<int> { 1, 1, 1, 1, 1, 2, 1 } << 2;
    }
    void frameDaysFromTheTerm()
    {
        QFETCH(int, term);
        const Plan p = buildPlan(params(term), bill({ pos("1", "Изкоп") }), nullptr, 2, nullptr);
        QList<int> days;
        // Rows 2 to 8 and row 22 are looked up by number, which holds for this bill of one
        // ungrouped position in the akt2 frame. Another bill or a changed frame can shift them.
        // With no design positions, the whole term counts as construction days.
        for (int n = 2; n <= 8; ++n)
            days << p.row(n)->days;
        QTEST(days, "preparation");
        QTEST(p.row(22)->days, "closing");
    }

    void outline()
    {
        const Plan p = buildPlan(params(90),
            bill({ pos("1", "Архитектура", "Проектиране › Част Архитектура"),
                pos("2", "Изкоп", "А › Б"), pos("3", "Насип", "А › Б"), pos("4", "Кофраж", "А › В"),
                pos("5", "Боядисване", "Г") }),
            nullptr, 2, nullptr);
        QStringList got;
        for (const Row &r : p.rows) {
            // Leaves the rows that come from the bill. The design stage row is dropped by name, as
            // the framework flag does not exclude it.
            if (!r.framework && r.description != QStringLiteral("Етап Проектиране"))
                got << QStringLiteral("%1 %2").arg(r.description).arg(r.level);
        }
        // The design group's first part becomes the stage row, so its subgroup sits at level 2.
        // Construction groups begin at level 3, and the shared parent "А" appears once for both of
        // its subgroups. Each position lies one level below its innermost group.
        QCOMPARE(got,
            (QStringList { "Част Архитектура 2", "Архитектура 3", "А 3", "Б 4", "Изкоп 5",
                "Насип 5", "В 4", "Кофраж 5", "Г 3", "Боядисване 4" }));
        QCOMPARE(p.row(1)->description, QStringLiteral("Етап Проектиране"));
    }

    // A position number with a blank comes back whole from the text form.
    void positionWithABlankSurvivesTheText()
    {
        const Plan p = buildPlan(params(60), bill({pos("1 а", "Изкоп"), pos("2", "Насип")}), nullptr, 2, nullptr);
        // The quotes mark where a number with a blank ends; a plain number is written without
        // them. parse() has to take both forms back to the bare number.
        QCOMPARE(find(p, QStringLiteral("Изкоп"))->basis, QStringLiteral("КСС поз. „1 а“"));
        QCOMPARE(find(p, QStringLiteral("Насип"))->basis, QStringLiteral("КСС поз. 2"));
        const Plan read = parse(render(p));
        QVERIFY2(read.errors.isEmpty(), qPrintable(read.errors.join(QLatin1Char('\n'))));
        QCOMPARE(find(read, QStringLiteral("Изкоп"))->kssPosition, QStringLiteral("1 а"));
        QCOMPARE(find(read, QStringLiteral("Насип"))->kssPosition, QStringLiteral("2"));
    }

    void kindsAndSupervision()
    {
        // Both kinds go against what the names suggest: position 2 does not mention supervision,
        // and position 3 reads like design.
        const QHash<QString, QString> kinds = { { "2", "надзор" }, { "3", "смр" } };
        an::Book book;
        book.analyses = { analysis("2", { line(an::Kind::Labour, "Бояджия", 1) }) };
        const Plan p = buildPlan(params(120),
            bill({ pos("1", "Изкоп"), pos("2", "Контрол на изпълнението"),
                pos("3", "Изготвяне на работен проект") }),
            &book, 2, &kinds);
        const Row *s = find(p, QStringLiteral("Контрол на изпълнението"));
        QVERIFY(s);
        QCOMPARE(s->level, 3);
        // Supervision runs for the whole term as a row from the bill, not the frame, and takes
        // nothing from the analysis that the book holds for it.
        QVERIFY(s->itr && s->wholeTerm && !s->framework && !s->fromAnalysis);
        QCOMPARE(
            s->specialists, QStringLiteral("Проектанти по частите на проекта (авторски надзор)"));
        QCOMPARE(s->basis, QStringLiteral("КСС поз. 2"));
        const Row *f = find(p,
            QStringLiteral("Почистване на площадката, възстановяване на засегнати терени и "
                           "демобилизация"));
        // The row is tied finish to finish to the clearing of the site, so it ends with that row.
        // The number is read from the plan because it depends on the rows before it.
        QCOMPARE(linksText(s->links), QStringLiteral("%1FF").arg(f->number));
        // Treating position 3 as construction leaves no design stage, and the position gets the
        // crew of 2 passed to buildPlan.
        QCOMPARE(p.designDays, 0);
        QVERIFY(find(p, QStringLiteral("Изготвяне на работен проект"))->workers == 2);
    }

    // The frame around three positions without groups or norms.
    void framings_data()
    {
        QTest::addColumn<QString>("framing");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("finalMilestone");
        QTest::addColumn<QString>("finalLinks");
        QTest::addColumn<QStringList>("spans");
        QTest::newRow("act 2")
            << "akt2" << 33
            << "Приемане на обекта от Възложителя, съставяне и подписване на Констативен акт за "
               "установяване годността за приемане на строежа съгласно чл. 7, ал. 3, т. 15 от "
               "Наредба № 3 – Образец 15"
            << "22; 23; 24; 25; 26; 27; 28" << QStringList { "4–20", "21–38", "39–56" };
        // The letter's frame has fewer rows and leaves the works two more days. The positions
        // weigh the same, so they share the span in turn without gaps: 55 days as 18, 18 and 19,
        // against 53 days as 17, 18 and 18 for act 2.
        QTest::newRow("letter") << "pismo" << 24 << "Акт 15 и приемно-предавателен протокол"
                                << "22; 23" << QStringList { "4–21", "22–39", "40–58" };
        QTest::newRow("any other word is act 2") << "" << 33 << ""
                                                 << "" << QStringList { "4–20", "21–38", "39–56" };
    }
    void framings()
    {
        QFETCH(QString, framing);
        QFETCH(QString, finalMilestone);
        QFETCH(QString, finalLinks);
        const Plan p = buildPlan(params(60, framing),
            bill({ pos("1", "Изкоп"), pos("2", "Насип"), pos("3", "Трамбоване") }), nullptr, 2,
            nullptr);
        // QTEST needs the same type as the data column, hence the cast to int.
        QTEST(int(p.rows.size()), "rows");
        QVERIFY2(check(p).errors.isEmpty(), qPrintable(check(p).errors.join(QLatin1Char('\n'))));
        QStringList spans;
        for (const char *d : { "Изкоп", "Насип", "Трамбоване" }) {
            const Row *r = find(p, QString::fromUtf8(d));
            spans << QStringLiteral("%1–%2").arg(r->start).arg(r->end);
        }
        QTEST(spans, "spans");
        // Rows of data without a milestone text stop after the row count and the spans.
        if (finalMilestone.isEmpty())
            return;
        const Row *m = find(p, finalMilestone);
        QVERIFY(m);
        QCOMPARE(m->kind, RowKind::Milestone);
        // The final milestone falls on the last day of the 60-day term and takes no days itself.
        QCOMPARE(QList<int>({ m->start, m->end, m->days }), QList<int>({ 60, 60, 0 }));
        QCOMPARE(linksText(m->links), finalLinks);
    }

    void startsOnTheNextMonday_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        QTest::newRow("wednesday") << QDate(2026, 3, 4) << QDate(2026, 3, 9);
        QTest::newRow("monday, never the day itself") << QDate(2026, 3, 2) << QDate(2026, 3, 9);
        QTest::newRow("sunday") << QDate(2026, 3, 8) << QDate(2026, 3, 9);
    }
    void startsOnTheNextMonday()
    {
        QFETCH(QDate, today);
        // The clock must be replaced before buildPlan, which reads today's date when no start is
        // given. The late hour must not push the date on: Sunday the 8th taken as Monday the 9th
        // would give the 16th.
        zclock::Override clock([today] { return QDateTime(today, QTime(23, 30)); });
        Params p = params(60);
        p.startDate = QDate();
        QTEST(buildPlan(p, bill({ pos("1", "Изкоп") }), nullptr, 2, nullptr).startDate, "start");
    }

    void billWithoutConstructionWorks()
    {
        const Plan p = buildPlan(params(90),
            bill({ pos("1", "Изготвяне на работен проект"), pos("2", "Авторски надзор") }), nullptr,
            2, nullptr);
        const int works = find(p, QStringLiteral("Същинско изпълнение на СМР"))->number;
        // The whole list is compared, so this must be the one error. The branch's number is looked
        // up since it depends on the design rows before it.
        QCOMPARE(check(p).errors,
            QStringList { QStringLiteral("№ %1 „Същинско изпълнение на СМР“: клон без дейности")
                              .arg(works) });
    }

    // A built plan is clean and already what its links give.
    void generatedBills_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("withBook");
        // Each seed runs twice on the same bill, with and without the book, which makes 48 cases.
        for (quint32 seed = 1; seed <= 24; ++seed) {
            QTest::addRow("bill %u without a book", seed) << seed << false;
            QTest::addRow("bill %u with a book", seed) << seed << true;
        }
    }
    void generatedBills()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, withBook);
        const Generated g = generate(seed);
        Params p = params(g.term, g.framing);
        const Plan plan = buildPlan(p, g.bill, withBook ? &g.book : nullptr, g.crew, nullptr);
        const CheckResult c = check(plan);
        QVERIFY2(c.errors.isEmpty(), qPrintable(c.errors.join(QLatin1Char('\n'))));
        Plan again = plan;
        // Recomputing the dates from the links must change nothing; a difference means buildPlan
        // placed a row where its own links would not put it.
        scheduleByLinks(again);
        QCOMPARE(render(again), render(plan));
        // Equal text is not enough: the plans themselves must be equal too.
        QCOMPARE(again, plan);
    }

    void goldenFiles_data()
    {
        QTest::addColumn<int>("term");
        QTest::addColumn<QString>("framing");
        QTest::addColumn<bool>("withBook");
        // Two terms, two framings and the book present or absent make eight cases, each with its
        // own golden file.
        for (int term : { 60, 180 }) {
            for (const char *framing : { "akt2", "pismo" }) {
                QTest::addRow("%d %s with a book", term, framing)
                    << term << QString::fromLatin1(framing) << true;
                QTest::addRow("%d %s without", term, framing)
                    << term << QString::fromLatin1(framing) << false;
            }
        }
    }
    void goldenFiles()
    {
        QFETCH(int, term);
        QFETCH(QString, framing);
        QFETCH(bool, withBook);
        Params p = params(term, framing);
        // The parameter follows the book, so the plan without analyses is also built with the
        // setting off.
        p.normsFromAnalyses = withBook;
        const an::Book book = goldenBook();
        const Plan plan = buildPlan(p, goldenBill(), withBook ? &book : nullptr, 2, nullptr);
        // This comes before goldenFile on purpose: a plan with errors ends the test here and is
        // never written as a golden file.
        QVERIFY2(
            check(plan).errors.isEmpty(), qPrintable(check(plan).errors.join(QLatin1Char('\n'))));
        // For example, build-60-akt2-analizi.md for 60 days in the act 2 frame with the book.
        const QString name = QStringLiteral("build-%1-%2-%3.md")
                                 .arg(term)
                                 .arg(framing, withBook ? "analizi" : "bez-analizi");
        const QString text = render(plan);
        QCOMPARE(text, goldenFile(name, text));
    }
};

// Stands inside the namespace because it names the class without a qualifier.
ZMO_TEST(TestLkgBuild)

} // namespace buildtest

#include "tst_build.moc"
