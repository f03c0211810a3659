/*
 * Pins down which column key is recognised for a given heading or alias text. Two data tables
 * drive two tests: one for table headings through kluchOtZaglavie(), the other for field aliases
 * through kluchOtAlias(). An empty key in a row means that the text must not be recognised. Many
 * rows come in near-identical pairs with different keys, so a change to the matching has to be
 * judged against the whole table and not just against the row it was made for.
 */
#include "domains/tp/schedule/reader/columnkeys.h"
#include "support/testmain.h"

#include <QTest>

using namespace tp::g5;

class TestG5Kluchove : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a data function with its test by the _data suffix, so the two must be renamed
    // together.
    void zaglavie_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("key");
        // A heading wrapped inside a narrow cell must give the same key as the unbroken word. The
        // next two rows add spaces around the hyphen and the line break.
        QTest::newRow("word over two lines") << QStringLiteral("Коли-\nчество") << QStringLiteral("kvo");
        QTest::newRow("hyphen, spaces, line break") << QStringLiteral("Коли- \n  чество") << QStringLiteral("kvo");
        QTest::newRow("К- во") << QStringLiteral("К- во") << QStringLiteral("kvo");
        QTest::newRow("Кол.") << QStringLiteral("Кол.") << QStringLiteral("kvo");
        // The number of people by qualification is the workers text, not the trade.
        QTest::newRow("people by qualification") << QStringLiteral("Брой заети лица по квалификация")
                                                 << QStringLiteral("rabotnici_text");
        // The same word stem as in the row above, but with no mention of a number of people, so
        // here it names the trade.
        QTest::newRow("Квалификация") << QStringLiteral("Квалификация") << QStringLiteral("specialnost");
        QTest::newRow("Специалист") << QStringLiteral("Специалист") << QStringLiteral("specialnost");
        // Shares its beginning with "Специалист" in the row above but means staff, so a match on
        // the common stem alone would confuse the two keys.
        QTest::newRow("Специализиран персонал") << QStringLiteral("Специализиран персонал")
                                                << QStringLiteral("eksperti");
        // Equipment wins over materials.
        QTest::newRow("materials and equipment") << QStringLiteral("Материали и оборудване")
                                                 << QStringLiteral("mehanizacia_text");
        // Materials without equipment keep their own key, the counterpart of the combined heading
        // above.
        QTest::newRow("Материали") << QStringLiteral("Материали") << QStringLiteral("materiali");
        QTest::newRow("Мех.") << QStringLiteral("Мех.") << QStringLiteral("mehanizacia_text");
        // Mentions experts, yet the column describes their duties and doesn't list them, so no key
        // may be given.
        QTest::newRow("duties of experts") << QStringLiteral("Задължения на експертите") << QString();
        QTest::newRow("Описание на дейността") << QStringLiteral("Описание на дейността") << QStringLiteral("ime");
        QTest::newRow("Наименование на работите") << QStringLiteral("Наименование на работите")
                                                  << QStringLiteral("ime");
        QTest::newRow("Дейност") << QStringLiteral("Дейност") << QStringLiteral("ime");
        // Only the singular is taken as the name column; the plural gives no key.
        QTest::newRow("Дейности") << QStringLiteral("Дейности") << QString();
        QTest::newRow("Task Name") << QStringLiteral("Task Name") << QStringLiteral("ime");
        // The word for day separates day numbers from dates: "Ден начало" and "Начален ден" give
        // the day key, while a bare "Начало" is a date.
        QTest::newRow("Ден начало") << QStringLiteral("Ден начало") << QStringLiteral("den_nachalo");
        QTest::newRow("Начален ден") << QStringLiteral("Начален ден") << QStringLiteral("den_nachalo");
        QTest::newRow("Начало") << QStringLiteral("Начало") << QStringLiteral("data_nachalo");
        // Here the day appears only in brackets, and the heading is expected to match neither the
        // day key nor the date key.
        QTest::newRow("Начало (ден)") << QStringLiteral("Начало (ден)") << QString();
        QTest::newRow("Краен ден") << QStringLiteral("Краен ден") << QStringLiteral("den_krai");
        // Unlike the bracketed start above, a unit in brackets after the duration doesn't prevent
        // a match.
        QTest::newRow("Продължителност (дни)") << QStringLiteral("Продължителност (дни)") << QStringLiteral("dni");
        QTest::newRow("Duration") << QStringLiteral("Duration") << QStringLiteral("dni");
        QTest::newRow("Дни") << QStringLiteral("Дни") << QStringLiteral("dni");
        QTest::newRow("Предшественици") << QStringLiteral("Предшественици") << QStringLiteral("vrazki");
        QTest::newRow("Predecessors") << QStringLiteral("Predecessors") << QStringLiteral("vrazki");
        QTest::newRow("Технологична връзка") << QStringLiteral("Технологична връзка") << QStringLiteral("vrazki");
        // The heading has two spaces between the words while the row label has one, so this row
        // also covers repeated spaces.
        QTest::newRow("Брой хора") << QStringLiteral("Брой  хора") << QStringLiteral("hora");
        QTest::newRow("№") << QStringLiteral("№") << QStringLiteral("id");
        QTest::newRow("No.") << QStringLiteral("No.") << QStringLiteral("id");
        QTest::newRow("№ по ред") << QStringLiteral("№ по ред") << QStringLiteral("id");
        QTest::newRow("Outline Level") << QStringLiteral("Outline Level") << QStringLiteral("nivo");
        QTest::newRow("Finish") << QStringLiteral("Finish") << QStringLiteral("data_krai");
        QTest::newRow("Ед. м.") << QStringLiteral("Ед. м.") << QStringLiteral("mka");
        QTest::newRow("Мярка") << QStringLiteral("Мярка") << QStringLiteral("mka");
        QTest::newRow("Мерна единица") << QStringLiteral("Мерна единица") << QStringLiteral("mka");
        QTest::newRow("Осн.") << QStringLiteral("Осн.") << QStringLiteral("osn");
        // Holds an ordinary space and a no-break space, so both must count as blank.
        QTest::newRow("blank") << QStringLiteral(" \u00A0") << QString();
    }
    void zaglavie()
    {
        QFETCH(QString, header);
        QFETCH(QString, key);
        // QString treats null and empty as equal, so either one satisfies a row without a key.
        QCOMPARE(kluchOtZaglavie(header), key);
    }

    // Aliases have a table of their own because they go through a separate function; a heading row
    // says nothing about how the same text behaves as an alias.
    void alias_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("key");
        QTest::newRow("Ед. мярка") << QStringLiteral("Ед. мярка") << QStringLiteral("mka");
        // Written in capitals to show that case doesn't matter; the next row shows that further
        // words may follow.
        QTest::newRow("ОСН.") << QStringLiteral("ОСН.") << QStringLiteral("osn");
        QTest::newRow("Основание по КСС") << QStringLiteral("Основание по КСС") << QStringLiteral("osn");
        QTest::newRow("Брой по квалификация") << QStringLiteral("Брой по квалификация")
                                              << QStringLiteral("rabotnici_text");
        // Mentions workers but asks for their trade, whereas the row above asks for a number by
        // trade. The word for number is what tips the result towards the workers text.
        QTest::newRow("Квалификация на работниците") << QStringLiteral("Квалификация на работниците")
                                                     << QStringLiteral("specialnost");
        QTest::newRow("Механизация и транспорт") << QStringLiteral("Механизация и транспорт")
                                                 << QStringLiteral("mehanizacia_text");
        QTest::newRow("Брой хора") << QStringLiteral("Брой хора") << QStringLiteral("hora");
        QTest::newRow("Ден край") << QStringLiteral("Ден край") << QStringLiteral("den_krai");
        QTest::newRow("Ръководен състав") << QStringLiteral("Ръководен състав") << QStringLiteral("eksperti");
        QTest::newRow("Управленски персонал") << QStringLiteral("Управленски персонал")
                                              << QStringLiteral("eksperti");
        // Workers alone could mean a count or a list of trades, and the expected result is no key.
        QTest::newRow("Работници") << QStringLiteral("Работници") << QString();
        QTest::newRow("unknown") << QStringLiteral("Текст1") << QString();
        // The empty and the blank alias are kept apart because only the second needs trimming
        // before it's seen to hold nothing.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blank") << QStringLiteral("  ") << QString();
    }
    void alias()
    {
        QFETCH(QString, alias);
        QFETCH(QString, key);
        QCOMPARE(kluchOtAlias(alias), key);
    }
};

ZMO_TEST(TestG5Kluchove)
#include "tst_columnkeys.moc"
