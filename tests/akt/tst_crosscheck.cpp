// All acts of an order checked together, over one order per case: the site
// data, each act's own problems, dates, the technological order, the order
// book's deadline, attached drawings and the mandatory forms.
#include "akt/akttest.h"
#include "support/testmain.h"

#include "domains/akt/crosscheck.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QJsonObject>

using akttest::actText;

namespace {

// "docId|E|message" for an error, "docId|W|message" for a warning.
QStringList shown(const QList<akt::Finding> &findings)
{
    // Findings about the order as a whole have an empty docId, so their lines begin with "|W|".
    QStringList out;
    for (const akt::Finding &f : findings)
        out.append(f.docId + (f.error ? QStringLiteral("|E|") : QStringLiteral("|W|")) + f.message);
    return out;
}

// The double space in the name is needed: the case on white space compares it with a single space.
// Collapsing it would leave that case testing nothing.
const char kSite4[] = "## Строеж\nСтроеж: Склад  Юг\nКатегория: 4\n";

// An empty date leaves its section out altogether, so sections("", "01.03.2024") gives an act with
// section II alone.
QString sections(const QString &first, const QString &second)
{
    QString text;
    if (!first.isEmpty())
        text += QStringLiteral("## Раздел I\nДата: %1\nАдрес: ул. Роза 5\n").arg(first);
    if (!second.isEmpty())
        text += QStringLiteral("## Раздел II\nДата: %1\nЛиния: по ПУП\n").arg(second);
    return text;
}

} // namespace

