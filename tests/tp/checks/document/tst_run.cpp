/*
 * Runs the whole proposal check, tp::p5::proveri, on small .docx packages written to a temporary
 * folder and compares its findings word for word. A test fills a Vhod with foreign or own names,
 * check() saves the fixture and runs the check on its path, and lines() flattens the Nahodka
 * entries so that one comparison covers their fields and their order. The foreign-name filter and
 * the deadline choice are called directly, without a document. Qt Test runs each _data slot before
 * the slot it feeds.
 */
#include "checkrun.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using docxpaket::Docx;
using docxpaket::p;
using p5test::sadarzhanie;

class TestP5Proveri : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before each file name is made, so the fixtures become tp1.docx, tp2.docx and so on,
    // and none overwrites another in the shared folder.
    int m_count = 0;

    // Takes vhod by value because it sets docx itself; a path given by the caller is overwritten.
    tp::p5::Rezultat check(const Docx &docx, tp::p5::Vhod vhod = {})
    {
        vhod.docx = m_dir.filePath(QStringLiteral("tp%1.docx").arg(++m_count));
        if (!docxpaket::zapishi(vhod.docx, docx.paket()))
            qFatal("fixture not written");
        return tp::p5::proveri(vhod);
    }

    // Joins kind, severity, place and text in this order; the expected strings in this class are
    // written in the same form.
    static QStringList lines(const tp::p5::Rezultat &r)
    {
        QStringList out;
        for (const tp::p5::Nahodka &n : r.nahodki)
            out << QStringList{n.vid, n.tezhest, n.kade, n.tekst}.join(QStringLiteral(" | "));
        return out;
    }

