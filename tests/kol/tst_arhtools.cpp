// check_architecture through the tool executor over a real order store, and
// the store's refusal of architecture books with check errors.
#include "domains/kol/arhreport.h"
#include "domains/kol/documents.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"

#include <QFile>
#include <QtTest>

namespace arhtools {

// Gives an empty text when the file can't be opened. The data is UTF-8, which matters for the
// Cyrillic names and the signs in the golden book.
QString readData(const QString &name)
{
    QFile f(QStringLiteral(ZMO_KS_DATA_DIR "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

const QString kSheets = QStringLiteral(
    "# Количества — част Архитектура\n\n## Листове\n\n"
    "| Лист | Файл | Стр. | m/pt |\n|---|---|---|---|\n| А1 | plan.pdf | 1 | 0,01 |\n\n");

// Closes the answer for a book without errors. It starts with a line break because it is appended
// straight to the last line of the report.
const QString kHint = QStringLiteral(
    "\nКажи на потребителя, че може да изтегли количествата с бутона под този инструмент — "
    "„Запази в Zamrik…“ (.zmq за „Zamrik Количества“: чертежите с маркировките, по страница за "
    "всеки раздел; отворите са отделен предмет „<вид> — отвори“). Ти не записваш файлове.");

// Lays the text into the order folder as a hand edit would, past the
// store's validation; the document gets a version first.
void layByHand(OrderToolsFixture &f, const QString &text)
{
    // QVERIFY in a helper leaves just the helper, so after a failure here the calling test runs on
    // with the old text.
    QVERIFY(f.write(QStringLiteral("kola"), kSheets));
    QFile file(f.store->documentPath(f.order, QStringLiteral("kola")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is closed when the function ends, which flushes the text before the tool reads it.
    file.write(text.toUtf8());
}

// The fixture gives each test its own order store. Books enter it through the store, which
// validates them, or through layByHand when a test needs a book that the store would refuse.
class TestArhTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noOrderOrNothingYet()
    {
        OrderToolsFixture f;
        // The key belongs to no order, so the tool has to stop before it looks for a document.
        ToolResult r = f.runIn(QStringLiteral("няма-такава"), "check_architecture", {});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QString("Чатът не е към поръчка."));
        // A book with sheets but no items is valid for the store, yet the tool still answers that
        // there are no markups.
        QVERIFY(f.write("kola", kSheets));
        r = f.run("check_architecture", {});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QString("Още няма маркировки на архитектурата."));
        // The tool takes no parameters, and an unexpected one is refused instead of ignored.
        QVERIFY(f.run("check_architecture", jsonObject(R"({"part":"a"})")).text.startsWith("Невалиден вход"));
    }

    // The golden book: masonry on two levels with an opening, a roof and
    // windows on А1, and А3 without markups.
    void report()
    {
        OrderToolsFixture f;
        QVERIFY(f.write("kola", readData("architecture-book.golden.md")));
        const ToolResult r = f.run("check_architecture", {});
        QVERIFY2(!r.isError, qPrintable(r.text));
        const kol::ArhBook book = kol::loadArh(f.store.get(), f.order);
        // Built from the stored book, so this fixes how the tool joins its parts; the lines
        // compared below fix the figures themselves.
        QCOMPARE(r.text, kol::arhReport(book)
                             + "\nЛистове без маркировки: А3 (нормално за разрези и детайли)."
                             + kHint);
        const QStringList lines = r.text.split('\n');
        // The numbers agree with each other: 12.5 − 2.52 = 9.98 m² net, split into 4.98 and 5 by
        // level.
        QCOMPARE(lines.mid(0, 7),
                 QStringList({"Листове: 2, маркировки: 6.", "Зидарии:",
                              "- Зидария 12 см: бруто 12,5 m², отвори 2,52 m², нето 9,98 m² (обем "
                              "1,5 m³) · по нива: 1 етаж 4,98; 2 етаж 5",
                              "Покриви:",
                              "- Топлоизолация XPS 5 см: 23,5 m² (обем 1,175 m³; обрамчване 1,15 m²)",
                              "- Обшивка по ската: 8,06 m", "Дограма:"}));
        QCOMPARE(lines.at(7), QString("- Прозорец ② 90/210: 4 бр. (7,56 m² по размера)"));
        QCOMPARE(r.detail, QString("6 маркировки · 3 раздела"));
        QCOMPARE(r.ui, (QVariantMap{{"actions", QVariantList{"open-kola", "save-zmq-arh"}}}));
        // These lines carry the errors for the card, so a book without errors leaves them empty.
        QVERIFY(r.lines.isEmpty());
    }

    // Ten errors laid by hand: all in the report, eight on the card, no
    // buttons; a sheet named in another case still counts as used.
    void reportWithErrors()
    {
        OrderToolsFixture f;
        QString text = kSheets + "## Настилки\n| № | Ниво | Вид | Лист | Начин | Точки |\n|---|---|---|---|---|---|\n";
        // Triangles 10 pt wide, one to every 20 pt (20…30, 40…50 and so on), so none overlap and
        // the missing level is the one error of each row.
        for (int i = 1; i <= 10; ++i)
            text += QStringLiteral("| %1 |  | Гранит | а1 | площ | %2 0; %3 0; %3 10 |\n")
                        .arg(i)
                        .arg(i * 20)
                        .arg(i * 20 + 10);
        layByHand(f, text);
        const ToolResult r = f.run("check_architecture", {});
        // Errors in the book are a result of the check, not a failure of the tool.
        QVERIFY(!r.isError);
        QCOMPARE(r.text.count("\nГРЕШКА: "), 10);
        QVERIFY(!r.text.contains("Кажи на потребителя"));
        QVERIFY(!r.text.contains("Листове без маркировки"));
        // The card is cut at eight lines, while the detail below still gives the full number of
        // errors.
        QCOMPARE(r.lines.size(), 8);
        QCOMPARE(r.lines.first(), QString("№ 1 (Гранит, без ниво): без ниво."));
        QCOMPARE(r.detail, QString("10 маркировки · 1 раздела · грешки 10"));
        QVERIFY(r.ui.isEmpty());
    }

    // The store refuses a book with check errors, and its reader's
    // messages; warnings pass.
    void validation()
    {
        OrderToolsFixture f;
        // An opening is readable in any group, but roofs do not take that method, so the refusal
        // comes from the check and not from the reader.
        const QString roofOpening = kSheets + "## Покриви\n| № | Ниво | Вид | Лист | Начин | Височина | Точки |\n"
                                              "|---|---|---|---|---|---|---|\n"
                                              "| 1 | покрив | Капандура | А1 | отвор | 1 | 0 0; 90 0 |\n";
        QString error;
        QVERIFY(!f.store->write(f.order, "kola", roofOpening, "тест", "тест", 0, &error));
        QVERIFY2(error.startsWith("Документът „Количества — част Архитектура“ не е записан: "), qPrintable(error));
        QVERIFY2(error.contains("в „Покриви“ начинът „отвор“ не се ползва (само площ, стена, линия, "
                                "брой)"),
                 qPrintable(error));
        QStringList errors;
        // Here the reader's own message is enough to refuse the book, although it contains no
        // items to check.
        QVERIFY(!f.store->type("kola")->validate(kSheets + "## Плочки\n", &errors));
        QVERIFY(errors.value(0).startsWith("Ред 9: непознат раздел „Плочки“"));
        // A thickness of 25 m gives just a warning, so the book is accepted; the caller may pass
        // no list for the errors.
        QVERIFY(f.store->type("kola")->validate(
            kSheets + "## Зидарии\n| № | Ниво | Вид | Лист | Начин | Височина | Дебелина | Точки |\n"
                      "|---|---|---|---|---|---|---|---|\n| 1 | 1 | З | А1 | стена | 2,8 | 25 | 0 0; 9 0 |\n",
            nullptr));
    }
};

ZMO_TEST(TestArhTools)

} // namespace arhtools

#include "tst_arhtools.moc"