// checkActs reads the documents of an order from its store and returns findings; the tests compare
// these as the flat lines made by shown.
class TestCrossCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(akttest::useStubCatalogue()); }

    void emptyOrder()
    {
        // With no documents there are just the two warnings about the whole order. An unknown
        // category gives its own warning in place of a list of missing forms, and the comparison
        // fixes the order of the two.
        akttest::ActsOrder o;
        QCOMPARE(shown(akt::checkActs(o.store.get(), o.order)),
                 (QStringList{QStringLiteral("|W|Няма „Строеж и участници“ — актовете не могат да се попълват оттам (set_site_data)."),
                              QStringLiteral("|W|Категорията на строежа не е известна — задължителните образци (чл. 2, "
                                             "ал. 2) не са проверени. Запиши „Категория:“ в „Строеж и участници“.")}));
        // A null store is accepted and also yields two findings.
        QCOMPARE(akt::checkActs(nullptr, o.order).size(), 2);
    }

    void findings_data()
    {
        // Each row lists ids and texts in turn. An expected entry is a complete line from shown,
        // while an absent entry is only a part of one. Findings in neither column are tolerated,
        // so a row need not mention, say, the mandatory forms still missing.
        QTest::addColumn<QStringList>("docs"); // id, text, …
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent"); // in no finding
        const QString site = QString::fromUtf8(kSite4);

        // Form 5 has to come before form 6, but 1 March is after 28 February. The warning goes to
        // act 5 alone, without a mirrored one on act 6. As plain text "01.03.2024" sorts before
        // "28.02.2024", so the dates must be compared as dates.
        QTest::newRow("technological order")
            << QStringList{"akt-danni", site, "akt/5-01", actText("5", 1, "01.03.2024"), "akt/6-01", actText("6", 1, "28.02.2024")}
            << QStringList{"akt/5-01|W|Акт обр. 5 № 1 (01.03.2024) е след Акт обр. 6 № 1 (28.02.2024), а по технологичния ред е преди него"}
            << QStringList{"akt/6-01|W|Акт обр. 6"};
        // Both dates are 5 March, and equal dates do not break the order. Compared as text,
        // "5.3.2024" would sort after "05.03.2024" and give a false warning.
        QTest::newRow("one-digit dates are the same dates")
            << QStringList{"akt-danni", site, "akt/5-01", actText("5", 1, "5.3.2024"), "akt/6-01", actText("6", 1, "05.03.2024")}
            << QStringList{} << QStringList{"технологичния"};
        // From 1 March to 4 March is exactly 3 days, which is still in time. The count starts at
        // the date of section II, as the protocol has no date of its own here.
        QTest::newRow("order book in time")
            << QStringList{"akt-danni", site, "akt/2-01", actText("2", 1, "", sections("", "01.03.2024")),
                           "akt/4-01", actText("4", 1, "", "## Полета\nДата на заверката: 4.3.2024\n")}
            << QStringList{} << QStringList{"Заповедната книга"};
        // From 1 March to 6 March is 5 days, over the limit of 3. The warning is attached to the
        // order book, not to the protocol, and must not appear a second time as a breach of the
        // technological order.
        QTest::newRow("order book late")
            << QStringList{"akt-danni", site, "akt/2-01", actText("2", 1, "", sections("", "01.03.2024")),
                           "akt/4-01", actText("4", 1, "", "## Полета\nДата на заверката: 06.03.2024\n")}
            << QStringList{"akt/4-01|W|Заповедната книга е заверена 5 дни след раздел II на Протокол обр. 2 № 1 — "
                           "срокът е 3 дни (чл. 7, ал. 3, т. 4)"}
            << QStringList{"технологичния"};
        // Category 4 requires 2/2а, 3, 4, 7, 12, 14 and 15. Form 2а satisfies the first entry, so
        // only 15 is left to report.
        QTest::newRow("mandatory forms of category 4")
            << QStringList{"akt-danni", site, "akt/2а-01", actText("2а", 1, "1.3.2024"), "akt/3-01", actText("3", 1, "2.3.2024"),
                           "akt/4-01", actText("4", 1, "1.3.2024"), "akt/7-01", actText("7", 1, "3.3.2024"),
                           "akt/12-01", actText("12", 1, "4.3.2024"), "akt/14-01", actText("14", 1, "5.3.2024")}
            << QStringList{"|W|Задължителни за 4 категория по чл. 2, ал. 2, още не съставени: 15 (10 и 11 — при спиране и "
                           "продължаване на строителството, 16 — когато се назначава ДПК, 17 — когато се изисква "
                           "72-часова проба)."}
            << QStringList{"Няма „Строеж"};
        // An id naming a form outside the catalogue: that error alone, and
        // the act counts for no mandatory form.
        QTest::newRow("id of an unknown form")
            << QStringList{"akt-danni", QStringLiteral("## Строеж\nКатегория: VI\n"), "akt/18-01",
                           actText("2", 1, "", sections("", "1.3.2024"))}
            << QStringList{"akt/18-01|E|akt/18-01: непознат образец",
                           "|W|Задължителни за 6 категория по чл. 2, ал. 2, още не съставени: 2 (само раздел II) (10 и 11 — при "
                           "спиране и продължаване на строителството, 16 — когато се назначава ДПК, 17 — когато се "
                           "изисква 72-часова проба)."}
            << QStringList{"akt/18-01|W|"};
        // Without akt-danni the category is taken from the parameters. VI needs only form 2 with
        // section II, which is there, so neither category warning appears, but the missing site
        // data is still told.
        QTest::newRow("category from the parameters")
            << QStringList{"params", ParamsDocument::render({{QStringLiteral("Наименование"), QStringLiteral("Склад")},
                                                             {QStringLiteral("Категория на строежа"), QStringLiteral("VI")}}),
                           "akt/2-01", actText("2", 1, "", sections("", "1.3.2024"))}
            << QStringList{"|W|Няма „Строеж и участници“ — актовете не могат да се попълват оттам (set_site_data)."}
            << QStringList{"Задължителни", "Категорията"};
        // The files are the inputs set up in findings(). plan.pdf has 2 pages, so page 3 is an
        // error and page 2 is not. nopages.pdf has no page count to check against, so page 9
        // passes without a finding.
        QTest::newRow("drawings")
            << QStringList{"akt-danni", site, "akt/12-01",
                           actText("12", 1, "1.3.2024", "## Приложения\n- чертеж: plan.pdf, стр. 3\n- чертеж: plan.pdf, стр. 2\n"
                                                        "- чертеж: other.pdf, стр. 1\n- чертеж: opis.docx, стр. 1\n"
                                                        "- чертеж: nopages.pdf, стр. 9\n- документ: опис\n")}
            << QStringList{"akt/12-01|E|Акт обр. 12 № 1: „plan.pdf“ има 2 страници, а не 3",
                           "akt/12-01|E|Акт обр. 12 № 1: няма прикачен чертеж „other.pdf“",
                           "akt/12-01|E|Акт обр. 12 № 1: „opis.docx“ не е PDF"}
            << QStringList{"nopages"};
        // A date in the right shape that the calendar does not have is told,
        // not silently left out of the ordering checks.
        QTest::newRow("impossible date")
            << QStringList{"akt-danni", site, "akt/5-01", actText("5", 1, "31.02.2024")}
            << QStringList{"akt/5-01|W|Акт обр. 5 № 1: датата „31.02.2024“ не съществува в календара"}
            << QStringList{"няма дата"};
        // Section II is dated 9 May, a day before section I. The name differs from the site data
        // by a small first letter, so case counts as a difference.
        QTest::newRow("section dates and site values")
            << QStringList{"akt-danni", site, "akt/2-01",
                           actText("2", 1, "", QStringLiteral("## Полета\nСтроеж: склад Юг\nПредставител на строителя: Иван\n")
                                                   + sections("10.05.2024", "09.05.2024"))}
            << QStringList{"akt/2-01|W|Протокол обр. 2 № 1: раздел II е с дата преди раздел I",
                           "akt/2-01|W|Протокол обр. 2 № 1: „Строеж“ се различава от „Строеж и участници“"}
            << QStringList{"нито един раздел"};
        // Склад Юг with one space equals the site's name with two. The two empty fields are named
        // in one warning, the sectioned one with its prefix, and no field of section I, which this
        // act leaves out, is among them.
        QTest::newRow("white space is no difference")
            << QStringList{"akt-danni", site, "akt/2-01",
                           actText("2", 1, "", QStringLiteral("## Полета\nСтроеж: Склад Юг\n") + sections("", "09.05.2024"))}
            << QStringList{"akt/2-01|W|Протокол обр. 2 № 1: 2 непопълнени полета — Представител на строителя, II/Геодезист към надзора"}
            << QStringList{"се различава"};
        // An act still to be filled in gets warnings only; the absent "|E|" forbids an error on
        // any document.
        QTest::newRow("no date, nothing filled")
            << QStringList{"akt-danni", site, "akt/2-01", actText("2", 1, "")}
            << QStringList{"akt/2-01|W|Протокол обр. 2 № 1: няма дата",
                           "akt/2-01|W|Протокол обр. 2 № 1: нито един раздел не е попълнен"}
            << QStringList{"|E|"};
    }
    void findings()
    {
        QFETCH(QStringList, docs);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        // A new order for each row keeps the documents of one case out of the next.
        akttest::ActsOrder o;
        // The inputs differ on purpose: a PDF with 2 pages, a file that is no PDF, and a PDF
        // without a page count. The drawings row depends on these names and numbers.
        QVERIFY(o.setInputs({QJsonObject{{"id", "i1"}, {"name", "plan.pdf"}, {"file", "входни/plan.pdf"}, {"format", "pdf"}, {"pages", 2}},
                             QJsonObject{{"id", "i2"}, {"name", "opis.docx"}, {"file", "входни/opis.docx"}, {"format", "docx"}},
                             QJsonObject{{"id", "i3"}, {"name", "nopages.pdf"}, {"file", "входни/nopages.pdf"}, {"format", "pdf"}}}));
        // Takes the ids and texts in pairs; a failed write ends the row with the store's own
        // message, before any finding is looked at.
        for (qsizetype i = 0; i + 1 < docs.size(); i += 2) {
            QString error;
            QVERIFY2(o.write(docs.at(i), docs.at(i + 1), &error), qPrintable(error));
        }
        const QStringList found = shown(akt::checkActs(o.store.get(), o.order));
        // The whole line must occur exactly once, so a finding reported twice fails just like a
        // missing one, and the failure prints all that was found.
        for (const QString &line : expected)
            QVERIFY2(found.count(line) == 1, qPrintable(line + QStringLiteral("\n— in —\n") + found.join(u'\n')));
        // The search covers the id and the severity mark as well as the message, which is what
        // lets a row forbid "|E|" or "akt/18-01|W|".
        for (const QString &line : found)
            for (const QString &part : absent)
                QVERIFY2(!line.contains(part), qPrintable(line));
    }
};

ZMO_TEST(TestCrossCheck)
#include "tst_crosscheck.moc"
