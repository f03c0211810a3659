/*
 * Checks the text form of a book of resources and analyses, the look-ups over it, and the filling
 * in of missing codes. The parse tests feed hand-made text and compare messages and values; the
 * render tests compare the exact text and then read a rendered book back, so the two directions
 * hold each other in place. lookups() fixes how the book itself finds things, and the index tests
 * take those answers as the yardstick: lookupBook() supplies awkward data, and compareWithBook()
 * asks both sides the same questions, before and after the book is changed.
 */
#include "domains/an/book.h"
#include "domains/an/pricing.h"
#include "support/testmain.h"

#include <QTest>

#include <algorithm>
#include <iterator>

namespace {

an::Resource resource(an::Kind kind, const QString &code, const QString &name, const QString &unit = {},
                      double price = 0)
{
    an::Resource r;
    r.kind = kind;
    r.code = code;
    r.name = name;
    r.unit = unit;
    r.price = price;
    return r;
}

an::Analysis analysis(const QString &code, const QString &name = {})
{
    an::Analysis a;
    a.code = code;
    a.name = name;
    return a;
}

// Equal keys in several spellings, a value that is no kind, a trailing
// blank in a code and a code twice: the index must pick what the book's own
// look-ups pick.
an::Book lookupBook()
{
    // Counting from 0, resources 1 and 2 share a key, and the first must win. Resource 0 has the
    // same name under Labour, so the kind has to be part of the key. The code "2 " keeps its
    // blank, so a search for "2" does not find it.
    an::Book book;
    book.params.hourlyRate = 14;
    book.resources << resource(an::Kind::Labour, "", "Бетон В20") << resource(an::Kind::Materials, "", "Бетон  В20", "м3", 180)
                   << resource(an::Kind::Materials, "", "бетон в20", "м3", 999)
                   << resource(an::Kind::Machinery, "", " Кран ", "мсм", 300)
                   << resource(an::Kind::Materials, "", "Тухла", "бр", 0.42)
                   << resource(an::Kind::Materials, "", "ТУХЛА", "бр", 9)
                   << resource(an::Kind(7), "", "Тухла", "бр", 5) << resource(an::Kind(7), "", " тухла", "бр", 6);
    book.analyses << analysis("1", "първи") << analysis("2 ") << analysis("1", "втори") << analysis("3");
    return book;
}

struct Probe
{
    an::Kind kind;
    QString name;
};

// Names are asked in spellings that differ from the stored ones in case and blanks. Some are meant
// to miss: there is no concrete under Machinery, and "Нов" turns up only when indexAfterChange()
// renames or adds a resource.
const QList<Probe> &probes()
{
    static const QList<Probe> list = {
        {an::Kind::Materials, QStringLiteral("  БЕТОН   в20 ")}, {an::Kind::Labour, QStringLiteral("бетон в20")},
        {an::Kind::Machinery, QStringLiteral("Бетон В20")},      {an::Kind::Machinery, QStringLiteral("кран")},
        {an::Kind::Materials, QStringLiteral("тухла")},          {an::Kind::Materials, QStringLiteral("Нов")},
        {an::Kind::Labour, QStringLiteral("Нов")},               {an::Kind::Materials, QString()},
        {an::Kind(99), QStringLiteral("Тухла")},               {an::Kind(7), QStringLiteral("ТУХЛА")},
    };
    return list;
}

const QStringList &probeCodes()
{
    static const QStringList codes = {"1", " 1 ", "2", "2 ", "3", "4", "нов", ""};
    return codes;
}

// Every probe answered by the index as by the book's own look-ups.
void compareWithBook(const an::BookIndex &index, const an::Book &book)
{
    for (const Probe &p : probes()) {
        const QByteArray what = QStringLiteral("%1 „%2“").arg(int(p.kind)).arg(p.name).toUtf8();
        // Addresses are compared, not contents: the index must point at the very element in the
        // book, and where the book answers null so must the index.
        QVERIFY2(index.resource(p.kind, p.name) == book.resource(p.kind, p.name), what.constData());
        QVERIFY2(index.priceOf(p.kind, p.name) == book.priceOf(p.kind, p.name), what.constData());
    }
    for (int i = 0; i < book.resources.size(); ++i) {
        const an::Resource &r = book.resources.at(i);
        const QByteArray what = QStringLiteral("№ %1 „%2“").arg(i).arg(r.name).toUtf8();
        // A resource repeats a name when the look-up by its own kind and name lands on another
        // one. For resource 2 of lookupBook() it finds resource 1, so the answer is true; resource
        // 1 finds itself, so false.
        QVERIFY2(index.repeatsName(i) == (book.resource(r.kind, r.name) != &r), what.constData());
        QVERIFY2(index.nameKeyOf(i) == r.name.simplified().toLower(), what.constData());
    }
    for (const QString &code : probeCodes()) {
        const QByteArray what = QStringLiteral("[%1]").arg(code).toUtf8();
        QVERIFY2(index.analysisIndex(code) == book.analysisIndex(code), what.constData());
        QVERIFY2(index.analysis(code) == book.analysis(code), what.constData());
    }
}

QStringList codesOf(const an::Book &book)
{
    QStringList out;
    for (const an::Resource &r : book.resources)
        out << r.code;
    return out;
}

} // namespace

