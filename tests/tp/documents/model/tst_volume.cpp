/*
 * Tests the volume helpers and the check that points out misplaced items in the requirements. The
 * helpers sort error codes, turn character counts into pages and build keys under which similar
 * errors coincide. The requirements check is run through reqItem() and reqCheck(), first on the
 * wording alone and then with tender texts, where the words around an item help to decide whether
 * it is reported.
 */
#include "domains/tp/documents/reqcheck.h"
#include "domains/tp/checks/volume.h"
#include "support/testmain.h"

#include <QTest>

namespace {

tp::Requirement reqItem(const QString &title, const QStringList &risks,
                        const QStringList &attributes = {}, const QStringList &aspects = {})
{
    tp::Requirement r;
    r.title = title;
    r.risks = risks;
    r.attributes = attributes;
    r.aspects = aspects;
    return r;
}

// Wraps one requirement in a list of its own. With no texts given, only the item's own wording can
// lead to a message.
QList<QString> reqCheck(const tp::Requirement &r, const QList<QString> &texts = {})
{
    tp::Requirements all;
    all.items << r;
    return tp::proveriIziskvaniata(all, texts);
}

} // namespace

class TestVolumeRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Codes must match exactly, including case and blanks. "volume-pages" is not one of them
    // despite its name.
    void volumeCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("volume");
        QTest::newRow("chapter-volume-map") << "chapter-volume-map" << true;
        QTest::newRow("topic-missing") << "topic-missing" << true;
        QTest::newRow("card-depth") << "card-depth" << true;
        QTest::newRow("capitals") << "CARD-DEPTH" << false;
        QTest::newRow("trailing space") << "card-depth " << false;
        QTest::newRow("volume-pages") << "volume-pages" << false;
        QTest::newRow("empty") << "" << false;
    }
    void volumeCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, volume);
        QCOMPARE(tp::zaObem(code), volume);
    }

    void explanation()
    {
        const QString text = tp::obemPoyasnenie();
        // The length guards the middle of the text, which the start and end checks do not reach.
        // The text begins with a blank, so it can follow another sentence directly.
        QCOMPARE(text.size(), 289);
        QVERIFY(text.startsWith(QStringLiteral(" При вариант Б обемът е задължителен")));
        QVERIFY(text.endsWith(QStringLiteral("не се заменя с кратък собствен текст.")));
    }

    // A page is 2050 characters, halves round up and the result is at least 1: 3074 gives 1, 3075
    // is exactly 1.5 pages and gives 2. The 2.5 row must give 3, which rounding halves to the even
    // number would miss.
    void pages_data()
    {
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("pages");
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("negative") << -5000 << 1;
        QTest::newRow("under half a page") << 1024 << 1;
        QTest::newRow("1.5 pages less one") << 3074 << 1;
        QTest::newRow("1.5 pages") << 3075 << 2;
        QTest::newRow("2.5 pages less one") << 5124 << 2;
        QTest::newRow("2.5 pages") << 5125 << 3;
        // Adding half a page to this count in int arithmetic would overflow, so the rounding has
        // to avoid that.
        QTest::newRow("largest int") << 2147483647 << 1047553;
    }
    void pages()
    {
        QFETCH(int, characters);
        QFETCH(int, pages);
        QCOMPARE(tp::straniciPoZnaci(characters), pages);
    }

    // Digit runs become # and white space runs become one blank, so messages that differ only in
    // their numbers share a key: "45 %" and "60 %" both turn into "# %".
    void errorKeys_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("key");
        QTest::newRow("numbers") << "chapter-volume-map" << "tp/glava-03" << "Обемът е 45 % от източниците"
                                 << "chapter-volume-map|tp/glava-03|Обемът е # % от източниците";
        QTest::newRow("white space") << "x" << "d" << "  Ред\n 12:\tлипсва   " << "x|d|Ред #: липсва";
        const QString head(105, QLatin1Char('a'));
        // The cut comes before the digits are replaced. 105 letters, "b" and a blank make 107
        // characters, so the first 110 end in "123", which becomes #. Replacing first would have
        // left room for part of the last word.
        QTest::newRow("cut at 110") << "x" << "d" << head + "b 123456 остатък" << "x|d|" + head + "b #";
        QTest::newRow("non-ASCII digits stay") << "x" << "d" << "٣ точки" << "x|d|٣ точки";
    }
    void errorKeys()
    {
        QFETCH(QString, code);
        QFETCH(QString, document);
        QFETCH(QString, message);
        QFETCH(QString, key);
        QCOMPARE(tp::greshkaKluch(code, document, message), key);
    }
};
ZMO_TEST(TestVolumeRules)

class TestRequirementsCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // „Риск от отстраняване на участник“ is kept although it speaks of removing a participant,
    // because it is itself worded as a risk. The messages come in the order risks, attributes,
    // aspects.
    void withoutTenderTexts()
    {
        const QList<QString> got = reqCheck(
            reqItem(QStringLiteral("Организация"),
                    {QStringLiteral("Участник, който не представи декларация"),
                     QStringLiteral("Риск от отстраняване на участник"),
                     QStringLiteral("Забавяне на доставките")},
                    {QStringLiteral("Графикът е в календарни дни"), QStringLiteral("Мерки за качество"),
                     QStringLiteral("В години след приемането")},
                    {QStringLiteral("Отговори с „да“ или „не“ в ЦАИС"), QStringLiteral("Опазване на околната среда")}));
        QCOMPARE(got, (QList<QString>{
                          QStringLiteral("„Участник, който не представи декларация“ (под „Организация“) е "
                                         "основание за отстраняване на офертата, не риск при "
                                         "изпълнението — махни го от „рискове:“."),
                          QStringLiteral("„Графикът е в календарни дни“ (под „Организация“) е условие за "
                                         "формата или обхвата на документа, не съставка на мярка — "
                                         "махни го от „атрибути:“."),
                          QStringLiteral("„В години след приемането“ (под „Организация“) е условие за "
                                         "формата или обхвата на документа, не съставка на мярка — "
                                         "махни го от „атрибути:“."),
                          QStringLiteral("„Отговори с „да“ или „не“ в ЦАИС“ (под „Организация“) е указание "
                                         "за попълване в платформата, не аспект на съдържанието — махни "
                                         "го от „аспекти:“."),
                      }));
        // "в години" counts only at the start of an attribute.
        QVERIFY(reqCheck(reqItem(QStringLiteral("Т"), {}, {QStringLiteral("Гаранция в години")})).isEmpty());
    }

    void contextOfTheTenderTexts()
    {
        const QString lead = QStringLiteral("Според указанията ще бъде отстранен участник, който ");
        const QString risk = QStringLiteral("не е представил план за безопасност");
        const QString attribute = QStringLiteral("Описание на организацията на площадката");
        // The only „мерки“ lies over 1600 characters before the attribute, too far away to count
        // as its context. The risk follows in capitals after extra blanks, so finding it requires
        // a search that ignores case and runs of white space.
        const QString texts = QString(700, QLatin1Char('x')) + QStringLiteral(" мерки ")
                              + QString(1600, QLatin1Char('y')) + QLatin1Char(' ') + attribute
                              + QStringLiteral(". ") + lead + QStringLiteral("  ") + risk.toUpper();
        const QList<QString> got = reqCheck(
            reqItem(QStringLiteral("Изпълнение на строителството по етапи и дейности по графика"), {risk},
                    {attribute}),
            {texts});
        // The title is longer than 50 characters, so the message must show only its first 50.
        const QString title = QStringLiteral("Изпълнение на строителството по етапи и дейности по графика").left(50);
        // The message quotes the 70 characters before the risk, trimmed, with the blanks collapsed
        // but the capitals of the document kept.
        const QString before = (attribute + QStringLiteral(". ") + lead).right(70).trimmed();
        QCOMPARE(got, (QList<QString>{
                          QStringLiteral("„%1“ (под „%2“) е основание за отстраняване на офертата, не риск "
                                         "при изпълнението (в документа стои след „…%3“) — махни го от "
                                         "„рискове:“.")
                              .arg(risk, title, before),
                          QStringLiteral("„%1“ (под „%2“) е условие за формата или обхвата на документа, "
                                         "не съставка на мярка (в документа наоколо не става дума за "
                                         "мерки) — махни го от „атрибути:“.")
                              .arg(attribute, title),
                      }));
        // A risk word in the context keeps the risk; measures within the window keep the attribute.
        const QString calm = QStringLiteral("Рискът е, че ") + lead + risk + QStringLiteral(" Мерки: ")
                             + attribute;
        QVERIFY(reqCheck(reqItem(QStringLiteral("Т"), {risk}, {attribute}), {calm}).isEmpty());
    }

    void orderAndShortItems()
    {
        // With chained arg() calls the risk would be inserted first and its own %2 then filled
        // with the title, giving „чл. 107 Първо“. Filling all places in one call leaves it as
        // written.
        tp::Requirement r = reqItem(QStringLiteral("Първо"), {QStringLiteral("чл. 107 %2")});
        r.subpoints << reqItem(QStringLiteral("Второ"), {QStringLiteral("Оферта без подпис")})
                    << reqItem(QStringLiteral("Трето"), {}, {}, {QStringLiteral("кратко")});
        tp::Requirements all;
        all.items << r;
        // "кратко" is too short to be looked up, so the platform words around it do not count.
        const QList<QString> got = tp::proveriIziskvaniata(all, {QStringLiteral("Системен въпрос: кратко")});
        // One message comes from the parent and one from its first subpoint, in document order;
        // the aspect „кратко“ adds none.
        QCOMPARE(got.size(), 2);
        // A placeholder inside an item is not filled.
        QVERIFY(got.at(0).startsWith(QStringLiteral("„чл. 107 %2“ (под „Първо“)")));
        QVERIFY(got.at(1).startsWith(QStringLiteral("„Оферта без подпис“ (под „Второ“)")));
    }
};
ZMO_TEST(TestRequirementsCheck)

#include "tst_volume.moc"
