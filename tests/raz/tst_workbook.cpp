// The distribution workbook as saved (every row one below the built rows,
// under the notice), read back with openpyxl for its shape and its formulas,
// and recalculated with the workbook engine against its cached values.
#include "domains/raz/workbook.h"
#include "domains/xl/book.h"
#include "domains/xl/calc.h"
#include "fixtures.h"
#include "support/testmain.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the script with `wb` (formulas) and `wv` (cached values) loaded; a
// failed assert fails the test with its message.
void checkWith(const QString &path, const QString &code)
{
    const QString prelude = QStringLiteral("import sys, openpyxl\n"
                                           "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                           "wv = openpyxl.load_workbook(sys.argv[1], data_only=True)\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), prelude + code, path});
    QVERIFY(python.waitForFinished(120000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
}

// The read book as the engine's cell source, every formula to be computed
// anew rather than taken from the file.
class ReadSource : public xl::Source
{
public:
    explicit ReadSource(const xl::BookData *book) : m_book(book) {}
    int sheetCount() const override { return int(m_book->sheets.size()); }
    int sheetIndex(const QString &name) const override { return m_book->sheetIndex(name); }
    bool cell(int sheet, int row, int col, xl::CellView *out) const override
    {
        if (sheet < 0 || sheet >= m_book->sheets.size())
            return false;
        const auto &cells = m_book->sheets.at(sheet).cells;
        const auto it = cells.constFind(xl::Calc::key(0, row, col));
        if (it == cells.constEnd())
            return false;
        out->formula = it->formula;
        out->value = it->formula.isEmpty() ? it->value : xl::Value();
        out->hasCachedResult = false;
        return true;
    }
    void extent(int sheet, int *rows, int *cols) const override
    {
        *rows = m_book->sheets.at(sheet).rows;
        *cols = m_book->sheets.at(sheet).cols;
    }

private:
    const xl::BookData *m_book;
};

fak::Invoice withKind(fak::Invoice inv, const QString &kind, const QDate &date = QDate(2025, 3, 5))
{
    inv.kind = kind;
    inv.date = date;
    return inv;
}

const QString kInvoice = QStringLiteral("фактура");
const QString kCredit = QStringLiteral("кредитно известие");

// Seven documents: euro and leva invoices and credit notes on М1 (register
// rows 5 to 8), a dollar invoice at 0,9 without a date on М2 that has no
// positions, an invoice without lines declared unallocated and a line
// without a place. The bill: "1" and "3" in one group with a groupless "2"
// between them; "3" gets no share.
fak::Register mixedRegister()
{
    fak::Register reg;
    fak::Invoice usd = razfix::invoice(QStringLiteral("Ф5"), {razfix::line(1, 50, 10, QStringLiteral("кг"),
                                                                             QStringLiteral("Пирони"))},
                                       0, QStringLiteral("USD"));
    usd.rate = 0.9;
    reg.invoices
        << withKind(razfix::invoice(QStringLiteral("Ф1"), {razfix::line(1, 100, 2, QStringLiteral("м3"))}), kInvoice)
        << withKind(razfix::invoice(QStringLiteral("Ф2"), {razfix::line(1, 97.79, 1, QStringLiteral("м3"))}, 0,
                                    QStringLiteral("BGN")),
                    kInvoice)
        << withKind(razfix::invoice(QStringLiteral("Ф3"), {razfix::line(1, 10, 1, QStringLiteral("м3"))}), kCredit)
        << withKind(razfix::invoice(QStringLiteral("Ф4"), {razfix::line(1, 19.56, 1, QStringLiteral("м3"))}, 0,
                                    QStringLiteral("BGN")),
                    kCredit)
        << withKind(usd, kInvoice, QDate())
        << withKind(razfix::invoice(QStringLiteral("Ф6"), {}, 30), kInvoice)
        << withKind(razfix::invoice(QStringLiteral("Ф7"), {razfix::line(1, 5, 1, QStringLiteral("бр"),
                                                                          QStringLiteral("Кафе"))}),
                    kInvoice);
    return reg;
}

tp::Kss mixedBill()
{
    tp::Kss kss;
    kss.positions << razfix::position(QStringLiteral("1"), 1, QStringLiteral("Фундаменти"), QStringLiteral("м3"), 10,
                                      180, QStringLiteral("Груб строеж"))
                  << razfix::position(QStringLiteral("2"), 2, QStringLiteral("Плоча"), QStringLiteral("м3"), 30, 190)
                  << razfix::position(QStringLiteral("3"), 3, QStringLiteral("Кофраж"), QStringLiteral("м2"), 0, 0,
                                      QStringLiteral("Груб строеж"));
    return kss;
}

raz::Plan mixedPlan(const QString &currency)
{
    raz::Plan plan = razfix::plan({QStringLiteral("| М1 | Бетон | м3 | норма | 30 |"),
                                   QStringLiteral("| М2 | Пирони | кг | количество |  |")},
                                  {QStringLiteral("| Ф1 | М1 |  |"), QStringLiteral("| Ф2 | М1 |  |"),
                                   QStringLiteral("| Ф3 | М1 |  |"), QStringLiteral("| Ф4 | М1 |  |"),
                                   QStringLiteral("| Ф5 | М2 |  |")},
                                  {QStringLiteral("| М1 | 1 | 0,1 |"), QStringLiteral("| М1 | 2 | 0,1 |")},
                                  {QStringLiteral("| Ф6 | офис |")});
    plan.currency = currency;
    return plan;
}

// A check script that stands beside this test.
QString script(const QString &name)
{
    QFile f(QFINDTESTDATA(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing check script %s", qPrintable(name));
    return QString::fromUtf8(f.readAll());
}

} // namespace

class TestRazWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void emptyShape()
    {
        QTemporaryDir dir;
        const raz::Plan plan;
        const fak::Register reg;
        const tp::Kss kss;
        const raz::Result result = raz::compute(plan, reg, kss);
        QVERIFY(!result.anyPlanned);
        const QString path = dir.filePath(QStringLiteral("raz.xlsx"));
        QString error;
        QVERIFY(raz::writeXlsx(plan, reg, kss, result, QString(), path, &error));
        checkWith(path, script(QStringLiteral("workbook_empty.py")));
    }

    // The save's error comes back and a file in the way stays as it was.
    void unwritablePath()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("файл"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("стар");
        f.close();
        const raz::Plan plan;
        const fak::Register reg;
        const tp::Kss kss;
        const raz::Result result = raz::compute(plan, reg, kss);
        QString error;
        QVERIFY(!raz::writeXlsx(plan, reg, kss, result, QStringLiteral("Обект"), blocker + QStringLiteral("/raz.xlsx"),
                                &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("стар"));
    }

    void cells_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("checks");
        QTest::newRow("euro plan") << QStringLiteral("EUR") << script(QStringLiteral("workbook_euro.py"));
        QTest::newRow("leva plan") << QStringLiteral("BGN") << script(QStringLiteral("workbook_leva.py"));
    }

    // Formulas and styles of the register, the group rows and the links,
    // then every formula recalculated against its cached value.
    void cells()
    {
        QFETCH(QString, currency);
        QFETCH(QString, checks);
        QTemporaryDir dir;
        const raz::Plan plan = mixedPlan(currency);
        const fak::Register reg = mixedRegister();
        const tp::Kss kss = mixedBill();
        const raz::Result result = raz::compute(plan, reg, kss);
        QVERIFY(result.anyPlanned);
        const QString path = dir.filePath(QStringLiteral("raz.xlsx"));
        QString error;
        QVERIFY2(raz::writeXlsx(plan, reg, kss, result, QStringLiteral("Къща"), path, &error), qPrintable(error));
        checkWith(path, script(QStringLiteral("workbook_cells.py")) + checks);

        // Every formula of the file computed anew against its cached figure.
        const xl::BookData book = xl::readBook(path);
        QVERIFY2(book.ok, qPrintable(book.error));
        ReadSource source(&book);
        xl::Calc calc(&source);
        int formulas = 0;
        QStringList wrong;
        for (int s = 0; s < book.sheets.size(); ++s) {
            const xl::BookSheet &sheet = book.sheets.at(s);
            for (auto it = sheet.cells.constBegin(); it != sheet.cells.constEnd(); ++it) {
                if (it->formula.isEmpty())
                    continue;
                ++formulas;
                const xl::Value got = calc.evaluate(it->formula, s);
                const xl::Value &cached = it->value;
                const bool same = cached.kind == xl::Value::Number
                    ? got.kind == xl::Value::Number && std::abs(got.number - cached.number) < 0.005
                    : got.kind == cached.kind && got.text == cached.text;
                if (!same)
                    wrong << QStringLiteral("%1 %2: %3 → %4 / %5")
                                 .arg(sheet.name)
                                 .arg(it.key())
                                 .arg(it->formula, got.text, QString::number(got.number))
                          << QString::number(cached.number) + cached.text;
            }
        }
        QVERIFY(formulas > 40);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        QVERIFY(calc.unknownFunctions.isEmpty());
    }
};

ZMO_TEST(TestRazWorkbook)
#include "tst_workbook.moc"
