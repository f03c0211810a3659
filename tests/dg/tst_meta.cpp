/*
 * Checks the Markdown form of the diagram settings in both directions: parse turns text into a
 * Meta, and render turns a Meta back into text. Parsing does not stop at a bad value but keeps a
 * default and, for some fields, adds a message to Meta.errors. DiagramsDocument::validate passes
 * such messages to its caller and refuses the text. Most tests feed in one line or table row on
 * top of a valid frame and compare the fields and the full error list.
 */
#include "dgtest.h"
#include "domains/dg/document.h"
#include "domains/dg/meta.h"
#include "support/testmain.h"

#include <QTest>

using namespace dg;

namespace {

// The exact text for a default Meta. Empty groups and materials get no section, which lets
// withMaterials append one to this text.
const QString kDefaults =
    QStringLiteral("# Диаграми към графика\n\n## Параметри\nПлащания: автоматично\nМесец, дни: 30\n");

// The caller supplies the line breaks; the parameters section is the last one here, so nothing
// follows the given lines.
QString withParams(const QString &lines)
{
    return QStringLiteral("# Диаграми към графика\n\n## Параметри\n") + lines;
}

QString withMaterials(const QString &rows)
{
    // The header and separator rows come before the data, so a test that gets one material back
    // also shows that neither was read as one.
    return kDefaults + QStringLiteral("\n## Материали\n| Материал | Доставчик | Срок за поръчка, дни | Доставки |\n"
                                      "|---|---|---|---|\n") +
           rows;
}

} // namespace

