/*
 * Checks the text form of a schedule in both directions: render() writes a plan as parameters and
 * a table, parse() reads it back and collects errors by line number, and reportText() sums the
 * plan up. The helpers build texts and plans whose line positions and fields the expected messages
 * depend on. Golden files pin the full output of one rich plan, and the tables try one odd line at
 * a time. The last test takes the same text through an OrderStore, where a schedule with a broken
 * link is refused.
 */
#include "domains/lkg/document.h"
#include "domains/lkg/plan.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QFile>
#include <QTest>

using namespace lkg;

namespace {

// The heading line names 17 columns and the separator line follows it. Both count as lines of the
// text, so the first table row comes two lines after the heading line.
const QString kHeader = QStringLiteral(
    "| № | Ниво | Признаци | Ресурси и механизация | Ключови специалисти | Описание | м-ка | к-во | Хора | Дни | "
    "Ден начало | Ден край | Връзки | Основание | Нвр | НКПД | Материали |\n"
    "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");

const QString kDefaultText = QStringLiteral("# Линеен календарен график\n\n## Параметри\nОбект: \nСрок, кал. дни: \n"
                                            "Начална дата: \nРаботен режим: 7 дни\nОбрамчване: с акт 2\n"
                                            "Нвр: по норми\n\n## Дейности\n") +
                             kHeader;

// The text of a schedule with the given parameter lines and table rows.
QString doc(const QString &params, const QString &rows)
{
    return QStringLiteral("# Линеен календарен график\n\n## Параметри\n") + params + QStringLiteral("\n## Дейности\n") +
           kHeader + rows;
}

// The end day counts the start day, so start 5 with 2 days ends on 6. A start of 0 means no dates
// and leaves the end at 0 too.
Row row(int number, int level, RowKind kind, const QString &description, int start, int days)
{
    Row r;
    r.number = number;
    r.level = level;
    r.kind = kind;
    r.description = description;
    r.start = start;
    r.days = days;
    r.end = start > 0 ? start + days - 1 : 0;
    return r;
}

// A plan with every flag word, a design period, a bar in a text and lagged links.
Plan goldenPlan()
{
    Plan p;
    p.object = QStringLiteral("Ремонт на училище");
    p.term = 30;
    p.designDays = 5;
    p.startDate = QDate(2025, 3, 3);
    p.workDays = 5;
    p.framing = QStringLiteral("pismo");
    p.normsFromAnalyses = true;
    Row stage = row(1, 1, RowKind::Branch, QStringLiteral("Подготовка и изпълнение"), 1, 30);
    Row lead = row(2, 2, RowKind::Activity, QStringLiteral("Техническо ръководство"), 1, 30);
    lead.framework = lead.itr = lead.wholeTerm = true;
    lead.specialists = QStringLiteral("Технически ръководител");
    Row dig = row(3, 2, RowKind::Activity, QStringLiteral("Изкоп | ръчен"), 1, 3);
    dig.fromAnalysis = true;
    dig.resources = QStringLiteral("Работник строителство; Багер");
    dig.unit = QStringLiteral("м3");
    dig.quantity = 12.5;
    dig.hasQuantity = true;
    dig.workers = 4;
    dig.basis = QStringLiteral("КСС поз. 1.1");
    // Repeats the number inside basis, because the parser takes the position from that text. The
    // two must agree or the plan will not equal itself after the round trip.
    dig.kssPosition = QStringLiteral("1.1");
    dig.norm = 0.8;
    dig.hasNorm = true;
    dig.nkpd = QStringLiteral("9313");
    dig.materials = QStringLiteral("—");
    Row concrete = row(4, 2, RowKind::Activity, QStringLiteral("Бетон"), 5, 2);
    concrete.unit = QStringLiteral("м3");
    concrete.quantity = 10;
    concrete.hasQuantity = true;
    concrete.workers = 2;
    // Row 3 ends on day 3, so finish to start with a lag of 1 leaves day 4 free and gives the
    // start on day 5.
    concrete.links = {{3, LinkType::FS, 1}, {2, LinkType::SS, 0}};
    concrete.basis = QStringLiteral("КСС поз. 2.1 и норма");
    concrete.kssPosition = QStringLiteral("2.1");
    concrete.norm = 1.5;
    concrete.hasNorm = true;
    Row end = row(5, 1, RowKind::Milestone, QStringLiteral("Край"), 30, 0);
    // With 0 days row() gives 30 + 0 − 1 = 29, but a milestone ends on the day it starts.
    end.end = 30;
    // Row 4 ends on day 6, and 6 + 24 = 30 is the milestone's day. The second link brings a
    // negative lag into the golden text.
    end.links = {{4, LinkType::FF, 24}, {3, LinkType::SF, -2}};
    Row care = row(6, 1, RowKind::OutsideTerm, QStringLiteral("Гаранционно обслужване"), 0, 0);
    care.links = {{5, LinkType::FS, 0}};
    p.rows = {stage, lead, dig, concrete, end, care};
    return p;
}

// ZMO_UPDATE_GOLDEN=1 rewrites the checked-in file with what the code gives now.
QString golden(const char *name, const QString &actual)
{
    if (qEnvironmentVariableIsSet("ZMO_UPDATE_GOLDEN")) {
        // LKG_GOLDEN_DIR must be a string literal, since it is joined to "/" at compile time. The
        // file object lives only inside this block, so it is closed and its data written out
        // before the file is read below.
        QFile out(QStringLiteral(LKG_GOLDEN_DIR "/") + QLatin1String(name));
        if (out.open(QIODevice::WriteOnly))
            out.write(actual.toUtf8());
    }
    QFile f(QStringLiteral(LKG_GOLDEN_DIR "/") + QLatin1String(name));
    // A missing file gives a text that names its path. It matches no real output, so the
    // comparison fails and shows which file was sought.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(missing %1)").arg(f.fileName());
    return QString::fromUtf8(f.readAll());
}

} // namespace

