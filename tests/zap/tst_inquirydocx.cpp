// The inquiry's Word letter: its chapters in the assembler's Markdown (the
// fixed sequence, the positions table, plain texts, the figures with their
// page and orientation markers), the failures, and the file as saved by the
// orders model's exporter with the built-in template: its text, the notice,
// an outside reader (python-docx), well-formed parts and checked-in files.
#include "domains/zap/inquirydocx.h"
#include "formats/ainotice.h"
#include "formats/docxreader.h"
#include "formats/zipreader.h"
#include "models/exporters.h"
#include "ordertools/fixture.h"
#include "resources/shabloni/shabloni.h"
#include "support/golden.h"
#include "support/testmain.h"
#include "zapfixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace zap;

namespace {

// Gives an empty array when the file cannot be opened, which initTestCase() turns into a clear
// failure at the start. ResultExporters takes this function by its address, so its signature has
// to stay as it is.
QByteArray builtinTemplate()
{
    QFile f(shabloni::builtinTemplatePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file that cannot be opened gives empty bytes, and the checks on its text then fail.
QByteArray savedBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assembler's input for an inquiry of no order (the cover stays empty).
tp::AssembleInput inputOf(const Zapitvane &z, QString *error = nullptr, int *figures = nullptr)
{
    // The folder is deleted when this function returns, so a caller that needs the picture files
    // themselves has to keep a folder of its own and call docxInput() directly.
    QTemporaryDir dir;
    tp::AssembleInput in;
    // After a failure the chapters are emptied, so that a test cannot go on with a half-built
    // letter; chapter() then answers with its placeholder.
    if (!docxInput(nullptr, QString(), z, builtinTemplate(), dir.path(), &in, error, figures))
        in.chapters.clear();
    return in;
}

// The placeholder names the key, so a failed comparison shows which chapter was not there. A check
// that some text is absent would pass on the placeholder, so it needs a positive check of the same
// chapter beside it.
QString chapter(const tp::AssembleInput &in, const QString &key)
{
    for (const tp::AssembleChapter &c : in.chapters)
        if (c.id == QStringLiteral("zapitvane/") + key)
            return c.markup;
    return QStringLiteral("(no chapter %1)").arg(key);
}

// Serves the obligations and the requirements alike, as both lists take the same record. The
// fields after the text are filled because the store refuses a record with an empty basis, source
// or quote.
Zadalzhenie record(const char *id, const QString &tekst)
{
    return {QString::fromUtf8(id), tekst, QStringLiteral("Договор, чл. 12"), QStringLiteral("dogovor.docx"),
            QStringLiteral("поддържа чистотата")};
}

// The figure's source is a drawing, so the test has to put a drawing of that name into the fake
// sources first; otherwise building the letter fails with the figure's id.
Figura scheme(const QString &id, const QString &drawing, const QString &caption = QStringLiteral("Улук"))
{
    Figura f;
    f.id = id;
    f.nadpis = caption;
    f.chertezh = drawing;
    f.poyasnenie = QStringLiteral("Наклонът към воронките.");
    return f;
}

// The sheet's width and height are enough here, because their ratio decides the page's orientation
// and the picture's width.
det::StoredDrawing sheetOf(double w, double h)
{
    det::StoredDrawing d;
    d.document.sheetWidth = w;
    d.document.sheetHeight = h;
    return d;
}

// The figure chapter's markers, headings and picture lines, in order.
QStringList figureOutline(const QString &markup)
{
    QStringList out;
    // The explanations and source lines are left out, so the result shows just how page markers,
    // headings and pictures follow one another. The chapter's own heading begins with a single "#"
    // and is not taken.
    for (const QString &l : markup.split('\n'))
        if (l.startsWith(QLatin1String("<!--")) || l.startsWith(QLatin1String("## ")) || l.startsWith(QLatin1String("![")))
            out << l;
    return out;
}

// The text of a DOCX as its reader gives it.
QString docxText(const QByteArray &bytes)
{
    // The reader gives the headings as lines with "#" in front, which the tests use to count them
    // and to check their order.
    const ZipReader zip(bytes);
    return docx::bodyText(zip).text;
}

// The whole inquiry of the golden files: every chapter, one drawn scheme.
Zapitvane letterInquiry()
{
    // The golden files are made from these values, so a change here calls for regenerating them.
    // The drawing "ulk" has to be among the fake sources before the letter is built.
    Zapitvane z = zapfix::roofInquiry();
    z.srok_oferta = QStringLiteral("15.05.2025");
    z.validnost = QStringLiteral("60 дни");
    z.kontakt = QStringLiteral("инж. Петров, 0888 123 456");
    z.srokove = QStringLiteral("Начало: 01.06.2025\nКрай: 30.06.2025");
    // The bar in the name must reach the letter as a slash, which saved() looks for both in the
    // text and in a table cell.
    z.pozicii << Pozicia{QStringLiteral("2.2"), QStringLiteral("Грунд | битумен"), QStringLiteral("кг"), 0.125,
                         QStringLiteral("Покрив")}
              << Pozicia{QStringLiteral("3.1"), QStringLiteral("Улук"), QStringLiteral("м"), 24, QStringLiteral("Отводняване")};
    z.zadalzhenia = {record("З-01", QStringLiteral("Подизпълнителят поддържа площадката чиста.\nВсеки ден."))};
    z.iziskvania = {record("И-01", QStringLiteral("Мембрана с дебелина 4 мм."))};
    z.figuri = {scheme(QStringLiteral("Ф-01"), QStringLiteral("ulk"), QStringLiteral("Схема на улука [по ос А]"))};
    z.chertezhi = {{QStringLiteral("plan.pdf"), 3, QStringLiteral("Разрез")},
                   {QStringLiteral("detaili.pdf"), 0, QStringLiteral("Всички детайли")}};
    return z;
}

} // namespace

class TestZapDocx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other tests. Without the template they would fail too, but with
    // errors that do not point to the cause.
    void initTestCase() { QVERIFY(!builtinTemplate().isEmpty()); }

    void chapterSequence()
    {
        Zapitvane z = zapfix::roofInquiry();
        z.zadalzhenia = {record("З-01", QStringLiteral("Почиства."))};
        tp::AssembleInput in = inputOf(z);
        QStringList keys;
        for (const tp::AssembleChapter &c : in.chapters)
            keys << QStringLiteral("%1 %2").arg(c.number).arg(c.id);
        // The numbers run without gaps over the chapters that are present: with no requirements,
        // terms, figures or drawings, the offer comes directly after the obligations and is number
        // 4.
        QCOMPARE(keys, (QStringList{"1 zapitvane/obhvat", "2 zapitvane/pozicii", "3 zapitvane/zadalzhenia",
                                    "4 zapitvane/oferta"}));
        QCOMPARE(in.cover.zaglavie, QStringLiteral("ЗАПИТВАНЕ ЗА ОФЕРТА"));
        // The cover has the subject in capitals, while the first chapter keeps it as written.
        QCOMPARE(in.cover.podzaglavie, QStringLiteral("ХИДРОИЗОЛАЦИЯ НА ПОКРИВ"));
        QCOMPARE(in.cover.obekt, QStringLiteral("Училище"));
        // A single line break in the scope becomes an empty line, because Markdown would otherwise
        // join the two lines into one paragraph.
        QCOMPARE(chapter(in, "obhvat"), QStringLiteral("# Предмет и обхват на запитването\n\n**Обект:** Училище\n\n"
                                                       "**Предмет на запитването:** Хидроизолация на покрив\n\n"
                                                       "Цялата хидроизолация\n\nбез ламарините\n"));
        // The group is not a column here as it is in the inquiry's text form; it becomes a bold
        // row of its own above its positions.
        QCOMPARE(chapter(in, "pozicii"),
                 QStringLiteral("# Количества\n\nКоличествата са по количествената сметка на обекта. Единичните "
                                "цени и стойностите се попълват в приложената бланка за оферта (Excel).\n\n"
                                "Таблица: Количества по запитването\n| № | Наименование | М-ка | К-во |\n"
                                "|---|---|---|---|\n| | **Покрив** | | |\n| 2.1 | Битумна мембрана | м2 | 540 |\n"));
        // The cut passes over the first four lines, which are the heading, the introduction and
        // the empty line after each, and compares the rest of the chapter.
        QCOMPARE(chapter(in, "zadalzhenia").section('\n', 4),
                 QStringLiteral("**З-01.** Почиства.\n\n*Основание: Договор, чл. 12.*\n"));
        // No figures: nothing appended before the offer.
        QVERIFY(!chapter(in, "zadalzhenia").contains(QStringLiteral("<!--")));

        // A blank object and subject: the order's object stays, no object line.
        z.obekt = QStringLiteral("  ");
        z.predmet.clear();
        in = inputOf(z);
        // An empty subject is not an error at this point: the letter is still built, with an empty
        // subtitle and nothing after the label. The trailing line break in the expected text comes
        // from the empty fourth line of the cut.
        QCOMPARE(in.cover.podzaglavie, QString());
        QCOMPARE(chapter(in, "obhvat").section('\n', 0, 3),
                 QStringLiteral("# Предмет и обхват на запитването\n\n**Предмет на запитването:** \n"));
    }

    // Group rows before the first position of a group, none for the
    // ungrouped; cells on one line, without bars.
    void positionsTable()
    {
        Zapitvane z = zapfix::roofInquiry();
        // The groups run A, A, none, A. The ungrouped position ends the group, so "A" gets its row
        // a second time before position 4; otherwise that position would seem to be without a
        // group.
        z.pozicii = {{"1", "Едно", "м2", 12.5, "A"}, {"2", "Две | три", "м", 0.1234, "A"},
                     {"3", "Четири\nпет", "бр", 3, ""}, {"4", "Шест", "кг", 10, "A"}};
        // Seven lines come before the rows: the heading, the introduction, an empty line after
        // each, the caption, the column names and the rule. The last, empty entry comes from the
        // closing line break.
        const QStringList rows = chapter(inputOf(z), "pozicii").split('\n').mid(7);
        QCOMPARE(rows, (QStringList{"| | **A** | | |", "| 1 | Едно | м2 | 12,5 |", "| 2 | Две / три | м | 0,123 |",
                                    "| 3 | Четири пет | бр | 3 |", "| | **A** | | |", "| 4 | Шест | кг | 10 |", ""}));
    }

    // The inquiry's texts are plain text in the Markdown: nothing of them
    // becomes a heading, table, picture, include, marker or comment.
    void plainTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        // A zero-width space breaks up the Markdown sign without changing what a reader sees. It
        // goes in front of a sign that counts at the start of a line, and inside one that counts
        // anywhere, such as between "!" and "[".
        const QString zw(QChar(0x200B));
        QTest::newRow("heading") << "# Заглавие" << zw + "# Заглавие";
        QTest::newRow("table") << "| а | б |" << zw + "| а | б |";
        QTest::newRow("picture") << "Виж ![снимка](x.png)" << "Виж !" + zw + "[снимка](x.png)";
        QTest::newRow("include") << "{{vkluchi: a.md}}" << "{" + zw + "{vkluchi: a.md}}";
        // The marker's bracket is not split but replaced by a similar character, so no opening
        // bracket remains for the assembler to find.
        QTest::newRow("marker") << "⟦МАРКЕР без край" << "〚МАРКЕР без край";
        QTest::newRow("comment") << "<!-- page -->" << "<" + zw + "!-- page -->";
        QTest::newRow("caption") << "Таблица: размери" << zw + "Таблица: размери";
        QTest::newRow("rule") << "---" << zw + "---";
        QTest::newRow("ordinary") << "Обикновен ред" << "Обикновен ред";
    }
    void plainTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        Zapitvane z = zapfix::roofInquiry();
        z.obhvat = text;
        // The text stands on the second line of the obligation, because the first line follows the
        // bold id and would not be at the start of a line. The position's name tries the same text
        // inside a table cell.
        z.zadalzhenia = {record("З-01", QStringLiteral("Първи ред.\n") + text)};
        z.pozicii.first().ime = text;
        const tp::AssembleInput in = inputOf(z);
        // The whole letter assembles by either template's rules, with only
        // its own headings.
        for (const tp::AssembleResult &r : {tp::assembleDocxV5(in), tp::assembleDocx(in)}) {
            QVERIFY2(r.ok, qPrintable(r.error));
            QCOMPARE(r.images, 0);
            QCOMPARE(r.markersLeft, 0);
            const QString body = docxText(r.docx);
            // The four headings are the scope, the quantities, the obligations and the offer. A
            // text that became a heading would make five.
            QCOMPARE(body.count(QRegularExpression(QStringLiteral("(^|\\n)#"))), 4);
        }
        QVERIFY(chapter(in, "obhvat").endsWith("\n\n" + line + "\n"));
        QVERIFY(chapter(in, "zadalzhenia").contains("\n\n" + line + "\n\n*Основание"));
    }

    // Figures: one page each; an orientation marker in place of the page
    // break where the orientation changes, upright again after the last.
    void figures_data()
    {
        QTest::addColumn<QList<QSizeF>>("sheets");
        QTest::addColumn<QStringList>("outline");
        // The limit lies at a width of 1.7 times the height: 170 by 100 is exactly 1.7 and gets a
        // landscape page with a 25 wide picture, 169 by 100 is 1.69 and stays upright with 17.
        const QSizeF upright(297, 420), wide(170, 100), almost(169, 100);
        QTest::newRow("three upright")
            << QList<QSizeF>{upright, upright, upright}
            << QStringList{"## С1", "![С1](figuri/f-01.png){w=17}", "<!-- page -->", "## С2",
                           "![С2](figuri/f-02.png){w=17}", "<!-- page -->", "## С3", "![С3](figuri/f-03.png){w=17}"};
        QTest::newRow("a first of 1.7")
            << QList<QSizeF>{wide}
            << QStringList{"<!-- landscape -->", "## С1", "![С1](figuri/f-01.png){w=25}", "<!-- portrait -->"};
        // The change from wide to upright has just the portrait marker, since that already begins
        // a new page; a page marker beside it would leave an empty page. The two upright figures
        // after it are divided by an ordinary page marker.
        QTest::newRow("wide, upright, just below 1.7")
            << QList<QSizeF>{wide, upright, almost}
            << QStringList{"<!-- landscape -->", "## С1", "![С1](figuri/f-01.png){w=25}", "<!-- portrait -->", "## С2",
                           "![С2](figuri/f-02.png){w=17}", "<!-- page -->", "## С3", "![С3](figuri/f-03.png){w=17}"};
    }
    void figures()
    {
        QFETCH(QList<QSizeF>, sheets);
        QFETCH(QStringList, outline);
        zapfix::FakeSourcesInstalled src;
        Zapitvane z = zapfix::roofInquiry();
        for (int i = 0; i < sheets.size(); ++i) {
            const QString name = QStringLiteral("s%1").arg(i + 1);
            // The drawings have to be in place before inputOf(), which looks them up by name while
            // it builds the chapter.
            src.fake->drawings.insert(name, sheetOf(sheets.at(i).width(), sheets.at(i).height()));
            z.figuri << scheme(QStringLiteral("Ф-%1").arg(i + 1, 2, 10, QLatin1Char('0')), name,
                               QStringLiteral("С%1").arg(i + 1));
        }
        QString error;
        // The count starts at -1, a value no inquiry can give, so the comparison shows that it was
        // really set.
        int count = -1;
        const tp::AssembleInput in = inputOf(z, &error, &count);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(count, sheets.size());
        // The chapter before the figures ends with the page break, even when the first figure is
        // wide: the figures' heading and introduction come first on an upright page, and the
        // landscape marker follows them.
        QVERIFY(chapter(in, "pozicii").endsWith(QStringLiteral("\n\n<!-- page -->\n")));
        const QString figures = chapter(in, "figuri");
        QVERIFY(figures.startsWith(QStringLiteral("# Детайли и схеми\n\nДетайлите са от одобрения проект;")));
        QCOMPARE(figureOutline(figures), outline);
        QVERIFY(figures.contains(QStringLiteral("\n\nНаклонът към воронките.\n\n*Източник: схема, начертана за "
                                                "запитването.*\n")));
        QCOMPARE(in.chapters.last().id, QStringLiteral("zapitvane/oferta"));
        // Every picture reference resolves to its PNG file.
        QVERIFY(!in.resolveFile(QStringLiteral(" figuri/f-01.png ")).isEmpty());
        QVERIFY(in.resolveFile(QStringLiteral("figuri/f-09.png")).isEmpty());
    }

    // A clip's legend as a list; a "]" in the caption only in the picture's
    // alternative text becomes ")".
    void legendAndCaption()
    {
        zapfix::FakeSourcesInstalled src;
        src.fake->sheetPdf = zapfix::planPdf();
        src.fake->montages.insert("m", zapfix::montageOf({{zapfix::clip(
                                           QRectF(150, 150, 250, 250),
                                           {zapfix::mark("arrow", {{160, 160}, {200, 200}}, "Воронка"),
                                            zapfix::mark("frame", {{160, 160}, {190, 190}}, "Борд")})}}));
        Zapitvane z = zapfix::roofInquiry();
        z.figuri = {zapfix::clipFigure("Ф-01")};
        z.figuri.first().nadpis = QStringLiteral("Детайл [А]");
        // The empty line divides the explanation into two paragraphs, which must stay apart in the
        // letter.
        z.figuri.first().poyasnenie = QStringLiteral("Първо.\n\nВторо.");
        QString error;
        const QString figures = chapter(inputOf(z, &error), "figuri");
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A "]" inside the alternative text would end it too early and spoil the picture line, so
        // it is changed there; the heading has no such limit and keeps the caption as written.
        QVERIFY2(figures.contains(QStringLiteral("## Детайл [А]\n\n![Детайл [А)](figuri/f-01.png){w=17}\n\n"
                                                 "- 1 — Воронка\n- 2 — Борд\n\nПърво.\n\nВторо.\n\n"
                                                 "*Източник: plan.pdf, стр. 1.*\n")),
                 qPrintable(figures));
    }

    void failures()
    {
        OrderToolsFixture f;
        zapfix::FakeSourcesInstalled src;
        Zapitvane z = zapfix::roofInquiry();
        for (int i = 1; i <= 5; ++i) {
            const QString name = QStringLiteral("s%1").arg(i);
            // The third of five drawings is left out, so the failure comes in the middle, after
            // two figures that could be built.
            if (i != 3)
                src.fake->drawings.insert(name, sheetOf(297, 420));
            z.figuri << scheme(QStringLiteral("Ф-%1").arg(i, 2, 10, QLatin1Char('0')), name);
        }
        QVERIFY(f.store->write(f.order, "zapitvane/pokriv", render(z), "тест", QString(), 0));
        QString error;
        int count = -1;
        QVERIFY(zap::docx(f.store.get(), f.order, "pokriv", builtinTemplate(), &error, &count).isEmpty());
        // One figure that cannot be drawn stops the whole letter: no bytes are returned, the error
        // names the figure and the drawing, and the count keeps its -1.
        QCOMPARE(error, QStringLiteral("Ф-03: няма чертеж „s3“ — начертай го с write_drawing"));
        QCOMPARE(count, -1);
        QVERIFY(zap::docx(f.store.get(), f.order, "nyama", builtinTemplate(), &error, &count).isEmpty());
        QCOMPARE(error, QStringLiteral("Няма такова запитване."));
        // A null store gives the same answer as an unknown name.
        QVERIFY(zap::docx(nullptr, f.order, "pokriv", builtinTemplate(), &error, &count).isEmpty());
        QCOMPARE(error, QStringLiteral("Няма такова запитване."));
        // A package that is not a Word template: the assembler's reason.
        src.fake->drawings.insert("s3", sheetOf(297, 420));
        QVERIFY(zap::docx(f.store.get(), f.order, "pokriv", QByteArray("not a docx"), &error, &count).isEmpty());
        QVERIFY(!error.isEmpty());
        // The count is set only for a finished letter: the five figures are in order by now, yet
        // it stays at -1 because the assembling failed.
        QCOMPARE(count, -1);
    }

    // The letter as the orders model saves it, with the built-in template.
    void saved()
    {
        OrderToolsFixture f;
        zapfix::FakeSourcesInstalled src;
        src.fake->drawings.insert("ulk", sheetOf(297, 420));
        const Zapitvane z = letterInquiry();
        QVERIFY(f.store->write(f.order, "zapitvane/pokriv", render(z), "тест", QString(), 0));
        QTemporaryDir dir;
        ResultExporters exporters(f.store.get(), &builtinTemplate);
        // The chosen path has no extension and the exporter adds ".docx". The note in the result
        // tells how many figures went into the letter.
        const QVariantMap r =
            exporters.saveInquiry(f.order, QUrl::fromLocalFile(dir.filePath("zapitvane")), "pokriv", "docx");
        QCOMPARE(r, (QVariantMap{{"ok", true}, {"path", dir.filePath("zapitvane.docx")}, {"note", "1 фигури"}}));
        const QByteArray bytes = savedBytes(dir.filePath("zapitvane.docx"));

        // The text in order: the notice first, then the chapters.
        const QString text = docxText(bytes);
        QVERIFY2(text.startsWith(ainotice::text()), qPrintable(text.left(200)));
        qsizetype at = 0;
        for (const char *heading : {"Предмет и обхват на запитването", "Количества", "Задължения на подизпълнителя",
                                    "Технически изисквания", "Срокове за изпълнение", "Детайли и схеми",
                                    "Чертежи към запитването", "Подаване на офертата"}) {
            // The search starts from the previous heading, so this checks the order as well as the
            // presence. A heading that is not found gives -1, which is below any position, and the
            // notice at the very start keeps the first heading away from 0.
            const qsizetype next = text.indexOf(QStringLiteral("# ") + QString::fromUtf8(heading) + '\n', at);
            QVERIFY2(next > at, heading);
            at = next;
        }
        QVERIFY(text.contains(QStringLiteral("Грунд / битумен")));

        // A second reader guards against a file that only the program's own reader accepts. The
        // single inline shape is the one drawn scheme of letterInquiry(). The script needs
        // python-docx installed for the system's Python.
        const char *script = R"py(
import sys, docx
d = docx.Document(sys.argv[1])
texts = [p.text for p in d.paragraphs]
assert texts[0].startswith("ВНИМАНИЕ: Съдържанието е генерирано"), texts[0]
headings = [p.text for p in d.paragraphs if p.style.name.startswith("Heading 1")]
assert headings[0] == "Предмет и обхват на запитването", headings
assert headings[-1] == "Подаване на офертата", headings
assert len(d.inline_shapes) == 1, len(d.inline_shapes)
cells = [c.text for t in d.tables for r in t.rows for c in r.cells]
assert "Грунд / битумен" in cells and "всички" in cells, cells
)py";
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(script), dir.filePath("zapitvane.docx")});
        // This is false both when the process did not start and when it ran past two minutes.
        QVERIFY(python.waitForFinished(120000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());

        const ZipReader zip(bytes);
        // With no entries the loop below would check nothing and still pass.
        QVERIFY(!zip.entries().isEmpty());
        for (const ZipEntry &e : zip.entries()) {
            if (!e.name.endsWith(QLatin1String(".xml")) && !e.name.endsWith(QLatin1String(".rels")))
                continue;
            QProcess lint;
            lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
            QVERIFY(lint.waitForStarted());
            lint.write(zip.read(e.name).data);
            // xmllint reads its input up to the end; without closing the channel it would go on
            // waiting until the time runs out.
            lint.closeWriteChannel();
            QVERIFY(lint.waitForFinished(60000));
            QVERIFY2(lint.exitCode() == 0, qPrintable(e.name + QLatin1Char(' ') + lint.readAllStandardError()));
        }

        // Against the checked-in files. Regenerate them with:
        //   ZMO_UPDATE_GOLDEN=1 build/tests/zap/tst_zap --class TestZapDocx
        QTemporaryDir pictures;
        tp::AssembleInput in;
        // The chapters are built once more straight from the inquiry, since the exporter returns
        // no Markdown. The error and the count may be left null when they are not wanted.
        QVERIFY(docxInput(f.store.get(), f.order, z, builtinTemplate(), pictures.path(), &in, nullptr, nullptr));
        QByteArray markdown;
        for (const tp::AssembleChapter &c : in.chapters)
            markdown += QStringLiteral("=== %1 %2\n%3").arg(c.number).arg(c.id, c.markup).toUtf8();
        QString diff = golden::compare(QStringLiteral(ZMO_GOLDEN_DIR), QStringLiteral("zapitvane.md"), markdown);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // This part comes from the bytes the exporter saved, so it also shows changes from the
        // template or the assembler that leave the Markdown as it was.
        diff = golden::compare(QStringLiteral(ZMO_GOLDEN_DIR), QStringLiteral("zapitvane-document.xml.txt"),
                               golden::canonicalXml(zip.read(QStringLiteral("word/document.xml")).data));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The offer form through the same exporter; an unknown inquiry.
    void exporterForms()
    {
        OrderToolsFixture f;
        QVERIFY(f.store->write(f.order, "zapitvane/pokriv", render(zapfix::roofInquiry()), "тест", QString(), 0));
        QTemporaryDir dir;
        ResultExporters exporters(f.store.get(), &builtinTemplate);
        const QUrl url = QUrl::fromLocalFile(dir.filePath("oferta.docx"));
        // The extension follows the requested format, not the chosen name: ".xlsx" is added after
        // ".docx" instead of replacing it. The result for the offer form has no note.
        QCOMPARE(exporters.saveInquiry(f.order, url, "pokriv", "xlsx"),
                 (QVariantMap{{"ok", true}, {"path", dir.filePath("oferta.docx.xlsx")}}));
        // The workbook part shows that a spreadsheet was written and not a letter under another
        // extension.
        QVERIFY(ZipReader(dir.filePath("oferta.docx.xlsx")).contains(QStringLiteral("xl/workbook.xml")));
        QCOMPARE(exporters.saveInquiry(f.order, url, "nyama", "docx"),
                 (QVariantMap{{"error", "Няма такова запитване."}}));
        QCOMPARE(exporters.saveInquiry(f.order, url, "nyama", "xlsx"),
                 (QVariantMap{{"error", "Няма такова запитване."}}));
        // An unknown order has a message of its own, different from that for an unknown inquiry in
        // a known order.
        QCOMPARE(exporters.saveInquiry("x", url, "pokriv", "docx"), (QVariantMap{{"error", "Няма такава поръчка."}}));
        // The refused letters leave no file at the chosen path.
        QVERIFY(!QFile::exists(dir.filePath("oferta.docx")));
    }
};

ZMO_TEST(TestZapDocx)

#include "tst_inquirydocx.moc"