private Q_SLOTS:
    // Blank entries and entries that hold an own name or lie inside one, in
    // any case, are dropped; repeats stay.
    void foreignNameList()
    {
        const QStringList own{QStringLiteral("стара загора"), QStringLiteral("община казанлък")};
        // "Община СТАРА Загора" holds an own name and "Казанлък" lies inside one, so both go.
        // "Пловдив" comes back with its leading space: the entries are not trimmed.
        QCOMPARE(tp::p5::chuzhdiZaTarsene({QStringLiteral("Община СТАРА Загора"), QStringLiteral("Казанлък"),
                                           QStringLiteral("  "), QStringLiteral(" Пловдив"), QStringLiteral(" Пловдив")},
                                          own),
                 (QStringList{QStringLiteral(" Пловдив"), QStringLiteral(" Пловдив")}));
    }

    void deadline_data()
    {
        QTest::addColumn<QJsonObject>("grafik");
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("expected"); // -1: none
        const auto g = [](const QJsonValue &v) { return QJsonObject{{"zadachi", QJsonArray()}, {"srok_dni", v}}; };
        QTest::newRow("cut toward zero") << g(120.9) << 0 << 120;
        QTest::newRow("the input's own wins") << g(120) << 90 << 90;
        QTest::newRow("zero") << g(0) << 0 << -1;
        QTest::newRow("false") << g(false) << 0 << -1;
        QTest::newRow("empty text") << g("") << 0 << -1;
        QTest::newRow("missing") << QJsonObject{{"zadachi", QJsonArray()}} << 0 << -1;
        // Text that is no number, like a number past the range, yields the deadline 0, whereas 0,
        // false and empty text yield none at all.
        QTest::newRow("text, not a number") << g("сто") << 0 << 0;
        QTest::newRow("past the range") << g(1e300) << 0 << 0;
        QTest::newRow("no schedule") << QJsonObject() << 45 << 45;
    }

    void deadline()
    {
        QFETCH(QJsonObject, grafik);
        QFETCH(int, own);
        QFETCH(int, expected);
        tp::p5::Vhod vhod;
        // 0 in the "own" column means that the input gives no deadline; srokDni then stays unset.
        if (own)
            vhod.srokDni = own;
        const std::optional<int> srok = tp::p5::srokNaProverkata(vhod, grafik);
        // No result becomes -1, which keeps it apart from a deadline of 0.
        QCOMPARE(srok.value_or(-1), expected);
    }

    void unreadableProposal()
    {
        // A foreign name and a kss path are set as well, yet the result carries nothing but
        // greshkaDocx: the lists are empty and both counters are zero.
        tp::p5::Vhod vhod;
        vhod.docx = m_dir.filePath(QStringLiteral("missing.docx"));
        vhod.chuzhdi = QStringList{QStringLiteral("Пловдив")};
        vhod.kss = m_dir.filePath(QStringLiteral("kss.xls"));
        const tp::p5::Rezultat r = tp::p5::proveri(vhod);
        QCOMPARE(r.greshkaDocx, QStringLiteral("файлът не се отваря като .docx"));
        QVERIFY(r.nahodki.isEmpty() && r.akti.isEmpty() && r.aktiMesta.isEmpty() && r.belezhki.isEmpty());
        QCOMPARE(r.greshki(), 0);
        QCOMPARE(r.vnimanie(), 0);
    }

    void foreignAndDesignations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("findings");
        // Two spaces in the text match the single space of the name; the finding quotes the name
        // as given and the excerpt as written.
        QTest::newRow("foreign name with other spacing")
            << "Обектът е в гр.Стара  Загора."
            << QStringList{"Чуждо име | ГРЕШКА | текст | „Стара Загора“: Обектът е в гр.Стара  Загора."};
        QTest::newRow("every occurrence") << "Стара Загора и СТАРА ЗАГОРА"
                                          << QStringList{"Чуждо име | ГРЕШКА | текст | „Стара Загора“: Стара Загора и СТАРА ЗАГОРА",
                                                         "Чуждо име | ГРЕШКА | текст | „Стара Загора“: Стара Загора и СТАРА ЗАГОРА"};
        QTest::newRow("designation with a number")
            << "Обект [ОБЕКТ 2] в срок"
            << QStringList{"Обозначение от базата | ГРЕШКА | текст | „[ОБЕКТ 2]“ не е заменено с данните на поръчката: "
                           "Обект [ОБЕКТ 2] в срок"};
        QTest::newRow("not designations") << "[ОБЕКТ2] и [ИМЕНА] и [обект]" << QStringList();
        // The designation stands first in the text, but the foreign name is still reported before
        // it.
        QTest::newRow("names come first")
            << "[ФИРМА] от Стара Загора"
            << QStringList{"Чуждо име | ГРЕШКА | текст | „Стара Загора“: [ФИРМА] от Стара Загора",
                           "Обозначение от базата | ГРЕШКА | текст | „[ФИРМА]“ не е заменено с данните на поръчката: "
                           "[ФИРМА] от Стара Загора"};
    }

    // Without own names the settlement check does not run: only the foreign
    // name is an error.
    void foreignAndDesignations()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, findings);
        tp::p5::Vhod vhod;
        vhod.chuzhdi = QStringList{QStringLiteral("Стара Загора")};
        QCOMPARE(lines(check(Docx(p(text) + sadarzhanie()), vhod)), findings);
    }

    // A settlement that is not an own name is reported once, at the first
    // place in reading order (the body before the headers); an own one, or
    // one inside an own name, never; the excerpt is 40 characters wide.
    void settlements()
    {
        tp::p5::Vhod vhod;
        vhod.svoi = QStringList{QStringLiteral("Община Казанлък"), QStringLiteral("Шипка")};
        // The match "Община Сливен" ends at character 36, so an excerpt reaching 40 characters
        // further ends at 76, hence left(76) and the ellipsis below. Only 23 characters precede
        // the match, so nothing is cut on the left.
        const QString longer = QStringLiteral("Доставката минава през Община Сливен и ") + QString(50, u'ж');
        const tp::p5::Rezultat r =
            check(Docx(p(QStringLiteral("Обектът е в с. Казанлък до гр.Шипка.")) + p(longer)
                       + p(QStringLiteral("Път към гр. „Ловеч и гр. Сливен")) + p(QStringLiteral("и гр. Стара Загора-Изток"))
                       + sadarzhanie())
                      .chast(QStringLiteral("header1"), p(QStringLiteral("гр. Сливен"))),
                  vhod);
        // "Сливен" is known by its name without the prefix: once "Община Сливен" is reported, "гр.
        // Сливен" in the body and in header1 adds nothing. The stray opening quote stays in the
        // quoted "Ловеч" match, while "-Изток" does not.
        QCOMPARE(lines(r), (QStringList{
                               QStringLiteral("Населено място/община | ВНИМАНИЕ | текст | „Община Сливен“ не е в svoi.txt – "
                                              "чуждо ли е?: ")
                                   + longer.left(76) + QStringLiteral("…"),
                               QStringLiteral("Населено място/община | ВНИМАНИЕ | текст | „гр. „Ловеч“ не е в svoi.txt – "
                                              "чуждо ли е?: Път към гр. „Ловеч и гр. Сливен"),
                               QStringLiteral("Населено място/община | ВНИМАНИЕ | текст | „гр. Стара Загора“ не е в "
                                              "svoi.txt – чуждо ли е?: и гр. Стара Загора-Изток"),
                           }));
        QCOMPARE(r.greshki(), 0);
        QCOMPARE(r.vnimanie(), 3);
        const tp::p5::Rezultat header = check(Docx(p(QStringLiteral("Няма град тук.")) + sadarzhanie())
                                                  .chast(QStringLiteral("header1"), p(QStringLiteral("с. Ямбол"))),
                                              vhod);
        QCOMPARE(lines(header), QStringList{QStringLiteral("Населено място/община | ВНИМАНИЕ | header1 | „с. Ямбол“ не е в "
                                                           "svoi.txt – чуждо ли е?: с. Ямбол")});
    }
};

// Q_OBJECT stands in a .cpp file, so the moc output has to be included below, after the class is
// defined.
ZMO_TEST(TestP5Proveri)

#include "tst_run.moc"