class TestLkgText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultPlan()
    {
        QCOMPARE(render(Plan()), kDefaultText);
        const Plan back = parse(kDefaultText);
        // Of the empty parameters only the term counts as an error; an empty object and an empty
        // start date are accepted.
        QCOMPARE(back.errors, QStringList{QStringLiteral("ред 5: невалидна стойност „“")});
        QCOMPARE(back.rows.size(), 0);
    }

    void goldenFiles()
    {
        const Plan p = goldenPlan();
        QCOMPARE(render(p), golden("plan.md", render(p)));
        QCOMPARE(reportText(p), golden("report.txt", reportText(p)));
        // Parses the checked-in text and not a fresh one, so a change in the parser shows even
        // when render() still gives the same output.
        QCOMPARE(parse(golden("plan.md", render(p))), p);
    }

    void parameters_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("field");
        // An invalid regime is reported, yet its number is kept in the plan.
        QTest::newRow("regime 4") << "Работен режим: 4 дни" << "ред 4: невалидна стойност „4 дни“" << "4";
        QTest::newRow("regime 6") << "Работен режим: 6 дни" << "" << "6";
        QTest::newRow("iso date") << "Начална дата: 2025-03-01" << "" << "2025-03-01";
        QTest::newRow("no such date") << "Начална дата: 31.02.2025" << "ред 4: невалидна стойност „31.02.2025“" << "";
        // A decimal comma is read and the half rounds up: 12,5 gives 13.
        QTest::newRow("term rounds") << "Срок, кал. дни: 12,5" << "" << "13";
        // A huge number is cut to 36500 without an error.
        QTest::newRow("term saturates") << "Срок, кал. дни: 1e9" << "" << "36500";
        QTest::newRow("term is text") << "Срок: десет" << "ред 4: невалидна стойност „десет“" << "0";
        QTest::newRow("design empty") << "Проектиране, кал. дни:" << "" << "0";
        QTest::newRow("design") << "Проектиране, кал. дни: 20" << "" << "20";
        QTest::newRow("framing") << "Обрамчване: с възлагателно писмо" << "" << "pismo";
        QTest::newRow("norms") << "Нвр: от анализите" << "" << "true";
        // No branch of the test matches this key, so the field column is not compared and only the
        // error counts.
        QTest::newRow("unknown") << "Бюджет: 5" << "ред 4: непознат параметър „Бюджет“" << "";
        QTest::newRow("no colon") << "Срок 10" << "ред 4: очаква се „Параметър: стойност“" << "0";
    }
    void parameters()
    {
        QFETCH(QString, line);
        QFETCH(QString, error);
        QFETCH(QString, field);
        const Plan p = parse(QStringLiteral("# Линеен календарен график\n\n## Параметри\n") + line + QLatin1Char('\n'));
        QCOMPARE(p.errors, error.isEmpty() ? QStringList() : QStringList{error});
        // Without a colon section() returns the whole line, so "Срок 10" still starts with "Срок"
        // and the term is checked to be 0.
        const QString key = line.section(QLatin1Char(':'), 0, 0);
        // The field is text in every row, so one column can hold numbers, dates, words and flags;
        // each branch turns its own member of the plan into text.
        if (key.startsWith(QStringLiteral("Работен")))
            QCOMPARE(QString::number(p.workDays), field);
        else if (key.startsWith(QStringLiteral("Начална")))
            QCOMPARE(p.startDate.toString(Qt::ISODate), field);
        else if (key.startsWith(QStringLiteral("Срок")))
            QCOMPARE(QString::number(p.term), field);
        else if (key.startsWith(QStringLiteral("Проектиране")))
            QCOMPARE(QString::number(p.designDays), field);
        else if (key.startsWith(QStringLiteral("Обрамчване")))
            QCOMPARE(p.framing, field);
        else if (key.startsWith(QStringLiteral("Нвр")))
            QCOMPARE(p.normsFromAnalyses ? QStringLiteral("true") : QStringLiteral("false"), field);
    }

    void defaultTextWithRegime()
    {
        QString text = kDefaultText;
        text.replace(QStringLiteral("Работен режим: 7 дни"), QStringLiteral("Работен режим: 4 дни"));
        const Plan p = parse(text);
        QVERIFY(p.errors.contains(QStringLiteral("ред 7: невалидна стойност „4 дни“")));
        QCOMPARE(p.workDays, 4);
    }

    void tableRows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<int>("rows");
        const QString ok = QStringLiteral("| 1 | 1 | | | | Изкоп | | | 2 | 1 | 1 | 1 | | | | | |");
        QTest::newRow("17 cells") << ok << QStringList() << 1;
        // A row with the wrong number of cells is dropped whole, unlike a row with a bad value in
        // a cell, which is reported and kept.
        QTest::newRow("16 cells") << QStringLiteral("| 1 | 1 | | | | Изкоп | | | 2 | 1 | 1 | 1 | | | | |")
                                  << QStringList{QStringLiteral("ред 9: 16 колони вместо 17")} << 0;
        QTest::newRow("19 cells") << QStringLiteral("| 1 | 1 | | | | Изкоп | | | 2 | 1 | 1 | 1 | | | | | | | |")
                                  << QStringList{QStringLiteral("ред 9: 19 колони вместо 17")} << 0;
        QTest::newRow("header repeated") << kHeader.section(QLatin1Char('\n'), 0, 0) << QStringList() << 0;
        // Has two cells only, but a separator is skipped before its columns are counted.
        QTest::newRow("separator") << QStringLiteral("|:---|---|") << QStringList() << 0;
        QTest::newRow("not a table line") << QStringLiteral("бележка") << QStringList() << 0;
        QTest::newRow("comment") << QStringLiteral("<!-- бележка -->") << QStringList() << 0;
        // Flags are separated by semicolons, so the comma makes the whole cell one unknown flag.
        QTest::newRow("flags with a comma")
            << QStringLiteral("| 1 | 1 | клон, рамкова | | | Изкоп | | | 2 | 1 | 1 | 1 | | | | | |")
            << QStringList{QStringLiteral("ред 9: непознат признак „клон, рамкова“")} << 1;
        // One row can give several errors, and their order is part of the check. The valid link
        // "1" beside "3x" is not reported.
        QTest::newRow("bad number, links and description")
            << QStringLiteral("| А | 1 | | | | | | | 2 | 1 | 1 | 1 | 1; 3x | | | | |")
            << QStringList{QStringLiteral("ред 9: № „А“ не е число"),
                           QStringLiteral("ред 9: връзката „3x“ не е като „3“, „2SS“, „7FF“, „17SS+2“"),
                           QStringLiteral("ред 9: дейност без описание")}
            << 1;
        // After an unknown heading no section is open, so the next line is an error too, while the
        // same kind of loose text inside the table section is ignored.
        QTest::newRow("unknown section")
            << QStringLiteral("## Бележки\nтекст") << QStringList{QStringLiteral("ред 9: непознат раздел „Бележки“"),
                                                                  QStringLiteral("ред 10: текст извън раздел")}
            << 0;
    }
    void tableRows()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, errors);
        QFETCH(int, rows);
        const Plan p = parse(doc(QStringLiteral("Срок, кал. дни: 1\n"), line + QLatin1Char('\n')));
        QCOMPARE(p.errors, errors);
        QCOMPARE(p.rows.size(), rows);
    }

    void rowFields()
    {
        const Plan p = parse(doc(QStringLiteral("Срок, кал. дни: 9\n"),
                                 QStringLiteral("| 1 | 0 | Клон; ИТР | | | Етап | | | | | | | | | | | |\n"
                                                "| 2 | 2 | | | | Изкоп \\| ръчен | м3 | 1 234,5 | 2 | 3 | 1 | 3 | 1SS+1 | "
                                                "КСС поз. 12.3 и норма | 0,8 | 7 | 9313 | Пясък |\n"
                                                "| 3 | 2 | | Технически ръководител | | Надзор | | | 3 | 9 | 1 | 9 | | | | | |\n")));
        QCOMPARE(p.errors, QStringList());
        QCOMPARE(p.rows.size(), 3);
        const Row &b = p.rows.at(0);
        QCOMPARE(b.kind, RowKind::Branch);
        QVERIFY(b.itr);
        // The text says level 0, which is raised to 1 without an error.
        QCOMPARE(b.level, 1);
        const Row &r = p.rows.at(1);
        QCOMPARE(r.description, QStringLiteral("Изкоп | ръчен"));
        // The number is written with a blank between the thousands and a decimal comma.
        QCOMPARE(r.quantity, 1234.5);
        // The position is cut out of "КСС поз. 12.3 и норма", without the words after the number.
        QCOMPARE(r.kssPosition, QStringLiteral("12.3"));
        QCOMPARE(r.workers, 7); // the longer form: workers in cell 16
        QCOMPARE(r.nkpd, QStringLiteral("9313"));
        QCOMPARE(r.materials, QStringLiteral("Пясък"));
        QCOMPARE(r.links, (QList<Link>{{1, LinkType::SS, 1}}));
        // Staffed by technical staff alone: no workers, even though the text gave some.
        QVERIFY(p.rows.at(2).itr);
        QCOMPARE(p.rows.at(2).workers, 0);
    }

    void writtenRows()
    {
        Plan p;
        // The line breaks and runs of blanks must shrink to single blanks, since a line break
        // would split the table row. The row has days 5 to 7 here, but outside the term they are
        // not written.
        Row out = row(1, 1, RowKind::OutsideTerm, QStringLiteral("  Гаранция\n  след   приемане "), 5, 3);
        // The description holds a backslash before the bar, the case in which escaping could be
        // read back wrongly.
        Row loose = row(2, 1, RowKind::Activity, QStringLiteral("a\\|b"), 0, 4);
        p.rows = {out, loose};
        const QString text = render(p);
        // Builds the expected row: 17 cells, level 1, and all cells but the number, flags and
        // description empty.
        const auto line = [](const QString &flags, const QString &description, int number) {
            QStringList cells(17);
            cells[0] = cells[1] = QString::number(1);
            cells[0] = QString::number(number);
            cells[2] = flags;
            cells[5] = description;
            return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
        };
        // One backslash is added before the bar and the one already there is not doubled. Row 2
        // has 4 days but no start, and its days cell is empty as well.
        QVERIFY(text.endsWith(line(QStringLiteral("извън срока"), QStringLiteral("Гаранция след приемане"), 1) +
                              line(QString(), QStringLiteral("a\\\\|b"), 2)));
        QCOMPARE(parse(text).rows.at(1).description, QStringLiteral("a\\|b"));
    }

    void report()
    {
        // With no rows and no term the averages and ratios must come out as 0 and not as a
        // division by zero. The missing term is the only error, and there is no warnings heading.
        QCOMPARE(reportText(Plan()),
                 QStringLiteral("Срок: 0 кал. дни · край: ден 0 · начало — · режим 7 дни · с акт 2\n"
                                "Редове: 0 · дейности 0 · позиции от КСС 0 · Нвр по норми\n"
                                "Σ трудоемкост: 0 ч.ч. = 0 ч.д. · R_макс 0 раб. · R_ср 0 раб. · дни над средната 0 · "
                                "К1 = 0 · К2 = 0 (критерий ≥ 0,5)\n"
                                "\nГРЕШКИ:\n- Няма срок (календарни дни).\n"));
    }

    void reportLists()
    {
        Plan p;
        p.term = 1;
        for (int i = 1; i <= 45; ++i) {
            Row r = row(i, 1, RowKind::Activity, QStringLiteral("Р%1").arg(i), 1, 1);
            r.kssPosition = QString::number(i);
            r.itr = true;
            p.rows << r; // a position without a norm: one warning a row
        }
        QString text = reportText(p);
        QStringList lines = text.split(QLatin1Char('\n'));
        // The positions without a norm are counted in brackets, which appear only when there are
        // some: the empty report above has none.
        QCOMPARE(lines.at(1), QStringLiteral("Редове: 45 · дейности 45 · позиции от КСС 45 (без Нвр: 45) · Нвр по норми"));
        QCOMPARE(lines.count(QStringLiteral("ВНИМАНИЕ:")), 1);
        // Of the 45 warnings 40 are listed, and the last line tells how many were left out.
        QVERIFY(text.endsWith(QStringLiteral("\n… и още 5\n")));
        QCOMPARE(text.count(QStringLiteral("\n- ")), 40);
        // Start 1 with 1 day ends on 1, so an end of 5 contradicts the other two in each row.
        for (Row &r : p.rows)
            r.end = 5; // 45 date errors
        text = reportText(p);
        const int errorsAt = text.indexOf(QStringLiteral("\nГРЕШКИ:\n"));
        const int warningsAt = text.indexOf(QStringLiteral("\nВНИМАНИЕ:\n"));
        // indexOf() gives −1 for a heading that is absent, so this also proves that both are there
        // before the text between them is cut out.
        QVERIFY(errorsAt > 0 && warningsAt > errorsAt);
        QCOMPARE(text.mid(errorsAt, warningsAt - errorsAt).count(QStringLiteral("\n- ")), 40);
        // The list of errors stops at 40 as well, but without the closing line that the warnings
        // have.
        QVERIFY(!text.mid(errorsAt, warningsAt - errorsAt).contains(QStringLiteral("… и още")));
    }

    void documentKind()
    {
        TempDataRoot root;
        OrderStore store(root.ordersDir());
        addDocumentTypes(store);
        const QString order = store.create(QStringLiteral("Обект"));
        QVERIFY(!order.isEmpty());
        // Starts at −1 so that the 0 below can only come from loadPlan(): an order without a
        // schedule gives an empty plan and version 0.
        int version = -1;
        QCOMPARE(loadPlan(&store, order, &version), Plan());
        QCOMPARE(version, 0);
        QCOMPARE(loadPlan(nullptr, order, &version), Plan());

        // Row 2 links to № 99, which is not in the table. The text itself parses; it is the check
        // of the links that refuses it.
        const QString bad = doc(QStringLiteral("Срок, кал. дни: 10\n"),
                                QStringLiteral("| 1 | 1 | | | | Изкоп | | | 2 | 10 | 1 | 10 | | | | | |\n"
                                               "| 2 | 1 | жалон | | | Насип | | | | | 10 | 10 | 99 | | | | |\n"));
        QString err;
        QVERIFY(!store.write(order, QStringLiteral("lkg"), bad, QStringLiteral("тест"), QString(), 0, &err));
        QCOMPARE(err, QStringLiteral("Документът „Линеен календарен график“ не е записан: № 2 „Насип“: връзка към "
                                     "несъществуващ № 99"));
        QString good = bad;
        // The bars and blanks around 99 limit the change to the links cell. Row 1 ends on day 10,
        // the day of the milestone, so a finish-to-finish link fits the dates.
        good.replace(QStringLiteral("| 99 |"), QStringLiteral("| 1FF |"));
        QVERIFY2(store.write(order, QStringLiteral("lkg"), good, QStringLiteral("тест"), QString(), 0, &err),
                 qPrintable(err));
        QVERIFY(QFile::exists(store.orderDir(order) + QStringLiteral("/документи/график/lkg.md")));
        const Plan loaded = loadPlan(&store, order, &version);
        // Version 1 after the second attempt shows that the refused write left no version behind.
        QCOMPARE(version, 1);
        QCOMPARE(loaded.rows.size(), 2);
        QCOMPARE(loaded.rows.at(1).links, (QList<Link>{{1, LinkType::FF, 0}}));
        const DocumentType *kind = store.type(QStringLiteral("lkg"));
        // A failed QVERIFY leaves the test at once, so the pointer is not used below when the type
        // is unknown.
        QVERIFY(kind);
        QCOMPARE(kind->dependsOn(), QStringList{QStringLiteral("ksa")});
        QCOMPARE(kind->icon(), QStringLiteral("view_timeline"));
    }
};

ZMO_TEST(TestLkgText)
#include "tst_text.moc"