class TestAnBook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parseMessages_data()
    {
        // Line numbers in the messages count from 1 over the whole text, headings included. The
        // list is compared whole and in order, so a line without a message shows that the parser
        // accepted it or passed over it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("parameters, price, target")
            << "# КСС с анализи\n## Параметри\nПечалба, %: 12,5\nМашиносмяна, ч: седем\n## Материали\n"
               "| М01 | Пясък | м3 |\n## Анализи\n### [2.1] Зидария\nЦел: х"
            << QStringList{"ред 4: „седем“ не е число", "ред 6: цената на „Пясък“ не е число",
                           "ред 9: целевата цена не е число"};
        QTest::newRow("parameter lines")
            << "## Параметри\nЧасова ставка, €/ч.ч.:\nНещо, %: 5\nНещо друго: х\n: 5\nбез двоеточие"
            << QStringList{"ред 3: непознат параметър „Нещо, %“", "ред 4: „х“ не е число",
                           "ред 5: очаква се „Параметър: стойност“",
                           "ред 6: очаква се „Параметър: стойност“"};
        QTest::newRow("sections")
            << "текст\n## Разни неща\nред\n## Труд на обекта\nне е ред\n| | |\n## Анализи\nКоличество: 1"
            << QStringList{"ред 1: текст извън раздел", "ред 2: непознат раздел „Разни неща“",
                           "ред 3: текст извън раздел", "ред 6: ресурс без наименование",
                           "ред 8: текст извън анализ"};
        QTest::newRow("analysis lines")
            << "## Анализи\n### [1] Изкоп\nКоличество: много\nКоличество:\nЕдинична цена: 3 (изчислена)\n"
               "Бележка: нещо\nбез двоеточие\n| Мх | Багер | | 2 |\n| Х | Нещо | 1 |\n| Труд | Работник | 1 | х |"
            << QStringList{"ред 3: количеството не е число", "ред 6: непознат ред в анализ [1]: „Бележка: нещо“",
                           "ред 7: непознат ред в анализ [1]: „без двоеточие“", "ред 8: РН на „Багер“ не е число",
                           "ред 9: видът „Х“ не е Труд, Материали или Механизация",
                           "ред 10: К на „Работник“ не е число"};
        // A hand-edited file: figures beyond their bounds are named by line
        // and not taken (1e308 once made every total "inf").
        QTest::newRow("figures out of bounds")
            << "## Параметри\nПечалба, %: 1e6\n## Материали\n| М01 | Пясък | м3 | 1e308 |\n## Анализи\n"
               "### [1] Изкоп\nКоличество: 1e300\nЦел: 2e12\n| Труд | Работник | 1e7 | 1e9 |"
            << QStringList{"ред 2: „Печалба, %“ = 1e+06 е извън границите (от 0 до 1 000)",
                           "ред 4: „Цена“ на „Пясък“ = 1e+308 е извън границите (от -1 000 000 000 000 до 1 000 000 000 000)",
                           "ред 7: „Количество“ = 1e+300 е извън границите (от -1 000 000 000 до 1 000 000 000)",
                           "ред 8: „Цел“ = 2e+12 е извън границите (от -1 000 000 000 000 до 1 000 000 000 000)",
                           "ред 9: „РН“ на „Работник“ = 1e+07 е извън границите (от -1 000 000 до 1 000 000)",
                           "ред 9: „К“ на „Работник“ = 1e+09 е извън границите (от -1 000 до 1 000)"};
        QTest::newRow("comments and title")
            << "<!-- бележка\nпродължение -->\n# КСС\n" << QStringList{"ред 2: текст извън раздел"};
    }
    void parseMessages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, messages);
        QCOMPARE(an::parse(text).messages, messages);
    }

    void parseReadsValues()
    {
        // The text takes the liberties of a hand-written file: decimal commas, a blank in 1 200,5,
        // no space after ###, blanks inside the brackets, an abbreviated kind and escaped bars in
        // a name.
        const an::Book book = an::parse(QStringLiteral(
            "## Параметри\nЧасова ставка, €/ч.ч.: 15,50\nПечалба, %: 8\n"
            "## Труд\n| Код | Наименование | Мярка |\n|---|---|---|\n| Т01 | Зидар | | 99 |\n"
            "## Механизация\n| | Багер \\| 0,5 м3 | | 120 |\n"
            "## Анализи\n###[ 1.1 ]   Изкоп\nГрупа: Земни\nШифър: 01-02\nМярка: м3\nКоличество: 1 200,5\n"
            "| Вид | Ресурс | РН | К | Бележка |\n|:---|---|---|---|---|\n| мех. | Багер \\| 0,5 м3 | 0,02 | 2 | |\n"
            "| М | Тухла | 0,5 |  | частично използвана |\n###[ ]\n"));
        QVERIFY2(book.messages.isEmpty(), qPrintable(book.messages.join('\n')));
        QCOMPARE(book.params.hourlyRate, 15.5);
        QCOMPARE(book.params.profitPercent, 8.0);
        QCOMPARE(book.params.labourPercent, 100.0);
        QCOMPARE(book.resources.size(), 2);
        QCOMPARE(book.resources.at(0).unit, QStringLiteral("ч.ч."));
        // The 99 in the labour row is dropped: labour is priced by the hourly rate, as lookups()
        // shows, and has no price of its own.
        QCOMPARE(book.resources.at(0).price, 0.0);
        QCOMPARE(book.resources.at(1).name, QStringLiteral("Багер | 0,5 м3"));
        QCOMPARE(book.resources.at(1).unit, QStringLiteral("мсм"));
        QCOMPARE(book.analyses.size(), 2);
        const an::Analysis &a = book.analyses.at(0);
        QCOMPARE(a.code, QStringLiteral("1.1"));
        QCOMPARE(a.name, QStringLiteral("Изкоп"));
        QCOMPARE(a.group, QStringLiteral("Земни"));
        QCOMPARE(a.cipher, QStringLiteral("01-02"));
        QCOMPARE(a.unit, QStringLiteral("м3"));
        QVERIFY(a.hasQuantity);
        QCOMPARE(a.quantity, 1200.5);
        QVERIFY(!a.hasTarget);
        QCOMPARE(a.lines.size(), 2);
        QCOMPARE(int(a.lines.at(0).kind), int(an::Kind::Machinery));
        QCOMPARE(a.lines.at(0).resource, QStringLiteral("Багер | 0,5 м3"));
        QCOMPARE(a.lines.at(0).coefficient, 2.0);
        // The К cell is empty in the text and reads as 1; a 0 would make the line worth nothing.
        QCOMPARE(a.lines.at(1).coefficient, 1.0);
        QVERIFY(a.lines.at(1).partial);
        QCOMPARE(book.analyses.at(1).code, QString()); // blanks between the brackets
        // Brackets around a blank open an analysis without a code, but empty brackets do not: the
        // line counts as text outside an analysis.
        QCOMPARE(an::parse(QStringLiteral("## Анализи\n### [] Нищо")).messages,
                 QStringList{"ред 2: текст извън анализ"});
    }

    void emptyAndDefaultBooks()
    {
        const an::Book empty = an::parse(QString());
        QVERIFY(empty.messages.isEmpty());
        QVERIFY(empty.resources.isEmpty() && empty.analyses.isEmpty());
        const QString text = an::render(an::Book());
        // A rate of 0 is written as an empty value, and reading that back gives 0 without a
        // message. The other parameters return at their defaults.
        QVERIFY(text.contains(QStringLiteral("\nЧасова ставка, €/ч.ч.: \n")));
        const an::Book back = an::parse(text);
        QVERIFY2(back.messages.isEmpty(), qPrintable(back.messages.join('\n')));
        QCOMPARE(back.params.hourlyRate, 0.0);
        QCOMPARE(back.params.shiftHours, 8.0);
        QCOMPARE(back.params.materialsPercent, 10.0);
    }

    void renderExactText()
    {
        an::Book book;
        book.params.hourlyRate = 15;
        book.resources << resource(an::Kind::Materials, "М01", "Тухла", "бр", 0.42)
                       << resource(an::Kind::Labour, "Т01", "Зидар", "ч.ч.");
        an::Analysis a;
        a.code = "2.1";
        a.name = "Зидария\n тухлена";
        a.unit = "м2";
        a.hasTarget = true;
        a.target = 80;
        an::Line brick{an::Kind::Materials, "Тухла", 52, 1, false};
        an::Line mason{an::Kind::Labour, "Зидар", 1.1, 1, false};
        a.lines << brick << mason;
        book.analyses << a;
        // The price at the end can be followed by hand. Labour is 1.1 × 15 = 16.50, with 100 % on
        // top 33.00. Bricks are 52 × 0.42 = 21.84, with 10 % on top 24.02. Together 57.02, and
        // with 10 % profit 62.72. Without rounding to cents on the way the sum would be 62.7264,
        // which rounds to 62,73, so a change in the rounding steps shows up here. Labour comes
        // first although it was added last.
        const QString expected = QStringLiteral(
            "# КСС с анализи\n\n## Параметри\n"
            "Допълнителни разходи върху труда, %: 100\nДопълнителни разходи върху материалите, %: 10\n"
            "Допълнителни разходи върху механизацията, %: 20\nПечалба, %: 10\n"
            "Часова ставка, €/ч.ч.: 15,00\nМашиносмяна, ч: 8\n"
            "\n## Труд\n| Код | Наименование | Мярка |\n|---|---|---|\n| Т01 | Зидар | ч.ч. |\n"
            "\n## Материали\n| Код | Наименование | Мярка | Цена, € |\n|---|---|---|---|\n"
            "| М01 | Тухла | бр | 0,42 |\n"
            "\n## Механизация\n| Код | Наименование | Мярка | Цена, € |\n|---|---|---|---|\n"
            "\n## Анализи\n\n### [2.1] Зидария тухлена\nМярка: м2\nЦел: 80,00\n"
            "| Вид | Ресурс | РН | К | Бележка |\n|---|---|---|---|---|\n"
            "| Труд | Зидар | 1,1 | 1 |  |\n| Материали | Тухла | 52 | 1 |  |\n"
            "Единична цена: 62,72 (изчислена)\n");
        QCOMPARE(an::render(book), expected);
    }

    void renderParseRoundTrip()
    {
        an::Book book;
        book.params.hourlyRate = 12.346;
        book.params.profitPercent = 12.5;
        book.resources << resource(an::Kind::Machinery, "Мх01", "Кран | 10 т", "мсм", 310.5)
                       << resource(an::Kind::Labour, "", "Общ  работник", "ч.ч.");
        an::Analysis a;
        a.code = "3.[1]"; // "]" would end the heading early
        a.name = "Монтаж";
        a.group = "Груб строеж";
        a.cipher = "ш-1";
        a.unit = "бр";
        a.hasQuantity = true;
        a.quantity = 0.125;
        a.lines << an::Line{an::Kind::Machinery, "Кран | 10 т", 0.015, 1.05, false}
                << an::Line{an::Kind::Labour, "Общ работник", 0.4, 1, true};
        an::Analysis blank;
        // An analysis without a code must survive the trip. Bare empty brackets open no analysis,
        // as parseReadsValues() shows, so render() has to write the missing code in a form that
        // parse() accepts.
        blank.name = "Без номер";
        book.analyses << a << blank;
        const an::Book back = an::parse(an::render(book));
        QVERIFY2(back.messages.isEmpty(), qPrintable(back.messages.join('\n')));
        QCOMPARE(back.params.hourlyRate, 12.35); // two decimals in the text
        QCOMPARE(back.params.profitPercent, 12.5);
        QCOMPARE(back.resources.size(), 2);
        QCOMPARE(back.resources.at(0).name, QStringLiteral("Общ работник")); // labour first, simplified
        QCOMPARE(back.resources.at(1).name, QStringLiteral("Кран | 10 т"));
        QCOMPARE(back.resources.at(1).price, 310.5);
        QCOMPARE(back.analyses.size(), 2);
        const an::Analysis &r = back.analyses.at(0);
        QCOMPARE(r.code, QStringLiteral("3.[1"));
        QCOMPARE(r.group, a.group);
        QCOMPARE(r.cipher, a.cipher);
        QCOMPARE(r.quantity, 0.125);
        QCOMPARE(r.lines.size(), 2);
        // The crane was added first; the lines come back with labour ahead, so index 0 is the
        // worker and index 1 the crane.
        QCOMPARE(int(r.lines.at(0).kind), int(an::Kind::Labour));
        QVERIFY(r.lines.at(0).partial);
        QCOMPARE(r.lines.at(1).coefficient, 1.05);
        QCOMPARE(back.analyses.at(1).code, QString());
        QCOMPARE(back.analyses.at(1).name, QStringLiteral("Без номер"));
        QVERIFY(back.analyses.at(1).lines.isEmpty());
    }

    void lookups()
    {
        an::Book book;
        book.params.hourlyRate = 14;
        book.resources << resource(an::Kind::Labour, "", "Бетон В20") << resource(an::Kind::Materials, "", "Бетон  В20", "м3", 180)
                       << resource(an::Kind::Materials, "", "бетон в20", "м3", 999);
        an::Analysis a1;
        a1.code = "1";
        an::Analysis a2;
        a2.code = "2 ";
        book.analyses << a1 << a2;
        const an::Resource *r = book.resource(an::Kind::Materials, QStringLiteral("  БЕТОН   в20 "));
        QVERIFY(r);
        QCOMPARE(r->price, 180.0);
        QVERIFY(!book.resource(an::Kind::Machinery, QStringLiteral("Бетон В20")));
        // Labour costs the hourly rate whatever the name, even one that is not in the book. For
        // the other kinds an unknown resource gives 0, the same as a price of 0, so it takes
        // resource() to tell a miss apart.
        QCOMPARE(book.priceOf(an::Kind::Labour, QStringLiteral("никой")), 14.0);
        QCOMPARE(book.priceOf(an::Kind::Materials, QStringLiteral("бетон в20")), 180.0);
        QCOMPARE(book.priceOf(an::Kind::Machinery, QStringLiteral("бетон в20")), 0.0);
        QCOMPARE(book.analysisIndex(QStringLiteral(" 1 ")), 0);
        QCOMPARE(book.analysis(QStringLiteral("1"))->code, QStringLiteral("1"));
        QVERIFY(!book.analysis(QStringLiteral("2"))); // the stored code has a trailing blank
        QCOMPARE(book.analysisIndex(QStringLiteral("3")), -1);
    }

    void indexAnswersAsBook()
    {
        const an::Book book = lookupBook();
        const an::BookIndex index(book);
        compareWithBook(index, book);
        QCOMPARE(index.resource(an::Kind::Materials, QStringLiteral("бетон в20"))->price, 180.0);
        QCOMPARE(index.analysis(QStringLiteral(" 1"))->name, QStringLiteral("първи"));
        // The index refers to the caller's book and not to a copy, so the book has to outlive it.
        // This is also what lets it answer for later changes.
        QCOMPARE(&index.book(), &book);
    }

    // A list long enough for keys to share places in the index's tables:
    // repeated names in other spellings, and names that are not there.
    void indexOfLongList()
    {
        an::Book book;
        for (int i = 0; i < 300; ++i) {
            // Names start again after 170 resources while kinds go round in threes. 170 is not a
            // multiple of 3, so numbers 0 and 170 are both "Ресурс 0" but take kKinds[0] and
            // kKinds[2]: a look-up by name alone would mix them up. Odd ones are in capitals, even
            // ones have blanks around them.
            const an::Kind kind = an::kKinds[i % 3];
            const QString name = QStringLiteral("Ресурс %1").arg(i % 170);
            book.resources << resource(kind, "", i % 2 ? name.toUpper() : QStringLiteral(" %1 ").arg(name), "бр", i);
        }
        const an::BookIndex index(book);
        for (int n = 0; n < 200; ++n) {
            for (const an::Kind kind : an::kKinds) {
                // Numbers from 170 to 199 are not in the list, so for them both sides must answer
                // null.
                const QString name = QStringLiteral("ресурс  %1").arg(n);
                QVERIFY(index.resource(kind, name) == book.resource(kind, name));
            }
        }
        for (int i = 0; i < book.resources.size(); ++i) {
            const an::Resource &r = book.resources.at(i);
            QCOMPARE(index.repeatsName(i), book.resource(r.kind, r.name) != &r);
        }
    }

    // A change to the book after the index has answered: every look-up
    // after it answers for the changed book.
    void indexAfterChange_data()
    {
        QTest::addColumn<int>("change");
        const char *changes[] = {
            "resource renamed in place",     "resource given another kind",  "equal name put first",
            "the one found removed",         "last removed, another added",  "price changed in place",
            "list replaced",                 "list cleared",                 "resources sorted",
            "code changed in place",         "equal code put first",         "analysis removed",
            "analyses replaced",             "book assigned anew",
        };
        // The row's number is the case number in indexAfterChange(), so a new change has to take
        // the same place in both.
        for (int i = 0; i < int(std::size(changes)); ++i)
            QTest::newRow(changes[i]) << i;
    }

    void indexAfterChange()
    {
        QFETCH(int, change);
        an::Book book = lookupBook();
        const an::BookIndex index(book);
        // The index has to answer once before the change, so that whatever it remembers is out of
        // date afterwards. Without this call an index that is filled on first use and not
        // refreshed would still pass.
        compareWithBook(index, book);
        switch (change) {
        case 0:
            // The concrete at 180 no longer matches, so the search must move on to the one at 999,
            // and "Нов" must now be found.
            book.resources[1].name = QStringLiteral("Нов");
            break;
        case 1:
            book.resources[4].kind = an::Kind::Labour;
            break;
        case 2:
            book.resources.prepend(resource(an::Kind::Materials, "", "БЕТОН В20", "м3", 1));
            break;
        case 3:
            book.resources.removeAt(1);
            break;
        case 4:
            // One out and one in keeps the count at 8, so a check of the list's size alone would
            // miss this change.
            book.resources.removeLast();
            book.resources << resource(an::Kind::Labour, "", "Нов");
            break;
        case 5:
            book.resources[1].price = 181;
            break;
        case 6:
            book.resources = {resource(an::Kind::Materials, "", "Тухла", "бр", 1)};
            break;
        case 7:
            book.resources.clear();
            break;
        case 8:
            // By falling price the concrete at 999 comes before the one at 180, so the first match
            // changes although no resource does.
            std::sort(book.resources.begin(), book.resources.end(),
                      [](const an::Resource &a, const an::Resource &b) { return a.price > b.price; });
            break;
        case 9:
            book.analyses[0].code = QStringLiteral("нов");
            break;
        case 10:
            book.analyses.prepend(analysis("3", "пръв"));
            break;
        case 11:
            book.analyses.removeFirst();
            break;
        case 12:
            book.analyses = {analysis("4")};
            break;
        case 13:
            book = an::Book();
            break;
        }
        compareWithBook(index, book);
        if (change == 5)
            QCOMPARE(index.priceOf(an::Kind::Materials, QStringLiteral("бетон в20")), 181.0);
    }

    void assignCodes_data()
    {
        QTest::addColumn<QStringList>("materials");
        QTest::addColumn<QStringList>("expected");
        // The next number is one above the highest in use for the prefix, padded to two digits.
        // With М01 and М05 present the empty codes become М06 and М07; the unused 02 to 04 are not
        // filled.
        QTest::newRow("after the highest") << QStringList{"М01", "", "М05", ""} << QStringList{"М01", "М06", "М05", "М07"};
        QTest::newRow("М7 makes М08") << QStringList{"М7", ""} << QStringList{"М7", "М08"};
        QTest::newRow("other prefix ignored") << QStringList{"Мх03", ""} << QStringList{"Мх03", "М01"};
        // A code of one blank counts as missing. М1 counts as number 1, so the two empty ones get
        // М02 and М03 in list order.
        QTest::newRow("taken code skipped") << QStringList{"", "М1", " "} << QStringList{"М02", "М1", "М03"};
        // The long number stays as it is but does not count towards the highest, which is then 1,
        // so the next code is М02.
        QTest::newRow("huge digits count as 0") << QStringList{"М99999999999", "М01", ""}
                                                 << QStringList{"М99999999999", "М01", "М02"};
        QTest::newRow("three digits") << QStringList{"М123", ""} << QStringList{"М123", "М124"};
    }
    void assignCodes()
    {
        QFETCH(QStringList, materials);
        QFETCH(QStringList, expected);
        an::Book book;
        // Labour is numbered apart from the materials: Т01 is taken, so the first resource gets
        // Т02 in each row, whatever the material codes are.
        book.resources << resource(an::Kind::Labour, "", "Зидар") << resource(an::Kind::Labour, "Т01", "Общ");
        for (const QString &code : materials)
            book.resources << resource(an::Kind::Materials, code, "м");
        an::assignCodes(book);
        QCOMPARE(codesOf(book).mid(2), expected);
        QCOMPARE(codesOf(book).mid(0, 2), (QStringList{"Т02", "Т01"}));
    }
};

ZMO_TEST(TestAnBook)
#include "tst_anbook.moc"
