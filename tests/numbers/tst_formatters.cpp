#include "core/bgnum.h"
#include "domains/an/money.h"
#include "domains/kc/priced.h"
#include "domains/kol/num.h"
#include "domains/lkg/plan.h"
#include "domains/resources/schedulereadertext.h"
#include "domains/kss/numbers.h"
#include "domains/tp/schedule/schedulejson.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <limits>

// Every number formatter of the program gives the same text for a value
// that is not a finite number, and never "inf" or "nan".
class TestNonFiniteNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formattersShowADash_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
    }
    void formattersShowADash()
    {
        QFETCH(double, value);
        const QList<std::pair<const char *, std::function<QString(double)>>> formatters = {
            {"bgnum::fixed", [](double v) { return bgnum::fixed(v, 2); }},
            {"bgnum::plain", [](double v) { return bgnum::plain(v); }},
            {"bgnum::money", [](double v) { return bgnum::money(v); }},
            {"an::num", [](double v) { return an::num(v, 2); }},
            {"an::num shortest", [](double v) { return an::num(v, -1); }},
            {"kc::num", [](double v) { return kc::num(v, 2); }},
            {"kc::money", [](double v) { return kc::money(v); }},
            {"tp::formatNumber", [](double v) { return tp::formatNumber(v); }},
            {"tp::g5::fmtChislo", [](double v) { return tp::g5::fmtChislo(v, 2); }},
            {"kol::num", [](double v) { return kol::num(v, 2); }},
            {"kol::num whole", [](double v) { return kol::num(v, 0); }},
            {"lkg::num", [](double v) { return lkg::num(v, 1); }},
            {"lkg::num shortest", [](double v) { return lkg::num(v, -1); }},
        };
        for (const auto &[name, format] : formatters)
            QVERIFY2(format(value) == bgnum::noValue(), qPrintable(QStringLiteral("%1: %2").arg(name, format(value))));
        QCOMPARE(bgnum::noValue(), QStringLiteral("—"));
    }

    // Finite values keep their forms (the dash is for non-finite ones only).
    void finiteValuesUnchanged()
    {
        QCOMPARE(bgnum::money(1250000.5), QStringLiteral("1 250 000,50 €"));
        QCOMPARE(an::num(-0.0, 2), QStringLiteral("0,00"));
        QCOMPARE(kc::money(1e12), QStringLiteral("1 000 000 000 000,00"));
        QCOMPARE(tp::formatNumber(12.5), QStringLiteral("12,5"));
        QCOMPARE(kol::num(-0.001, 2), QStringLiteral("0"));
        QCOMPARE(lkg::num(2.5, -1), QStringLiteral("2,5"));
    }

    // A hand-edited schedule.json: an absurd duration or lag is refused for
    // its task with a note naming it, as on import, so that every view of the
    // stored schedule shows the same figures.
    void storedScheduleRefusesAbsurdValues()
    {
        const QJsonObject first{{"n", 1}, {"ime", QStringLiteral("Изкоп")}, {"ot", 1}, {"do", 2}, {"dni", 2}};
        const QJsonObject second{{"n", 2},
                                 {"ime", QStringLiteral("Бетон")},
                                 {"ot", 3},
                                 {"do", 3},
                                 {"dni", 1e300},
                                 {"vrazki", QJsonArray{QJsonObject{{"n", 1}, {"vid", "FS"}, {"lag", -1e300}}}}};
        const tp::Schedule s = tp::scheduleFromJson(
            QJsonObject{{"dni", 3}, {"zadachi", QJsonArray{first, second}}});
        QCOMPARE(s.tasks.size(), 2);
        QCOMPARE(s.tasks.at(0).days, 2.0);
        QCOMPARE(s.tasks.at(1).days, 1.0);
        QVERIFY(s.tasks.at(1).links.isEmpty());
        QCOMPARE(s.notes.size(), 2);
        QVERIFY2(s.notes.at(0).text.startsWith(QStringLiteral("Дейност №2 „Бетон“: продължителността (1e+300 дни)")),
                 qPrintable(s.notes.at(0).text));
        QVERIFY2(s.notes.at(1).text.startsWith(QStringLiteral("Дейност №2 „Бетон“: връзка FS със закъснение -1e+300 дни")),
                 qPrintable(s.notes.at(1).text));
        // Read back from its own JSON, a sound schedule gains no notes.
        const tp::Schedule again = tp::scheduleFromJson(tp::scheduleToJson(s));
        QCOMPARE(again.notes, s.notes);
    }
};
ZMO_TEST(TestNonFiniteNumbers)

#include "tst_formatters.moc"
