// The montage tools on a real order: writing with its refusals, report and
// pictures, viewing the list, a sheet and a clip, and deleting.
#include "domains/sgl/layout.h"
#include "domains/sgl/montage.h"
#include "domains/sgl/tools.h"
#include "orderfixture.h"
#include "support/testmain.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Text that doesn't parse gives an empty object, so a typo in a literal shows up as a call without
// arguments and not as a parse error.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The default clip covers x 60 to 360 and y 90 to 170 of the page. The marks in writeViewDelete,
// such as the frame from (90, 100) to (200, 130), lie inside it, so change both together.
QJsonObject clipJson(const QString &file, double width = 300, int page = 1)
{
    return QJsonObject{{"title", "C"}, {"file", file}, {"page", page}, {"x", 60}, {"y", 90},
                       {"width", width}, {"height", 80}};
}

// Each inner array becomes the clips of one sheet. The fixed titles "T" and "Л" come back in the
// messages the tests compare.
QJsonObject montageJson(const QString &name, const QList<QJsonArray> &sheets)
{
    QJsonArray list;
    for (const QJsonArray &clips : sheets)
        list << QJsonObject{{"title", "Л"}, {"clips", clips}};
    return QJsonObject{{"name", name}, {"title", "T"}, {"sheets", list}};
}

} // namespace

// All tests share one order, and Qt Test runs the slots in the order they are declared. refused
// expects an empty store and writeViewDelete expects exactly one document, so a test that leaves a
// montage behind has to come after them.
class TestSglTools : public QObject
{
    Q_OBJECT

    orderfix::Order m_order;
    WriteMontageTool m_write;
    ViewMontageTool m_view;
    DeleteMontageTool m_delete;

    // Built anew for each call, so a test can change its copy, as withoutOrder does with the order
    // id. The store is only pointed to and stays with m_order.
    ToolContext context()
    {
        ToolContext c;
        c.chatId = QStringLiteral("c1");
        c.orderId = m_order.order;
        c.store = &m_order.store;
        c.by = QStringLiteral("агент");
        return c;
    }
    QStringList stored() const
    {
        return m_order.store.documentIds(m_order.order);
    }

private slots:
    void withoutOrder()
    {
        ToolContext c = context();
        // An id the store doesn't hold. The input has no sheets either, so the expected text also
        // shows that the write tool reports the order before it looks at the montage.
        c.orderId = QStringLiteral("няма");
        for (Tool *tool : QList<Tool *>{&m_write, &m_view, &m_delete}) {
            const ToolResult r = tool->run(json(R"({"name":"a"})"), c);
            QVERIFY(r.isError);
            QCOMPARE(r.text, QStringLiteral("Чатът не е към поръчка."));
            QCOMPARE(tool->sections(), QStringLiteral("06"));
        }
    }

