// The estimate workbook read back with openpyxl (estimate_readback.py):
// sheets, cells, number formats and fonts, no formulas and no merged
// cells, and every part of the package well-formed for xmllint.
#include "domains/kol/estimatexlsx.h"
#include "domains/kol/ks/numbers.h"
#include "domains/kol/steelschedule.h"
#include "domains/kol/woodschedule.h"
#include "kol/steel/labelcatalog.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace estimatexlsx {

// Two columns with different fates. The first has a profile from the catalogue and so gets a
// weight. „Пръчка X“ is not in the catalogue and has no class, mark or length, which sends it to
// the unrecognised section of the steel sheet.
const char *const kSteelBook = R"(# Количества — метални конструкции

## Листове

| Лист | Файл | Стр. | Чертеж | Мащаб | m/pt | Калибрация |
|---|---|---|---|---|---|---|
| М1 | a.pdf | 1 | План | 1:50 | 0,02 | ръчно |

## Колони

| № | Ниво | Вид | Лист | Начин | Профил | Клас | Марка | L, mm | Точки, pt |
|---|---|---|---|---|---|---|---|---|---|
| 17 | +0,00 | Колона | М1 | профил | RHS 120x60x4.4 | S235 | К1 | 6000 | 0 0; 300 0 |
| 18 | +0,00 | Колона | М1 | профил | Пръчка X |  |  |  | 0 50; 50 50 |
)";

// A row as it looks after evaluation, filled by hand so that the writer is tested without the
// query engine. The query text is the same for each row and is only printed, so it need not agree
// with the quantity.
kol::ks::RowResult row(const QString &code, const QString &name, const QString &unit,
                       double quantity, int decimals)
{
    kol::ks::RowResult r;
    r.kind = kol::ks::RowKind::Expression;
    r.code = code;
    r.name = name;
    r.unit = unit;
    r.query = QStringLiteral("ТЕГЛО ОТ „Колона“");
    r.hasQuantity = true;
    r.quantity = quantity;
    // Kept slightly apart from the rounded quantity, so the two fields do not hold the same
    // number.
    r.unrounded = quantity + 0.0001;
    // The number of decimals decides the cell format in the bill: 3 gives #,##0.000 and 0 gives
    // #,##0.
    r.decimals = decimals;
    r.matched = {QStringLiteral("S|1")};
    // Inserting a double this way keeps six significant digits, so 205.833 appears in full, as the
    // calculation sheet expects.
    r.breakdown = {QStringLiteral("стр. 1 · Колона = %1").arg(quantity)};
    return r;
}

