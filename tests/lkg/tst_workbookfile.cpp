/*
 * Checks a complete six-sheet workbook, built from the shared fixture plan and book, in three
 * separate ways. Each formula is evaluated afresh and compared with the value cached beside it;
 * openpyxl and xmllint read the file from outside the program; and chosen parts are compared in
 * canonical form with golden files. A reader that does not recalculate shows the cached values, so
 * a formula and its cache must agree. Each test writes its own copy to a temporary directory.
 */
#include "lkg/workbookfixture.h"
#include "support/formulaeval.h"
#include "support/golden.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

using namespace wbtest;

namespace {

QByteArray fileBytes(const QString &path)
{
    // A file that cannot be opened gives an empty array and no error, so a failed save only shows
    // in the checks on the contents.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether a recalculated value is the cached one: the same text, or the
// same number (a bar caches the workers as text).
bool sameValue(const QString &got, const QString &cached)
{
    if (got == cached)
        return true;
    bool a = false, b = false;
    const double x = got.toDouble(&a);
    const double y = cached.toDouble(&b);
    // The tolerance is relative above 1 and absolute below it: at 1000 the two may differ by
    // 0.000001, at 0.5 by 1e-9. Text that is not a number, the empty string included, has to match
    // exactly.
    return a && b && std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
}

// The parts of a saved workbook that belong to one golden file, in their
// canonical form.
QByteArray canonicalParts(const QString &path, const QStringList &names)
{
    const ZipReader zip(fileBytes(path));
    QByteArray out;
    for (const QString &name : names) {
        // The heading line shows in a diff which part changed. Parts follow the order of names, so
        // reordering that list changes the golden text too.
        out += "=== " + name.toUtf8() + '\n';
        out += golden::canonicalXml(zip.read(name).data);
    }
    return out;
}

} // namespace

// The saved file as other programs see it: every formula recalculates to
// its cached value, outside readers load it, and every sheet matches its
// checked-in canonical form. Regenerate the golden files with
//   ZMO_UPDATE_GOLDEN=1 build/tests/lkg/tst_lkgxlsx --class TestLkgWorkbookFile
class TestLkgWorkbookFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recalculates_data()
    {
        // term goes to the fixture plan, workers false clears every crew, and everyFamily tells
        // whether each kind of formula must occur. Without trades some kinds are not written at
        // all, so that row cannot ask for them.
        QTest::addColumn<int>("term");
        QTest::addColumn<bool>("workers");
        QTest::addColumn<bool>("everyFamily");
        QTest::newRow("the fixture") << 12 << true << true;
        // The schedule ends on day 12: R_ср and K are over the 12 days the
        // sheets show, as their formulas count them.
        QTest::newRow("ending after its term") << 10 << true << true;
        // No trades; the ratios of zeros give 0.
        QTest::newRow("no workers") << 12 << false << false;
    }
    void recalculates()
    {
        QFETCH(int, term);
        QFETCH(bool, workers);
        QFETCH(bool, everyFamily);
        lkg::Plan p = fixturePlan(term);
        if (!workers) {
            for (lkg::Row &r : p.rows)
                r.workers = 0;
        }
        const an::Book b = fixtureBook();
        QTemporaryDir dir;
        const QString path = write(dir, p, &b, kInfo, fixtureMeta());
        // The evaluator works from the saved bytes in canonical form, so it sees formulas and
        // cached values as they are in the file.
        const formulaeval::Workbook book = formulaeval::fromGolden(golden::canonicalPackage(fileBytes(path)));
        // Without this check a package read as having no sheets would pass, because the list of
        // wrong cells would stay empty.
        QCOMPARE(book.sheets.size(), 6);
        QStringList wrong;
        QHash<QString, int> families;
        const auto count = [&](const QString &sheet, const QString &formula) {
            // A formula's kind is told from its opening text, so a change in how formulas are
            // written has to be made here too. IF(C matches the ratios, such as IF(C28>0, but not
            // IF($C$, where a dollar sign comes first.
            static const QList<std::pair<const char *, const char *>> kinds = {
                {"IF(AND(", "bars"},          {"'Диаграма работна ръка'!", "day totals"},
                {"SUMPRODUCT(", "SUMPRODUCT"}, {"COUNTIF(", "indicators"},
                {"MAX(IF(", "days"},           {"IF(C", "ratios"},
                {"ROUND(", "VAT"},             {"IF($C$", "shares"},
                {"IF(MAX(", "K1"},
            };
            for (const auto &[prefix, family] : kinds) {
                if (formula.startsWith(QString::fromUtf8(prefix)))
                    ++families[QLatin1String(family)];
            }
            // The bracket keeps SUMPRODUCT out of the SUM counts. Sums and maxima are counted per
            // sheet, so a sheet that lost its own is not hidden by another; a formula starting
            // with MAX(IF( counts here and under days.
            if (formula.startsWith(QLatin1String("SUM(")))
                ++families[sheet + QStringLiteral(" SUM")];
            if (formula.startsWith(QLatin1String("MAX(")))
                ++families[sheet + QStringLiteral(" MAX")];
        };
        for (const formulaeval::Sheet &sheet : book.sheets) {
            for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
                if (it->formula.isEmpty())
                    continue;
                count(sheet.name, it->formula);
                const QString got = formulaeval::evaluate(book, sheet.name, it->formula);
                // Mismatches are collected, so one run lists every wrong cell with its formula and
                // both values.
                if (!sameValue(got, it->cached))
                    wrong << QStringLiteral("%1!%2: %3 = %4, cached %5")
                                 .arg(sheet.name, it.key(), it->formula, got, it->cached);
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        // The three are mean over peak, peak over mean, and days above the mean over days with
        // workers. They are written even without trades, so they are checked before the early
        // return.
        QVERIFY(families.value(QStringLiteral("ratios")) == 3);
        if (!everyFamily)
            return;
        // The loop skips cells without a formula, so a formula replaced by a plain number would go
        // unnoticed if its kind were not required here.
        for (const char *family : {"bars", "day totals", "SUMPRODUCT", "indicators", "days", "ratios",
                                   "Линеен график SUM", "Линеен график MAX", "Диаграма работна ръка SUM",
                                   "Диаграма работна ръка MAX", "Диаграма механизация SUM",
                                   "Диаграма механизация MAX", "График на материалите SUM",
                                   "График на плащанията SUM", "VAT", "shares", "Обобщени показатели SUM",
                                   "Обобщени показатели MAX", "K1"})
            QVERIFY2(families.value(QString::fromUtf8(family)) > 0, family);
        // R_ср on both sheets over the 12 days shown.
        const double average = formulaeval::evaluate(book, QStringLiteral("Линеен график"),
                                                     QStringLiteral("SUM(X21:AI21)/12"))
                                   .toDouble();
        // X to AI are the 12 days. The divisor stays 12 for the data row with term 10 as well: 24
        // worker-days would have to give 2, not 2.4.
        QCOMPARE(sheetCells(path, 1).value("J22").value.toDouble(), average);
    }

    // openpyxl reads the file; every part is well-formed XML to xmllint.
    void outsideReaders()
    {
        const QString python = QStringLiteral("/usr/bin/python3");
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        QVERIFY2(QFileInfo::exists(python) && !xmllint.isEmpty(), "python3 and xmllint are test dependencies");
        const an::Book b = fixtureBook();
        QTemporaryDir dir;
        const QString path = write(dir, fixturePlan(), &b, kInfo, fixtureMeta());
        QProcess py;
        // By default openpyxl returns formulas and not cached values, which is why the last
        // printed line has to start with an equals sign. The path is an argument of its own and
        // needs no quoting inside the script.
        py.start(python, {QStringLiteral("-c"),
                          QStringLiteral("import sys, openpyxl\n"
                                         "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                         "ws = wb[wb.sheetnames[0]]\n"
                                         "print('|'.join(wb.sheetnames))\n"
                                         "print(ws['A2'].value)\n"
                                         "print(ws.freeze_panes)\n"
                                         "print(wb[wb.sheetnames[1]]['C9'].value)\n"),
                          path});
        QVERIFY(py.waitForFinished(60000));
        // A failed import or load ends Python with a nonzero code, so the lines are compared only
        // after a full run.
        QCOMPARE(py.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("Линеен график|Диаграма работна ръка|Диаграма механизация|"
                                                "График на материалите|График на плащанията|Обобщени показатели"));
        QCOMPARE(lines.value(1),
                 QStringLiteral("ЛИНЕЕН КАЛЕНДАРЕН ГРАФИК ЗА ИЗПЪЛНЕНИЕ НА ДЕЙНОСТИТЕ ПО СТРОИТЕЛСТВО"));
        // Freezing at X9 keeps rows 1 to 8 and columns A to W in view, up to the first day column.
        QCOMPARE(lines.value(2), QStringLiteral("X9"));
        QVERIFY2(lines.value(3).startsWith(QStringLiteral("=SUMPRODUCT(")), qPrintable(lines.value(3)));

        const ZipReader zip(fileBytes(path));
        // The loop below would pass on an archive with no entries, so a minimum is required first.
        QVERIFY(zip.entries().size() > 10);
        QDir parts(dir.filePath(QStringLiteral("parts")));
        QVERIFY(parts.mkpath(QStringLiteral(".")));
        int k = 0;
        for (const ZipEntry &e : zip.entries()) {
            // Part names contain folders, so the copies get running numbers; the message still
            // gives the real name.
            const QString file = parts.filePath(QStringLiteral("%1.xml").arg(++k));
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(zip.read(e.name).data);
            // Closing flushes the data to disk before xmllint opens the file.
            out.close();
            // execute returns a negative number if the program crashes or cannot start, so only 0
            // counts as well-formed.
            QVERIFY2(QProcess::execute(xmllint, {QStringLiteral("--noout"), file}) == 0, qPrintable(e.name));
        }
    }

    void golden_data()
    {
        // Each golden file covers one sheet with its drawing and chart, if listed. The workbook
        // and style parts, shared by the sheets, are in the first row only, so a change to them
        // shows up there.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("linear schedule") << "lkg-linear.xlsx.txt"
                                         << QStringList{"xl/workbook.xml", "xl/styles.xml", "xl/worksheets/sheet1.xml"};
        QTest::newRow("workforce") << "lkg-workforce.xlsx.txt"
                                   << QStringList{"xl/worksheets/sheet2.xml", "xl/drawings/drawing1.xml",
                                                  "xl/charts/chart1.xml"};
        QTest::newRow("machinery") << "lkg-machinery.xlsx.txt"
                                   << QStringList{"xl/worksheets/sheet3.xml", "xl/drawings/drawing2.xml",
                                                  "xl/charts/chart2.xml"};
        QTest::newRow("materials") << "lkg-materials.xlsx.txt" << QStringList{"xl/worksheets/sheet4.xml"};
        QTest::newRow("payments") << "lkg-payments.xlsx.txt"
                                  << QStringList{"xl/worksheets/sheet5.xml", "xl/worksheets/_rels/sheet5.xml.rels",
                                                 "xl/drawings/drawing3.xml", "xl/charts/chart3.xml"};
        QTest::newRow("summary") << "lkg-summary.xlsx.txt" << QStringList{"xl/worksheets/sheet6.xml"};
    }
    void golden()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, parts);
        const an::Book b = fixtureBook();
        QTemporaryDir dir;
        const QString path = write(dir, fixturePlan(), &b, kInfo, fixtureMeta());
        // compare returns the differences as text, and an empty result means a match.
        // LKG_GOLDEN_DIR has to be a string literal set by the build, since QStringLiteral accepts
        // nothing else.
        const QString diff = golden::compare(QStringLiteral(LKG_GOLDEN_DIR), file, canonicalParts(path, parts));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
};

ZMO_TEST(TestLkgWorkbookFile)
#include "tst_workbookfile.moc"