    void refused_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("message");
        // A name that breaks the rule gives this text alone, without the "Сглобката не е записана"
        // heading that the errors about clips get.
        const QString name = QStringLiteral("name — малки латински букви, цифри и тире, до 40 знака (напр. zaustvane-klon-2).");
        const QJsonArray sound{clipJson(QStringLiteral("план.pdf"))};
        QTest::newRow("capital and underscore") << montageJson(QStringLiteral("Zaustvane_1"), {sound}) << name;
        QTest::newRow("leading hyphen") << montageJson(QStringLiteral("-a"), {sound}) << name;
        // One character over the limit of 40.
        QTest::newRow("41 characters") << montageJson(QString(41, QLatin1Char('a')), {sound}) << name;
        const QString missing = QStringLiteral(
            "- Лист 1, изрезка 1: няма прикачен файл „x.pdf“ (list_drawings показва чертежите; от закачена папка — "
            "attach_from_folder).");
        QTest::newRow("not attached") << montageJson(QStringLiteral("a"), {{clipJson(QStringLiteral("x.pdf"))}})
                                      << QStringLiteral("Сглобката не е записана:\n") + missing;
        // The workbook gets a message about its type and not the one for a file that isn't
        // attached.
        QTest::newRow("workbook") << montageJson(QStringLiteral("a"), {{clipJson(QStringLiteral("смета.xlsx"))}})
                                  << QStringLiteral("Сглобката не е записана:\n- Лист 1, изрезка 1: „смета.xlsx“ не е PDF — "
                                                    "сглобката е от PDF чертежи.");
        // A mark whose every point has three numbers keeps none: the check refuses it.
        QJsonObject pointless = clipJson(QStringLiteral("план.pdf"));
        pointless.insert("marks", QJsonArray{QJsonObject{{"kind", "point"}, {"points", QJsonArray{QJsonArray{70, 100, 1}}}}});
        QTest::newRow("mark without points") << montageJson(QStringLiteral("a"), {{pointless}})
                                             << QStringLiteral("Сглобката не е записана:\n- Лист 1, изрезка 1, маркировка 1: "
                                                               "„точка“ иска една точка.");
        // The list of errors is cut at 40.
        QList<QJsonArray> many(11, QJsonArray{clipJson("x.pdf"), clipJson("x.pdf"), clipJson("x.pdf"), clipJson("x.pdf")});
        QStringList lines;
        // Four clips to a sheet: i = 0 is sheet 1, clip 1, and i = 39 is sheet 10, clip 4. The 11
        // sheets give 44 errors, so the four of sheet 11 are the ones counted in "и още 4".
        for (int i = 0; i < 40; ++i)
            lines << QStringLiteral("- Лист %1, изрезка %2: няма прикачен файл „x.pdf“ (list_drawings показва чертежите; "
                                    "от закачена папка — attach_from_folder).")
                         .arg(i / 4 + 1)
                         .arg(i % 4 + 1);
        QTest::newRow("44 errors") << montageJson(QStringLiteral("a"), many)
                                   << QStringLiteral("Сглобката не е записана:\n") + lines.join('\n') + QStringLiteral("\n- … и още 4");
    }

    void refused()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QString, message);
        const ToolResult r = m_write.run(input, context());
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        // A refusal must leave nothing behind, not even the sheets that are in order.
        QCOMPARE(stored(), QStringList());
    }

    // Follows one montage through its whole life: written, replaced, viewed, viewed without its
    // drawing, deleted. Each step relies on what the one before left in the store.
    void writeViewDelete()
    {
        // The file is named in capitals and without its extension; the tool must find the attached
        // "план.pdf" and store that name.
        QJsonObject c = clipJson(QStringLiteral("ПЛАН"));
        // The input is loose on purpose. The first mark has a Bulgarian kind, a label with stray
        // blanks and a line break, and no colour; the second has a colour with a leading blank and
        // a capital, and one point with three numbers. The stored clip is compared with the tidied
        // values below.
        c.insert("marks", QJsonArray{QJsonObject{{"kind", "рамка"}, {"points", QJsonArray{QJsonArray{90, 100}, QJsonArray{200, 130}}},
                                                 {"label", "  оси \n А "}},
                                     QJsonObject{{"kind", "point"}, {"color", " Синьо"},
                                                 {"points", QJsonArray{QJsonArray{1, 2, 3}, QJsonArray{100, 120}}}}});
        const QJsonObject input = montageJson(QStringLiteral("  road-1 "), {{c}});
        // Both tools name the document they would touch as the order id, "/sglobka/" and the name
        // without its outer blanks, so the path agrees with what run stores.
        QCOMPARE(m_write.writesDocument(input, context()), m_order.order + QStringLiteral("/sglobka/road-1"));
        QCOMPARE(m_delete.writesDocument(input, context()), m_order.order + QStringLiteral("/sglobka/road-1"));

        ToolResult r = m_write.run(input, context());
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(QStringLiteral("Сглобката „T“ е записана: 1 лист (A4 легнал), 1 изрезка, 2 маркировки.\n"
                                                  "- Лист 1 „Л“: C (план.pdf, стр. 1; маркировки: 2)\n\nКартинката показва листа.")),
                 qPrintable(r.text));
        QCOMPARE(r.detail, QStringLiteral("1 лист · 1 изрезка · 2 маркировки"));
        QCOMPARE(r.images.size(), 1);
        // A lying A4 sheet is 841.89 × 595.28 pt. With the long side at 1500 px the short one is
        // 1500 × 595.28 / 841.89 = 1060.6, rounded to 1061.
        QCOMPARE(QImage::fromData(r.images[0]).size(), QSize(1500, 1061));
        QCOMPARE(r.ui.value("actions").toStringList(),
                 QStringList({QStringLiteral("open-sglobka:road-1"), QStringLiteral("save-sglobka-pdf:road-1")}));
        QCOMPARE(stored(), QStringList{QStringLiteral("sglobka/road-1")});
        const QJsonArray history = m_order.store.history(m_order.order, QStringLiteral("sglobka/road-1"));
        QVERIFY(QJsonDocument(history).toJson().contains("сглобка: 1 лист, 1 изрезка"));
        // Read back through the loader and not from the tool's answer, so this checks what was
        // really stored. s is used again further down to work out the size of the close-up.
        sgl::Stored s;
        QVERIFY(sgl::loadOne(&m_order.store, m_order.order, QStringLiteral("road-1"), &s));
        QCOMPARE(s.problems, QStringList());
        const sgl::Clip &clip = s.montage.sheets[0].clips[0];
        QCOMPARE(clip.file, QStringLiteral("план.pdf"));
        QCOMPARE(clip.marks[0].kind, QStringLiteral("frame"));
        QCOMPARE(clip.marks[0].label, QStringLiteral("оси А"));
        // A mark given without a colour is stored as red.
        QCOMPARE(clip.marks[0].color, QStringLiteral("red"));
        QCOMPARE(clip.marks[1].color, QStringLiteral("blue"));
        // Only the point with three numbers is dropped. The mark still has the one point its kind
        // needs, so it passes, unlike the "mark without points" row.
        QCOMPARE(clip.marks[1].points, QList<QPointF>{QPointF(100, 120)});

        // The same name again replaces the montage and says so; it isn't refused as a duplicate.
        r = m_write.run(input, context());
        QVERIFY(r.text.startsWith(QStringLiteral("Сглобката „T“ е заменена: ")));

        // The list, a sheet and a clip close up.
        r = m_view.run(QJsonObject(), context());
        QCOMPARE(r.text, QStringLiteral("Сглобките на поръчката:\n- road-1 — „T“: 1 лист, 1 изрезка"));
        QCOMPARE(r.detail, QStringLiteral("1 сглобки"));
        r = m_view.run(json(R"({"name":" road-1 "})"), context());
        QCOMPARE(r.text, QStringLiteral("Сглобка „T“, лист 1 от 1 „Л“."));
        QCOMPARE(r.detail, QStringLiteral("1500 × 1061 px"));
        r = m_view.run(json(R"({"name":"road-1","clip":1})"), context());
        QCOMPARE(r.text, QStringLiteral("Сглобка „T“, лист 1, изрезка 1 „C“ — отблизо."));
        // s was loaded before the second write, but that write had the same input, so its layout
        // still fits the stored montage.
        const QRectF t = sgl::layoutSheet(nullptr, s.montage, 0)[0].target;
        // The close-up takes 8 pt around the clip and 30 pt above it, hence 38 more in height, and
        // is cut off at the edges of the A4 sheet.
        const QRectF shown = QRectF(t.x() - 8, t.y() - 30, t.width() + 16, t.height() + 38).intersected(QRectF(0, 0, 841.89, 595.28));
        // The longer side becomes 1500 px, but at no more than 8 px per point. A side of 300 pt
        // gives 5 px per point; one of 100 pt would give 15 and is held at 8. The limit takes over
        // below 187.5 pt.
        const double ppp = std::min(1500 / std::max(shown.width(), shown.height()), 8.0);
        const QSize size(qRound(shown.width() * ppp), qRound(shown.height() * ppp));
        QCOMPARE(r.detail, QStringLiteral("%1 × %2 px").arg(size.width()).arg(size.height()));
        QCOMPARE(QImage::fromData(r.images.value(0)).size(), size);
        QVERIFY(r.ui.isEmpty() && r.lines.isEmpty());

        // The montage stays stored when its drawing goes. Viewing must then fail with the clip and
        // file named, and not show a sheet with a gap.
        m_order.forget(QStringLiteral("план.pdf"));
        r = m_view.run(json(R"({"name":"road-1"})"), context());
        QVERIFY(r.isError);
        QVERIFY2(r.text.startsWith(QStringLiteral("Сглобката не може да се сглоби: Лист 1, изрезка 1: няма прикачен файл „план.pdf“")),
                 qPrintable(r.text));

        r = m_delete.run(json(R"({"name":"nope"})"), context());
        QCOMPARE(r.text, QStringLiteral("Няма сглобка „nope“."));
        QVERIFY(r.isError);
        // Deleting an unknown name leaves the other montage alone.
        QCOMPARE(stored().size(), 1);
        r = m_delete.run(json(R"({"name":" road-1"})"), context());
        QVERIFY(!r.isError);
        QCOMPARE(r.text, QStringLiteral("Сглобката „T“ е махната."));
        QCOMPARE(r.detail, QStringLiteral("road-1"));
        r = m_view.run(QJsonObject(), context());
        // An order without montages is an ordinary answer, not an error.
        QVERIFY(!r.isError);
        QCOMPARE(r.text, QStringLiteral("Още няма сглобки — write_montage."));
        r = m_view.run(json(R"({"name":"road-1"})"), context());
        QCOMPARE(r.text, QStringLiteral("Няма сглобка „road-1“ (view_montage без name показва списъка)."));
        // Deleting takes away the document but not its history, which keeps both the entry of the
        // write and that of the removal.
        const QByteArray kept = QJsonDocument(m_order.store.history(m_order.order, QStringLiteral("sglobka/road-1"))).toJson();
        QVERIFY2(kept.contains("сглобка: 1 лист, 1 изрезка") && kept.contains("премахнат"), kept.constData());
        // Puts the drawing back, because the tests below use the same order and cut their clips
        // from it.
        m_order.attach(QStringLiteral("план.pdf"), orderfix::drawing({QStringLiteral("ОСИ"), QStringLiteral("ШАХТА")}));
    }

    void viewRefusals_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << json(R"({"name":"x"})")
                                 << QStringLiteral("Няма сглобка „x“ (view_montage без name показва списъка).");
        QTest::newRow("sheet 2 of 1") << json(R"({"name":"one","sheet":2})") << QStringLiteral("Сглобката има 1 лист.");
        // No sheet is given, and the message speaks of sheet 1: that is the default.
        QTest::newRow("clip 2 of 1") << json(R"({"name":"one","clip":2})") << QStringLiteral("Лист 1 има 1 изрезка.");
    }

    void viewRefusals()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QString, message);
        // The two rows out of range need a montage with exactly one sheet and one clip. It is
        // prepared here and not in an earlier test, so a row also works when run alone.
        if (!sgl::loadOne(&m_order.store, m_order.order, QStringLiteral("one"), nullptr))
            QVERIFY(!m_write.run(montageJson(QStringLiteral("one"), {{clipJson(QStringLiteral("план.pdf"))}}), context()).isError);
        const ToolResult r = m_view.run(input, context());
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
    }

    void manySheetsAndWarnings()
    {
        const QJsonArray sheet{clipJson(QStringLiteral("план.pdf"))};
        ToolResult r = m_write.run(montageJson(QStringLiteral("five"), {sheet, sheet, sheet, sheet, sheet}), context());
        QVERIFY2(!r.isError, qPrintable(r.text));
        // Five sheets are written but only the first two come back as pictures; the text has to
        // send the reader to view_montage for the rest.
        QCOMPARE(r.images.size(), 2);
        QVERIFY(r.text.endsWith(QStringLiteral("\n\nКартинката показва първите 2 листа (останалите — с view_montage). Провери "
                                               "дали всяка маркировка е върху това, което сочи, и дали надписите в "
                                               "изрезките се четат; изрезка отблизо — view_montage със sheet и clip.")));
        // A clip 3000 pt wide on a lying A4 sheet is shrunk 3,8 times.
        QJsonObject wide = clipJson(QStringLiteral("голям.pdf"), 3000);
        // At 3,8 times smaller the 3000 pt take about 790 of the sheet's 842 pt. Such a clip is
        // still written: the notice stands in the report between the list of sheets and the line
        // about the picture.
        r = m_write.run(montageJson(QStringLiteral("wide"), {{wide}}), context());
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.contains(QStringLiteral("маркировки: 0)\n\nЗа внимание:\n- Лист 1, изрезка 1 е смалена 3,8 пъти — дребните "
                                                "надписи няма да се четат. Вземи по-малък участък, по-малко изрезки на "
                                                "листа или лист A3.\n\nКартинката показва листа.")),
                 qPrintable(r.text));
    }
};

ZMO_TEST(TestSglTools)
#include "tst_tools.moc"
