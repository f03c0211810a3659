/*
 * Holds the text form of a schedule report to a fixed layout, in both directions and through
 * storage. render() turns a Report into text and parse() turns text back into a Report; the cases
 * compare the result of one with what the other needs. The round trip and the stored file both
 * lean on kSampleText, which has to match sample() exactly, so the two change together. textWith()
 * supplies the shared headings around a few parameters or one table row. The last case sends the
 * same text through a real OrderStore in a temporary data root.
 */
#include "domains/seq/document.h"
#include "domains/seq/report.h"
#include "orders/orderstore.h"
#include "seqtest.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QFile>
#include <QTest>

using namespace seq;

namespace {

using seqtest::finding;
using seqtest::sample;

// Compared character for character, so the blank lines, the empty cell with its two blanks and the
// final line break are part of the format. A finding without a reason shows открита in the status
// cell; otherwise the cell holds the reason itself.
const QString kSampleText = QStringLiteral(
    "# Проверка на графика\n\n## Параметри\nИзточник: графикът на програмата\nСрок, кал. дни: 90\n"
    "Дейности: 2\nПроверено: 01.04.2025 08:30\n\n## Констатации\n"
    "| № | Вид | Код | Дейност | Свързана | Констатация | Статус |\n|---|---|---|---|---|---|---|\n"
    "| 1 | грешка | link | 5 | 3 | Рано. | открита |\n"
    "| 2 | внимание | resource | 7 |  | Няма ресурс. | не е проблем: склад |\n");

// A report text of the parameters given and one table row.
QString textWith(const QString &parameters, const QString &row = QString())
{
    // Both headings and the table header are there even when the arguments are empty, so a parser
    // case differs from the next one only in the piece it passes in.
    return QStringLiteral("# Проверка на графика\n\n## Параметри\n") + parameters
           + QStringLiteral("\n\n## Констатации\n| № | Вид | Код | Дейност | Свързана | Констатация | Статус |\n"
                            "|---|---|---|---|---|---|---|\n")
           + row + QLatin1Char('\n');
}

} // namespace

class TestSeqReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rendersAndReadsBack()
    {
        QCOMPARE(render(sample()), kSampleText);
        // parse() also keeps the wording of the source line, so that wording must be set here
        // before the two reports can be equal.
        Report expected = sample();
        expected.sourceText = QStringLiteral("графикът на програмата");
        QCOMPARE(parse(kSampleText), expected);
        // The key joins code, activity number and related number; the text and the reason stay out
        // of it.
        QCOMPARE(sample().findings.at(0).key(), QStringLiteral("link|5|3"));
    }

    // A pipe goes out escaped and comes back; line breaks and runs of blanks
    // become one blank; an attached source keeps its name.
    void textsInCells()
    {
        Report r;
        r.source = QStringLiteral("график.xml");
        // The zero numbers must give two empty cells. The pipe that ends the text sits next to the
        // cell border, where a missed escape would shift the cells after it.
        r.findings << finding(Sev::Error, QStringLiteral("model"), 0, 0, QStringLiteral("a | b |"),
                              QStringLiteral("x|y"))
                   << finding(Sev::Warning, QStringLiteral("order"), 2, 1, QStringLiteral("ред 1\nред  2\\"));
        const QString text = render(r);
        QVERIFY(text.contains(QStringLiteral("| 1 | грешка | model |  |  | a \\| b \\| | x\\|y |\n")));
        QVERIFY(text.contains(QStringLiteral("Източник: файл: график.xml\n")));
        const Report back = parse(text);
        QCOMPARE(back.source, QStringLiteral("график.xml"));
        QCOMPARE(back.findings.size(), 2);
        QCOMPARE(back.findings.at(0).text, QStringLiteral("a | b |"));
        QCOMPARE(back.findings.at(0).reason, QStringLiteral("x|y"));
        // The flag has no column in the table; it comes back set for the code model and clear for
        // the code order.
        QVERIFY(back.findings.at(0).model);
        // The closing backslash is plain text and must not swallow the cell border behind it.
        QCOMPARE(back.findings.at(1).text, QStringLiteral("ред 1 ред 2\\"));
        QVERIFY(!back.findings.at(1).model);
    }

    void readsRows_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("findings");
        // The integer value of the severity: the rows expect 0 for грешка and 1 for внимание.
        QTest::addColumn<int>("sev");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("related");
        QTest::addColumn<QString>("reason");
        QTest::newRow("reason открита is open")
            << "| 1 | внимание | pause | 4 | 2 | Т. | открита |" << 1 << 1 << 4 << 2 << "";
        QTest::newRow("empty status is open") << "| 1 | грешка | pause | 4 | 2 | Т. |  |" << 1 << 0 << 4 << 2 << "";
        // The seventh cell must exist for a row to count, although it may be empty as in the row
        // above.
        QTest::newRow("six cells") << "| 1 | грешка | pause | 4 | 2 | Т. |" << 0 << 0 << 0 << 0 << "";
        QTest::newRow("header") << "| № | Вид | Код | Дейност | Свързана | Констатация | Статус |" << 0 << 0 << 0
                                << 0 << "";
        QTest::newRow("cells beyond the seventh")
            << "| 1 | грешкА | x | 4 | 2 | Т. | не е проблем: а | излишно |" << 1 << 0 << 4 << 2 << "не е проблем: а";
        // The letter after the 4 makes the whole cell unreadable as a number, so it gives 0 and
        // not 4. The row is still a finding.
        QTest::newRow("not a number") << "| 1 | ГРЕШКА | x | 4а |  | Т. | открита |" << 1 << 1 << 0 << 0 << "";
    }
    void readsRows()
    {
        QFETCH(QString, row);
        QFETCH(int, findings);
        QFETCH(int, sev);
        QFETCH(int, n);
        QFETCH(int, related);
        QFETCH(QString, reason);
        const Report r = parse(textWith(QString(), row));
        QCOMPARE(r.findings.size(), findings);
        // Rows that give no finding stop here, because at(0) needs one.
        if (findings == 0)
            return;
        QCOMPARE(int(r.findings.at(0).sev), sev);
        QCOMPARE(r.findings.at(0).n, n);
        QCOMPARE(r.findings.at(0).related, related);
        QCOMPARE(r.findings.at(0).reason, reason);
    }

    void readsParameters_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("deadline");
        QTest::addColumn<int>("activities");
        QTest::newRow("file") << "Източник: файл: Г.xml\nДейности: 12" << "Г.xml" << 0 << 12;
        // The known wording is recognised with more text behind it and becomes lkg, the kind of
        // document the report depends on.
        QTest::newRow("own, with more") << "Източник: графикът на програмата (версия 3)" << "lkg" << 0 << 0;
        QTest::newRow("neither") << "Източник: нещо: друго" << "нещо: друго" << 0 << 0;
        // With no name after it, файл: is not taken as a prefix and stays as the source.
        QTest::newRow("empty file name") << "Източник: файл: " << "файл:" << 0 << 0;
        QTest::newRow("any label срок") << "СРОК за изпълнение: 120" << "" << 120 << 0;
        // The whole value must be an integer: 90 дни gives 0, not 90.
        QTest::newRow("not an integer") << "Срок, кал. дни: 90 дни\nДейности: много" << "" << 0 << 0;
        QTest::newRow("negative") << "Срок, кал. дни: -5" << "" << -5 << 0;
    }
    void readsParameters()
    {
        QFETCH(QString, lines);
        QFETCH(QString, source);
        QFETCH(int, deadline);
        QFETCH(int, activities);
        const Report r = parse(textWith(lines));
        QCOMPARE(r.source, source);
        QCOMPARE(r.deadline, deadline);
        QCOMPARE(r.activities, activities);
        // Unreadable values fall back to 0 without leaving a message.
        QVERIFY(r.messages.isEmpty());
    }

    // Lines before the first section and in other sections are no findings.
    void skipsOtherSections()
    {
        const QString row = QStringLiteral("| 1 | грешка | link | 5 | 3 | Т. | открита |\n");
        const Report r = parse(row + QStringLiteral("## Бележки\n") + row + QStringLiteral("Срок: 5\n"));
        QCOMPARE(r, Report());
    }

    // The document kind over a real store: the file, every text accepted,
    // the current report and its version loaded.
    void storedAsPtg()
    {
        TempDataRoot root;
        OrderStore store(root.ordersDir());
        addDocumentKinds(store);
        const QString order = store.create(QStringLiteral("Проверка"));
        QVERIFY(!order.isEmpty());

        // Starts at -1 so that the 0 below proves loadReport() wrote the version of an order
        // without a report.
        int version = -1;
        QCOMPARE(loadReport(&store, order, &version), Report());
        QCOMPARE(version, 0);
        QCOMPARE(loadReport(nullptr, order, &version), Report());

        const DocumentType *type = store.type(QStringLiteral("ptg"));
        QVERIFY(type);
        QCOMPARE(type->title(), QStringLiteral("Проверка на графика"));
        QCOMPARE(type->dependsOn(), QStringList{QStringLiteral("lkg")});
        // The old entry shows that validate() empties the list and does not merely leave it alone.
        QStringList messages{QStringLiteral("стара")};
        QVERIFY(type->validate(QStringLiteral("| каквото и да е"), &messages));
        QVERIFY(messages.isEmpty());

        QString error;
        QVERIFY2(store.write(order, QStringLiteral("ptg"), render(sample()), QStringLiteral("тест"),
                             QStringLiteral("проверка"), 0, &error),
                 qPrintable(error));
        QVERIFY(store.docPath(order, QStringLiteral("ptg")).endsWith(QStringLiteral("/график/proverka.md")));
        QFile file(store.docPath(order, QStringLiteral("ptg")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), kSampleText);
        const Report loaded = loadReport(&store, order, &version);
        QCOMPARE(version, 1);
        // Only the findings are compared, since parse() fills in sourceText as well.
        QCOMPARE(loaded.findings, sample().findings);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file.
ZMO_TEST(TestSeqReport)
#include "tst_report.moc"