// One result with each case the sheets treat differently: a plain row, a row expanded by level, a
// manual one, one with an error and one left to the bill of materials. A second section and two
// messages follow. The cell addresses in workbook() depend on this order, so adding a row here
// moves the ones after it.
kol::ks::Result sampleResult()
{
    kol::ks::Result result;
    kol::ks::SectionResult columns;
    columns.title = QStringLiteral("Колони");
    kol::ks::RowResult first = row(QStringLiteral("1"), QStringLiteral("Колони"), QStringLiteral("кг"), 205.833, 3);
    first.matched << QStringLiteral("S|2");
    first.breakdown << QStringLiteral("стр. 1 · Колона = 2");
    first.note = QStringLiteral("по спецификацията");
    columns.rows << first;
    kol::ks::RowResult grouped = row(QStringLiteral("2"), QStringLiteral("Кофраж — ниво {}"),
                                     QStringLiteral("кв.м"), 30, 2);
    grouped.grouped = true;
    // The parent keeps its total of 3 × 10 = 30 but no breakdown of its own, so its groups follow
    // directly below it on the calculation sheet.
    grouped.breakdown.clear();
    for (int k = 1; k <= 3; ++k)
        grouped.groups << row(QStringLiteral("2"), QStringLiteral("Кофраж — ниво %1").arg(k),
                              QStringLiteral("кв.м"), 10, 2);
    columns.rows << grouped;
    // Built from an empty row and not with row(), since a manual quantity has no caught items and
    // no breakdown.
    kol::ks::RowResult manual;
    manual.kind = kol::ks::RowKind::Manual;
    manual.code = QStringLiteral("3");
    manual.name = QStringLiteral("Доставка");
    manual.unit = QStringLiteral("бр");
    manual.query = QStringLiteral("РЪЧНО 5 „по оферта“");
    // The text from the query and the note of the row are two fields that share one cell: „ръчно:
    // по оферта — с транспорта“.
    manual.manualNote = QStringLiteral("по оферта");
    manual.note = QStringLiteral("с транспорта");
    manual.hasQuantity = true;
    manual.quantity = manual.unrounded = 5;
    manual.decimals = 0;
    columns.rows << manual;
    kol::ks::RowResult wrong = row(QStringLiteral("4"), QStringLiteral("Грешен"), QStringLiteral("кг"), 0, 0);
    // The flag, and not the zero, says that there is no quantity. The cell has to stay blank,
    // because a written 0 would read as a computed result.
    wrong.hasQuantity = false;
    wrong.error = QStringLiteral("непознато поле");
    columns.rows << wrong;
    kol::ks::RowResult bill = row(QStringLiteral("5"), QStringLiteral("По сметката"), QStringLiteral("м"), 0, 2);
    // There is no quantity here either, but it is not an error: the bill prints „по ВП“ in the
    // quantity column.
    bill.kind = kol::ks::RowKind::ByBill;
    bill.hasQuantity = false;
    columns.rows << bill;
    // Totals are given and not summed by this helper. The section has rows in four units and a
    // total for kilograms only.
    columns.totals << kol::ks::UnitTotal{QStringLiteral("кг"), 205.833, 3};
    result.sections << columns;
    kol::ks::SectionResult fine;
    fine.title = QStringLiteral("Защита");
    // Eight decimals go beyond the six that the bill's number format shows, which tests the upper
    // limit of the format.
    fine.rows << row(QStringLiteral("6"), QStringLiteral("Боя"), QStringLiteral("кв.м"), 2.123456789, 8);
    fine.totals << kol::ks::UnitTotal{QStringLiteral("кв.м"), 2.12345679, 8};
    result.sections << fine;
    // The first field tells an error from a warning. The error names its row by code, and the
    // warning has no row and points to an item by key.
    result.messages << kol::ks::ResultMessage{true, QStringLiteral("4 Грешен: непознато поле"),
                                              QStringLiteral("4"), {}}
                    << kol::ks::ResultMessage{false, QStringLiteral("„Друго“: 1 маркировка в нито един ред"),
                                              QString(), {QStringLiteral("S|18")}};
    return result;
}

// The read-back of a written workbook; an empty object when it failed.
QJsonObject readBack(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(ZMO_KOL_TEST_DIR "/estimate_readback.py"), path});
    // Allows two minutes. waitForFinished also returns false when the interpreter could not be
    // started, so that case ends here too. The script's error output goes to the test log, since
    // the caller sees no more than an empty object.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// A missing sheet, cell or key at any step gives an empty object and not a failure. The tests use
// that to assert a blank cell, but a misspelt sheet name would look blank in the same way.
QJsonObject cell(const QJsonObject &book, const QString &sheet, const QString &at)
{
    return book.value(QStringLiteral("cells")).toObject().value(sheet).toObject().value(at).toObject();
}

// The coordinate of the first cell of the sheet that holds the text.
QString find(const QJsonObject &book, const QString &sheet, const QString &text)
{
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject().value(sheet).toObject();
    // QJsonObject goes through its keys in text order, so B10 comes before B9; with a repeated
    // text the cell returned need not be the topmost. Numeric cells give an empty string from
    // toString and do not match a text.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.value().toObject().value(QStringLiteral("value")).toString() == text)
            return it.key();
    // An empty address for a text that is not there. The callers then fail on their check of the
    // column letter.
    return {};
}

} // namespace estimatexlsx

using namespace estimatexlsx;

