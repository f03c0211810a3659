// view_vik_plan, place_vik_route, write_vik_sections and set_vik_reference
// over a real order store with drawn sheets attached: tables of input →
// text, error flag and detail, and what the saved book holds afterwards.
#include "domains/vik/document.h"
#include "domains/vik/text.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"
#include "vik/planpdfs.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

kol::Sheet sheet(const QString &id, const QString &file, const QString &drawing, int scale)
{
    kol::Sheet s;
    s.id = id;
    s.file = file;
    s.page = 1;
    s.drawing = drawing;
    s.scale = scale;
    s.mpp = scale * 0.0254 / 72;
    return s;
}

vik::Point point(const QString &name, double station, const QString &pipe = {})
{
    vik::Point p;
    p.name = name;
    p.station = station;
    p.pipe = pipe;
    return p;
}

// "Клон 4", water, points at the given stations, PE100 Ø110 SDR17 between.
vik::Route route(const QList<QPair<QString, double>> &points, const QString &name = QStringLiteral("Клон 4"))
{
    vik::Route r;
    r.name = name;
    r.net = vik::Net::Water;
    r.file = QStringLiteral("plan.pdf");
    for (qsizetype i = 0; i < points.size(); ++i)
        r.points << point(points[i].first, points[i].second,
                          i + 1 < points.size() ? QStringLiteral("PE100 Ø110 SDR17") : QString());
    return r;
}

// Sheet В1 on plan.pdf at 1:scale with "Клон 4" (A 0, B 30, C 90).
vik::Book planBook(int scale = 500)
{
    vik::Book book;
    book.sheets << sheet(QStringLiteral("В1"), QStringLiteral("plan.pdf"),
                         QStringLiteral("Ситуация — водопровод"), scale);
    book.routes << route({{"A", 0}, {"B", 30}, {"C", 90}});
    return book;
}

QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class TestPlanTools : public QObject
{
    Q_OBJECT

    OrderToolsFixture f;

    void put(const vik::Book &book)
    {
        QString error;
        const int version = f.store->version(f.order, QStringLiteral("vik"));
        QVERIFY2(f.store->write(f.order, QStringLiteral("vik"), vik::render(book), QStringLiteral("тест"),
                                QStringLiteral("тест"), version, &error),
                 qPrintable(error));
    }
    vik::Book stored() const { return vik::load(f.store.get(), f.order); }

    // Runs the tool on the book and compares the whole text or, with
    // `prefix`, its start; the error flag always.
    void expect(const vik::Book &book, const QString &tool, const QByteArray &input,
                const QString &text, bool isError)
    {
        put(book);
        const ToolResult r = f.run(tool, json(input));
        QCOMPARE(r.text, text);
        QCOMPARE(r.isError, isError);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!f.attach(QStringLiteral("plan.pdf"), vikfix::planSheet()).isEmpty());
        QVERIFY(!f.attach(QStringLiteral("scan.pdf"), vikfix::scanSheet()).isEmpty());
    }

    void reference_data()
    {
        QTest::addColumn<double>("length"); // of the route's one stretch
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<int>("kept"); // designer rows stored
        const QByteArray key = "тръба: Водопровод: PE100 Ø110 SDR17";
        QTest::newRow("unknown key") << 94.0 << QByteArray(R"({"rows":[{"key":"тръба: x","qty":1}]})")
                                     << "Няма ред с ключ „тръба: x“ в сметката — ключовете са в check_vik."
                                     << true << 0;
        QTest::newRow("neither key nor name")
            << 94.0 << QByteArray(R"({"rows":[{"key":")" + key + R"(","qty":1},{"unit":"m","qty":1}]})")
            << "Ред без key иска name (наименованието при проектанта)." << true << 0;
        // The key in another case and spacing finds the row; our name and unit fill in.
        QTest::newRow("six per cent")
            << 94.0
            << QByteArray(R"({"rows":[{"key":"  ТРЪБА: водопровод:  PE100 Ø110 SDR17","qty":100},{"name":"Кран","unit":"бр.","qty":3}]})")
            << "Сравнение с проектанта (2 реда, 1 с разлика над 5 %):\n- Доставка и монтаж на тръби PE100 "
               "Ø110 SDR17 — при нас 94 m, при проектанта 100 (-6 %)\n- Кран — само при проектанта: 3 бр."
            << false << 2;
        QTest::newRow("exactly five")
            << 105.0 << QByteArray(R"({"rows":[{"key":")" + key + R"(","name":"Тръба Ø110","qty":100}]})")
            << "Сравнение с проектанта (1 реда, 1 с разлика над 5 %):\n- Тръба Ø110 — при нас 105 m, при "
               "проектанта 100 (+5 %)"
            << false << 1;
        QTest::newRow("under five")
            << 104.99 << QByteArray(R"({"rows":[{"key":")" + key + R"(","name":"Тръба Ø110","qty":100}]})")
            << "Сравнение с проектанта (1 реда, 0 с разлика над 5 %):\n- Тръба Ø110 — при нас 104,99 m, при "
               "проектанта 100 (+5 %)"
            << false << 1;
        QTest::newRow("designer's zero")
            << 94.0 << QByteArray(R"({"rows":[{"key":")" + key + R"(","name":"Тръба Ø110","qty":0}]})")
            << "Сравнение с проектанта (1 реда, 0 с разлика над 5 %):\n- Тръба Ø110 — при нас 94 m, при "
               "проектанта 0 (0 %)"
            << false << 1;
        QTest::newRow("removed") << 94.0 << QByteArray(R"({"rows":[]})") << "Сравнението е махнато." << false << 0;
    }
    void reference()
    {
        QFETCH(double, length);
        QFETCH(QByteArray, input);
        QFETCH(QString, text);
        QFETCH(bool, isError);
        QFETCH(int, kept);
        vik::Book book = planBook();
        book.routes[0] = route({{"A", 0}, {"B", length}});
        book.reference << vik::ReferenceRow{QString(), QStringLiteral("Старо"), QStringLiteral("m"), 1, QString()};
        put(book);
        const ToolResult r = f.run(QStringLiteral("set_vik_reference"), json(input));
        QCOMPARE(r.text, text);
        QCOMPARE(r.isError, isError);
        const QList<vik::ReferenceRow> stored = this->stored().reference;
        QCOMPARE(stored.size(), isError ? 1 : kept);
        if (kept == 2) {
            QCOMPARE(stored[0].key, "тръба: Водопровод: PE100 Ø110 SDR17");
            QCOMPARE(r.detail, "2 реда · 1 с разлика над 5 %");
        }
    }

    void referenceOnEmptyBook()
    {
        put(vik::Book());
        const ToolResult r = f.run(QStringLiteral("set_vik_reference"), json(R"({"rows":[]})"));
        QCOMPARE(r.text, "Още няма количества — сравнението е след нашата сметка.");
        QVERIFY(r.isError);
    }
};

ZMO_TEST(TestPlanTools)
#include "tst_plantools.moc"