class TestDgMeta : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        QCOMPARE(render(Meta()), kDefaults);
        QCOMPARE(parse(kDefaults), Meta());
    }

    void month_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("error");
        // An out-of-range month is not clamped: 30 stays in force and the message quotes the text
        // as written. A number followed by a word fails in the same way, while the limits 7 and 31
        // themselves pass.
        QTest::newRow("32") << "Месец, дни: 32" << 30 << "Месец, дни: 32 — между 7 и 31.";
        QTest::newRow("6") << "Месец, дни: 6" << 30 << "Месец, дни: 6 — между 7 и 31.";
        QTest::newRow("word after") << "Месец, дни: 30 дни" << 30 << "Месец, дни: 30 дни — между 7 и 31.";
        QTest::newRow("7") << "Месец, дни: 7" << 7 << "";
        QTest::newRow("31") << "Месец, дни: 31" << 31 << "";
        // The first word of the key is enough, so the unit after the comma may be left out.
        QTest::newRow("key is one word") << "Месец: 28" << 28 << "";
    }
    void month()
    {
        QFETCH(QString, line);
        QFETCH(int, days);
        QFETCH(QString, error);
        const Meta m = parse(withParams(line + QLatin1Char('\n')));
        QCOMPARE(m.monthDays, days);
        QCOMPARE(m.errors, error.isEmpty() ? QStringList() : QStringList{error});
    }

    void payments_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("payments");
        QTest::newRow("ksc") << "по остойностената КСС" << "ksc";
        QTest::newRow("ksa") << "по анализите" << "ksa";
        QTest::newRow("none") << "няма" << "none";
        QTest::newRow("without") << "без плащания" << "none";
        QTest::newRow("auto") << "автоматично" << "auto";
        // An unknown word falls back to the automatic choice without an error, unlike an unknown
        // delivery mode in a material row.
        QTest::newRow("any word") << "понякога" << "auto";
    }
    void payments()
    {
        QFETCH(QString, value);
        QFETCH(QString, payments);
        Meta m = parse(withParams(QStringLiteral("Плащания: ") + value + QLatin1Char('\n')));
        QCOMPARE(m.payments, payments);
        QVERIFY(m.errors.isEmpty());
        // The stored text reads back to the same choice.
        m = parse(render(m));
        QCOMPARE(m.payments, payments);
    }

    void delivery_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode"); // -1: not a delivery mode
        // An empty cell is a valid way to leave the choice automatic and must not be reported as
        // unknown.
        QTest::newRow("empty") << "" << int(Delivery::Auto);
        QTest::newRow("авто") << "авто" << int(Delivery::Auto);
        QTest::newRow("daily name") << "в деня на влагането" << int(Delivery::Daily);
        QTest::newRow("daily spaced") << "  В  ДЕНЯ " << int(Delivery::Daily);
        // The text matches both modes; the word for the same day is decisive and the seven days
        // are ignored.
        QTest::newRow("both words") << "в деня, но 7 дни" << int(Delivery::Daily);
        QTest::newRow("weekly name") << "през 7 дни" << int(Delivery::Weekly);
        QTest::newRow("weekly word") << "седмично" << int(Delivery::Weekly);
        QTest::newRow("once") << "еднократно" << int(Delivery::Once);
        QTest::newRow("once en") << "Once" << int(Delivery::Once);
        QTest::newRow("unknown") << "понякога" << -1;
    }
    void delivery()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        // Starts from a value that the failing case must leave alone, so an overwrite with some
        // default would be noticed.
        Delivery d = Delivery::Once;
        QCOMPARE(deliveryFromName(text, &d), mode >= 0);
        QCOMPARE(int(d), mode >= 0 ? mode : int(Delivery::Once)); // unchanged on failure
        // The printed name of a mode must read back as the same mode, since render writes names
        // that parse has to understand. The -1 of the failing case is no mode and is kept out.
        if (mode > 0)
            QVERIFY(deliveryFromName(deliveryName(Delivery(mode)), &d) && d == Delivery(mode));
    }

    void materialRows_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<int>("lead");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("error");
        QTest::newRow("full") << "| Бетон | Бетонов възел | 2 | в деня на влагането |" << "Бетонов възел" << 2
                              << int(Delivery::Daily) << "";
        // A bad delivery word does not cost the row: the material stays with automatic delivery
        // and the message names both the material and the word.
        QTest::newRow("bad delivery") << "| Бетон | | | понякога |" << "" << -1 << int(Delivery::Auto)
                                      << "„Бетон“: непознат начин на доставка „понякога“ (в деня на влагането / "
                                         "през 7 дни / еднократно).";
        // A lead that is not a bare number reads as unset, -1, and raises no error.
        QTest::newRow("lead with word") << "| Бетон | | 5 дни | |" << "" << -1 << int(Delivery::Auto) << "";
        // Cells missing at the end of a row count as empty ones.
        QTest::newRow("short row") << "| Бетон |" << "" << -1 << int(Delivery::Auto) << "";
    }
    void materialRows()
    {
        QFETCH(QString, row);
        QFETCH(QString, supplier);
        QFETCH(int, lead);
        QFETCH(int, mode);
        QFETCH(QString, error);
        const Meta m = parse(withMaterials(row + QLatin1Char('\n')));
        QCOMPARE(m.materials.size(), 1);
        QCOMPARE(m.materials.first().name, QStringLiteral("Бетон"));
        QCOMPARE(m.materials.first().supplier, supplier);
        QCOMPARE(m.materials.first().leadDays, lead);
        QCOMPARE(int(m.materials.first().delivery), mode);
        QCOMPARE(m.errors, error.isEmpty() ? QStringList() : QStringList{error});
    }

    // Pipes in names survive the text form; header rows in any case and
    // spacing are never data; texts are simplified and negative leads read -1.
    void roundTrip()
    {
        Meta m;
        // The pipe would end a table cell, so it is written with a backslash and restored on
        // reading. The blank name leaves an empty place between the semicolons in the text and is
        // dropped by parse, so three names go in and two come back.
        m.groups = {{QStringLiteral("Багер | JCB"), {QStringLiteral("Багер|1"), QStringLiteral("  "),
                                                     QStringLiteral("Багер  2")}}};
        m.materials = {{QStringLiteral("Тръби  PE"), QStringLiteral("X"), -5, Delivery::Once}};
        const QString text = render(m);
        QVERIFY(text.contains(QStringLiteral("| Багер \\| JCB | Багер\\|1; ; Багер 2 |")));
        const Meta back = parse(text);
        QCOMPARE(back.groups.first().name, QStringLiteral("Багер | JCB"));
        QCOMPARE(back.groups.first().names, (QStringList{QStringLiteral("Багер|1"), QStringLiteral("Багер 2")}));
        QCOMPARE(back.materials.first().name, QStringLiteral("Тръби PE"));
        QCOMPARE(back.materials.first().leadDays, -1);
        QCOMPARE(back.materials.first().delivery, Delivery::Once);

        // The headers differ in case and spacing and have no separator row below them, yet must
        // not become data. The group without machine names is kept with an empty list; dropping
        // such groups is left to the tool.
        const Meta headers = parse(kDefaults + QStringLiteral("\n## Групи машини\n|  ГРУПА  | Наименования |\n"
                                                              "| Кран | |\n\n## Материали\n| МАТЕРИАЛ | Доставчик |\n"));
        QCOMPARE(headers.groups.size(), 1);
        QCOMPARE(headers.groups.first().names, QStringList());
        QVERIFY(headers.materials.isEmpty());
    }

    void validate()
    {
        const DiagramsDocument kind;
        // The leftover message checks that validate empties the list on success instead of adding
        // to it. The same list then goes into the failing call, which must return its own message
        // alone.
        QStringList messages{QStringLiteral("старо")};
        QVERIFY(kind.validate(kDefaults, &messages));
        QVERIFY(messages.isEmpty());
        QVERIFY(!kind.validate(withParams(QStringLiteral("Месец, дни: 32\n")), &messages));
        QCOMPARE(messages, QStringList{QStringLiteral("Месец, дни: 32 — между 7 и 31.")});
    }

    void goldenSettings()
    {
        Meta m;
        m.payments = QStringLiteral("ksc");
        m.monthDays = 28;
        m.groups = {{QStringLiteral("Багер"), {QStringLiteral("Багер"), QStringLiteral("Багер JCB 3CX")}},
                    {QStringLiteral("—"), {QStringLiteral("Лаптоп"), QStringLiteral("Лек автомобил")}}};
        // Covers a full entry, one with nothing set and one with a single delivery. The empty
        // supplier and -1 have to render as cells that read back as unset.
        m.materials = {{QStringLiteral("Бетон C25/30"), QStringLiteral("Бетонов възел"), 2, Delivery::Daily},
                       {QStringLiteral("Бордюри бетонови"), QString(), -1, Delivery::Auto},
                       {QStringLiteral("Тръби PE-HD ф110"), QStringLiteral("ВиК дистрибутор"), 21, Delivery::Once}};
        const QString text = render(m);
        QCOMPARE(text, dgtest::golden("settings.md", text));
        // Equality holds because the names are already in simplified form; doubled spaces would
        // come back changed, as in roundTrip.
        QCOMPARE(parse(text), m);
    }
};

ZMO_TEST(TestDgMeta)
#include "tst_meta.moc"