class TestEstimateXlsx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The steel schedule takes its weights from the catalogue, so it has to be installed before
    // workbook() builds one.
    void initTestCase() { QVERIFY(steelfix::installLabelCatalog()); }

    void workbook()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("сметка.xlsx"));
        const kol::SteelSchedule steel = kol::steelSchedule(kol::parseSteel(QString::fromUtf8(kSteelBook)));
        const kol::TimberSchedule timber; // given but empty: no sheet
        QString error;
        // The object name is passed with spaces around it and has to come out trimmed as „Обект:
        // Хале“. The file name is Cyrillic, so writing and reading back also cover a path outside
        // ASCII.
        QVERIFY2(kol::writeEstimateXlsx(sampleResult(), QStringLiteral("  Хале  "), path, &error,
                                        &timber, {QStringLiteral("Комплект: листове 1–3"),
                                                  QStringLiteral("Допускане: клас S235")},
                                        &steel),
                 qPrintable(error));
        const QJsonObject b = readBack(path);
        // Stops here when the script failed; otherwise each cell below would be reported as blank
        // and hide the cause.
        QVERIFY(!b.isEmpty());
        QCOMPARE(b.value(QStringLiteral("sheets")).toArray(),
                 QJsonArray({QStringLiteral("Количествена сметка"), QStringLiteral("Изчисления"),
                             QStringLiteral("Стомана")}));
        // The default of -1 makes a missing counter fail, where the usual 0 would pass as the
        // result wanted.
        QCOMPARE(b.value(QStringLiteral("formulas")).toInt(-1), 0);
        QCOMPARE(b.value(QStringLiteral("merged")).toInt(-1), 0);
        QCOMPARE(b.value(QStringLiteral("badParts")).toArray(), QJsonArray());

        // The bill, one row lower than written for the notice in A1.
        const QString bill = QStringLiteral("Количествена сметка");
        QCOMPARE(cell(b, bill, "B3").value("value").toString(), QStringLiteral("КОЛИЧЕСТВЕНА СМЕТКА"));
        QVERIFY(cell(b, bill, "B3").value("bold").toBool());
        QCOMPARE(cell(b, bill, "B4").value("value").toString(), QStringLiteral("Обект: Хале"));
        QCOMPARE(cell(b, bill, "D6").value("value").toString(), QStringLiteral("к-во"));
        QCOMPARE(cell(b, bill, "A7").value("value").toString(), QStringLiteral("[1]"));
        QCOMPARE(cell(b, bill, "B9").value("value").toString(), QStringLiteral("Колони"));
        QCOMPARE(cell(b, bill, "D10").value("value").toDouble(), 205.833);
        QCOMPARE(cell(b, bill, "D10").value("format").toString(), QStringLiteral("#,##0.000"));
        // The expanded row has no line of its own in the bill. Its three groups take rows 11 to
        // 13, so the manual row lands on 14, the error on 15 and the one left to the bill of
        // materials on 16.
        QCOMPARE(cell(b, bill, "B11").value("value").toString(), QStringLiteral("Кофраж — ниво 1"));
        QCOMPARE(cell(b, bill, "B13").value("value").toString(), QStringLiteral("Кофраж — ниво 3"));
        QCOMPARE(cell(b, bill, "D14").value("format").toString(), QStringLiteral("#,##0"));
        QVERIFY(cell(b, bill, "D15").isEmpty()); // the row with an error
        QCOMPARE(cell(b, bill, "D16").value("value").toString(), QStringLiteral("по ВП"));
        QCOMPARE(cell(b, bill, "B17").value("value").toString(), QStringLiteral("Общо"));
        // One blank row separates the total of a section from the title of the next.
        QVERIFY(cell(b, bill, "A18").isEmpty() && cell(b, bill, "B18").isEmpty());
        QCOMPARE(cell(b, bill, "B19").value("value").toString(), QStringLiteral("Защита"));
        // The row has eight decimals, and the format stops at six.
        QCOMPARE(cell(b, bill, "D20").value("format").toString(), QStringLiteral("#,##0.000000"));
        QCOMPARE(cell(b, bill, "B24").value("value").toString(), QStringLiteral("Забележки"));
        // The two remarks passed to the writer are numbered from 1 and stand after the last
        // section, ahead of the signatures.
        QCOMPARE(cell(b, bill, "B25").value("value").toString(), QStringLiteral("1. Комплект: листове 1–3"));
        QCOMPARE(cell(b, bill, "A30").value("value").toString(), QStringLiteral("Възложител:"));
        QCOMPARE(cell(b, bill, "A33").value("value").toString(), QStringLiteral("Изпълнител:"));

        const QString calc = QStringLiteral("Изчисления");
        QCOMPARE(cell(b, calc, "B2").value("value").toString(), QStringLiteral("Наименование / хванат ред"));
        QCOMPARE(cell(b, calc, "B3").value("value").toString(), QStringLiteral("Колони"));
        QCOMPARE(cell(b, calc, "D4").value("value").toString(), QStringLiteral("ТЕГЛО ОТ „Колона“"));
        // The number of caught items, two for the first row. F holds the unrounded value, with six
        // decimals whatever the row's own rounding, and G holds the decimals it is rounded to.
        QCOMPARE(cell(b, calc, "E4").value("value").toDouble(), 2.0);
        QCOMPARE(cell(b, calc, "F4").value("format").toString(), QStringLiteral("0.000000"));
        QCOMPARE(cell(b, calc, "G4").value("value").toDouble(), 3.0);
        QCOMPARE(cell(b, calc, "I4").value("value").toString(), QStringLiteral("по спецификацията"));
        // The four leading spaces are part of the cell text and set the breakdown apart from the
        // row it belongs to.
        QCOMPARE(cell(b, calc, "B5").value("value").toString(), QStringLiteral("    стр. 1 · Колона = 205.833"));
        QVERIFY(cell(b, calc, "B5").value("italic").toBool());
        // The expanded row's line with its query, then its groups without one.
        QCOMPARE(cell(b, calc, "D7").value("value").toString(), QStringLiteral("ТЕГЛО ОТ „Колона“"));
        QCOMPARE(cell(b, calc, "B8").value("value").toString(), QStringLiteral("Кофраж — ниво 1"));
        QVERIFY(cell(b, calc, "D8").isEmpty());
        // From here on the cells are looked up by text, because their rows depend on how many
        // breakdown lines come before. The first letter of the address then confirms the column.
        const QString manual = find(b, calc, QStringLiteral("ръчно: по оферта — с транспорта"));
        QVERIFY(manual.startsWith(QLatin1Char('I')));
        const QString wrong = find(b, calc, QStringLiteral("грешка: непознато поле"));
        QVERIFY(wrong.startsWith(QLatin1Char('H')));
        QCOMPARE(cell(b, calc, wrong).value("color").toString(), QStringLiteral("FFC00000"));
        // Dropping the column letter leaves the row number: an address H14 becomes 14 and then
        // F14. This works for columns named by one letter.
        QVERIFY(cell(b, calc, QStringLiteral("F") + wrong.mid(1)).isEmpty());
        const QString checks = find(b, calc, QStringLiteral("Проверки"));
        QVERIFY(checks.startsWith(QLatin1Char('B')));
        const QString warning = find(b, calc, QStringLiteral("Предупреждение"));
        QVERIFY(cell(b, calc, warning).value("italic").toBool());
        // Warnings are grey italics and errors dark red. The colours are read as ARGB, so the
        // leading FF is the opacity.
        QCOMPARE(cell(b, calc, warning).value("color").toString(), QStringLiteral("FF808080"));

        const QString st = QStringLiteral("Стомана");
        QCOMPARE(cell(b, st, "B3").value("value").toString(), QStringLiteral("1. По марка"));
        QCOMPARE(cell(b, st, "C4").value("value").toString(), QStringLiteral("RHS 120x60x4.4"));
        // The weight of the 6 m column before it is rounded to whole kilograms, which is 11,435 kg
        // for each metre.
        QCOMPARE(cell(b, st, "L4").value("value").toDouble(), 68.61);
        QCOMPARE(cell(b, st, "L4").value("format").toString(), QStringLiteral("#,##0.00"));
        QCOMPARE(cell(b, st, "J4").value("format").toString(), QStringLiteral("#,##0.###"));
        const QString unknown = find(b, st, QStringLiteral("8. Неразпознати"));
        QVERIFY(!unknown.isEmpty());
        // The item stands on the line right after the section title, so its row is the number in
        // the title's address plus one.
        const int unknownRow = unknown.mid(1).toInt() + 1;
        QCOMPARE(cell(b, st, QStringLiteral("C%1").arg(unknownRow)).value("value").toString(),
                 QStringLiteral("Пръчка X"));
        // No catalogue entry means no weight, and the cell is left blank so that the profile is
        // not taken for one weighing 0 kg.
        QVERIFY(cell(b, st, QStringLiteral("L%1").arg(unknownRow)).isEmpty());
    }

    // The least the writer can be given: no sections, a name made of spaces and no schedules. The
    // two basic sheets must still be there and well-formed.
    void emptyResult()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("празна.xlsx"));
        QString error;
        QVERIFY(kol::writeEstimateXlsx(kol::ks::Result(), QStringLiteral("   "), path, &error));
        const QJsonObject b = readBack(path);
        QCOMPARE(b.value(QStringLiteral("sheets")).toArray(),
                 QJsonArray({QStringLiteral("Количествена сметка"), QStringLiteral("Изчисления")}));
        const QString bill = QStringLiteral("Количествена сметка");
        QVERIFY(cell(b, bill, "B4").isEmpty());
        // With no rows and no remarks the signatures move up from 30 and 33 to 11 and 14, keeping
        // the same distance between them.
        QCOMPARE(cell(b, bill, "A11").value("value").toString(), QStringLiteral("Възложител:"));
        QCOMPARE(cell(b, bill, "A14").value("value").toString(), QStringLiteral("Изпълнител:"));
        const QJsonObject calc =
            b.value(QStringLiteral("cells")).toObject().value(QStringLiteral("Изчисления")).toObject();
        // An exact count also proves that no „Проверки“ heading is written when there are no
        // messages.
        QCOMPARE(calc.size(), 10); // the notice and the nine headers
        QCOMPARE(b.value(QStringLiteral("badParts")).toArray(), QJsonArray());
    }

    // The timber schedule of the checked-in timber book: members, a board
    // and the totals by section.
    void timberSheet()
    {
        QFile text(QStringLiteral(ZMO_KOL_TEST_DIR "/data/timber-book.md"));
        QVERIFY(text.open(QIODevice::ReadOnly));
        const kol::TimberSchedule timber =
            kol::timberSchedule(kol::parseWood(QString::fromUtf8(text.readAll())));
        // The first row is read further down, and first() requires a list that is not empty.
        QVERIFY(!timber.rows.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("дърво.xlsx"));
        QString error;
        QVERIFY(kol::writeEstimateXlsx(kol::ks::Result(), QString(), path, &error, &timber));
        const QJsonObject b = readBack(path);
        QCOMPARE(b.value(QStringLiteral("sheets")).toArray(),
                 QJsonArray({QStringLiteral("Количествена сметка"), QStringLiteral("Изчисления"),
                             QStringLiteral("Дървен материал")}));
        const QString wood = QStringLiteral("Дървен материал");
        QCOMPARE(cell(b, wood, "J2").value("value").toString(), QStringLiteral("Обем, m³"));
        const kol::TimberScheduleRow &first = timber.rows.first();
        QCOMPARE(cell(b, wood, "C3").value("value").toString(), first.subject);
        // The cell comes back from JSON as a double, so the whole count is converted before the
        // comparison.
        QCOMPARE(cell(b, wood, "G3").value("value").toDouble(), double(first.count));
        const QString board = find(b, wood, QStringLiteral("Обшивки и плочи"));
        QVERIFY(board.startsWith(QLatin1Char('B')));
        QCOMPARE(cell(b, wood, QStringLiteral("I") + board.mid(1)).value("format").toString(),
                 QStringLiteral("#,##0.00"));
        QVERIFY(cell(b, wood, QStringLiteral("H") + board.mid(1)).isEmpty());
        const QString totals = find(b, wood, QStringLiteral("Общо по сечения"));
        QCOMPARE(totals, QStringLiteral("C%1").arg(timber.rows.size() + 4));
        const QString all = QStringLiteral("%1").arg(timber.rows.size() + 5 + timber.totals.size());
        QCOMPARE(cell(b, wood, QStringLiteral("C") + all).value("value").toString(), QStringLiteral("Общо"));
        // The expected value is the whole volume rounded once to three decimals, by the same
        // rounding function that the estimate code offers.
        QCOMPARE(cell(b, wood, QStringLiteral("J") + all).value("value").toDouble(),
                 kol::ks::excelRound(timber.totalVolume(), 3));
        QVERIFY(cell(b, wood, QStringLiteral("J") + all).value("bold").toBool());
        QCOMPARE(b.value(QStringLiteral("badParts")).toArray(), QJsonArray());
    }

    // A path that cannot be written fails with the writer's text and leaves
    // nothing behind.
    void unwritable()
    {
        QTemporaryDir dir;
        // The parent folders do not exist inside the temporary one. Opening the file then fails
        // for any user, while a folder without write permission would not stop an administrator
        // account.
        const QString path = dir.filePath(QStringLiteral("няма/папка/сметка.xlsx"));
        QString error;
        QVERIFY(!kol::writeEstimateXlsx(kol::ks::Result(), QString(), path, &error));
        // Only the opening words are compared, since the reason after them may differ between
        // systems.
        QVERIFY2(error.startsWith(QStringLiteral("Файлът не може да се запише: ")), qPrintable(error));
        QVERIFY(!QFile::exists(path));
    }
};

ZMO_TEST(TestEstimateXlsx)
#include "tst_estimatexlsx.moc"
