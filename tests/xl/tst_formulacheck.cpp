// The workbook engine against another spreadsheet engine: formulas whose
// values LibreOffice Calc computed when the fixture was made
// (make_formula_check.py), and the ROUND family and the number formats
// against the program's one rounding.
#include "core/bgnum.h"
#include "domains/xl/calc.h"
#include "memsource.h"
#include "support/roundingcases.h"
#include "support/testmain.h"

#include <QFile>
#include <QTest>

#include <cmath>

using namespace xl;
using xltest::MemSource;

namespace {

// The data sheet the fixture's formulas read, as the fixture script writes it.
void fillData(MemSource *s)
{
    const QStringList cells{
        "A1:1", "A2:2.5", "A3:-3", "A4:6000000", "A5:1234567.894", "A6:0.285",
        "B1:'abc", "B2:'Пясък", "B3:'5", "B5:'x y", "B6:'ABC",
        "C1:10", "C2:20", "C3:30", "C4:40", "C5:50",
        "D1:'десет", "D2:'двайсет", "D3:'трийсет", "D4:'четирийсет", "D5:'петдесет",
        "E1:'пясък", "E2:'цимент", "E3:'вар", "E4:'пясък",
        "F1:12.5", "F2:30", "F3:7.25", "F4:2.5",
    };
    s->fill(cells);
}

QString shown(const Value &v)
{
    switch (v.kind) {
    case Value::Number:
        return QStringLiteral("число ") + QString::number(v.number, 'g', 17);
    case Value::Bool:
        return v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Text:
        return QStringLiteral("текст „%1“").arg(v.text);
    case Value::Error:
        return QStringLiteral("грешка ") + v.text;
    case Value::NotComputed:
        return QStringLiteral("не е изчислено: ") + v.text;
    case Value::Empty:
        break;
    }
    return QStringLiteral("празно");
}

// Numbers agree when they are the same double up to the last bits of
// their 17 digits (the other engine snaps sums such as 0.1 + 0.2 to 0.3);
// a rounding that is off by a cent differs by far more.
bool sameNumber(double a, double b)
{
    return a == b || std::fabs(a - b) <= 1e-14 * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

class TestXlFormulaCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void otherEngine_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QFile f(QStringLiteral(ZMO_XL_SOURCE_DIR "/formulas-libreoffice.tsv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        int rows = 0;
        int differing = 0;
        for (const QByteArray &raw : f.readAll().split('\n')) {
            if (raw.isEmpty() || raw.startsWith('#'))
                continue;
            const QStringList parts = QString::fromUtf8(raw).split(QLatin1Char('\t'));
            QCOMPARE(parts.size(), 4);
            ++rows;
            // A row whose rule differs from the other engine's says so; the
            // tables of the functions' own tests hold those rules.
            if (!parts.at(3).isEmpty()) {
                ++differing;
                continue;
            }
            QTest::newRow(qPrintable(parts.at(0))) << parts.at(0) << parts.at(1) << parts.at(2);
        }
        QVERIFY(rows >= 200);
        QVERIFY(differing < rows / 10);
    }
    void otherEngine()
    {
        QFETCH(QString, formula);
        QFETCH(QString, kind);
        QFETCH(QString, value);
        MemSource src({QStringLiteral("Данни"), QStringLiteral("Формули")});
        fillData(&src);
        Calc calc(&src);
        const Value v = calc.evaluate(formula, 1);
        const QString got = shown(v);
        bool same = false;
        if (kind == QLatin1String("n"))
            same = v.kind == Value::Number && sameNumber(v.number, value.toDouble());
        else if (kind == QLatin1String("b"))
            same = v.kind == Value::Bool && (v.number != 0) == (value == QLatin1String("TRUE"));
        else if (kind == QLatin1String("s"))
            same = v.kind == Value::Text && v.text == value;
        else if (kind == QLatin1String("e"))
            same = v.kind == Value::Error && v.text == value;
        QVERIFY2(same, qPrintable(QStringLiteral("%1 → %2; другата програма: %3 %4").arg(formula, got, kind, value)));
    }
};

class TestXlRounding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ROUND, ROUNDUP, ROUNDDOWN, MROUND and the number formats give what the
    // program's one rounding gives, case by case.
    void roundFamily_data()
    {
        roundingcases::addRows();
    }
    void roundFamily()
    {
        QFETCH(double, x);
        QFETCH(int, digits);
        QFETCH(double, rounded);
        QFETCH(double, up);
        QFETCH(double, down);
        QFETCH(QString, text);
        MemSource src;
        src.plain(QStringLiteral("A1"), Value::num(x));
        Calc calc(&src);
        auto number = [&](const QString &f) {
            const Value v = calc.evaluate(f, 0);
            return v.kind == Value::Number ? v.number : std::nan("");
        };
        const QString d = QString::number(digits);
        const double r = number(QStringLiteral("ROUND(A1,%1)").arg(d));
        QVERIFY2(r == rounded && !(r == 0 && std::signbit(r)), qPrintable(QString::number(r, 'g', 17)));
        QCOMPARE(number(QStringLiteral("ROUNDUP(A1,%1)").arg(d)), up);
        QCOMPARE(number(QStringLiteral("ROUNDDOWN(A1,%1)").arg(d)), down);
        QCOMPARE(number(QStringLiteral("TRUNC(A1,%1)").arg(d)), down);
        if (std::fabs(x) * std::pow(10.0, digits) < 1e13) {
            // The multiple of one unit of the last decimal.
            const QString unit = digits >= 0 ? QStringLiteral("1E-%1").arg(digits) : QStringLiteral("1E%1").arg(-digits);
            QCOMPARE(number(QStringLiteral("MROUND(A1,%1)").arg(unit)), rounded);
        }
        if (!text.isEmpty()) {
            // The grid's number format with that many decimals, grouped.
            const QString format = digits > 0 ? QStringLiteral("#,##0.") + QString(digits, QLatin1Char('0'))
                                              : QStringLiteral("#,##0");
            QString expected = text;
            expected.replace(QLatin1Char(' '), QChar(0x00A0));
            QCOMPARE(Value::num(x).display(format, true), expected);
        }
    }

    void mroundWorkedExamples_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<double>("expected");
        QTest::newRow("10 by 3") << "MROUND(10,3)" << 9.0;
        QTest::newRow("7.5 by 5") << "MROUND(7.5,5)" << 10.0;
        QTest::newRow("-7.5 by 5") << "MROUND(-7.5,5)" << -10.0;
        QTest::newRow("1.12 by 0.1") << "MROUND(1.12,0.1)" << 1.1;
        QTest::newRow("6 000 000 by 0.05") << "MROUND(6000000,0.05)" << 6000000.0;
        QTest::newRow("750 000 000 by 1") << "MROUND(750000000,1)" << 750000000.0;
        QTest::newRow("by 0") << "MROUND(7,0)" << 0.0;
    }
    void mroundWorkedExamples()
    {
        QFETCH(QString, formula);
        QFETCH(double, expected);
        MemSource src;
        Calc calc(&src);
        const Value v = calc.evaluate(formula, 0);
        QCOMPARE(v.kind, Value::Number);
        QCOMPARE(v.number, expected);
    }
};

ZMO_TEST(TestXlFormulaCheck)
ZMO_TEST(TestXlRounding)
#include "tst_formulacheck.moc"
