// scans_to_pdf through the tool executor over a real order store and an
// attached folder the test writes: its refusals, the pages it stores, its
// card and report, and the contact sheet.
#include "domains/skan/document.h"
#include "domains/skan/tool.h"
#include "ordertools/fixture.h"
#include "orders/orderstore.h"
#include "skanfixture.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace skan;
using namespace skantest;

namespace {

// JSON written with ' for " (the texts hold no apostrophe).
QJsonObject input(QByteArray json)
{
    // Text that does not parse gives an empty object, so a slip in a test's JSON shows up as a
    // refusal for missing fields.
    return QJsonDocument::fromJson(json.replace('\'', '"')).object();
}

} // namespace

// Most tests call the tool by name through the fixture's executor and then look in the order's
// store; a few call the tool or contactSheet directly. The store is shared by them all, so each
// test that writes uses a document name of its own.
class TestScansTool : public QObject
{
    Q_OBJECT

    OrderToolsFixture m_f;
    QString m_root;
    // The same folder that initTestCase gives the fixture, kept for the calls to contactSheet,
    // which take the list as an argument.
    QList<folders::Folder> m_folders;

    // The stored text of a document, read from the store and not from the tool's answer, so it
    // shows what was really saved.
    QString stored(const QString &name) const
    {
        return m_f.store->document(m_f.order, docId(name));
    }

private slots:
    void initTestCase()
    {
        m_root = m_f.root.path() + QStringLiteral("/Сканове");
        // The folder "празна" holds a text file and a subfolder with a picture, so a listing that
        // went down into subfolders would find one and its refusal would not come.
        for (const char *sub : {"четири", "празна/под", "разни"})
            QVERIFY(QDir().mkpath(m_root + QLatin1Char('/') + QString::fromUtf8(sub)));
        // 300 × 400 scans at 300 dpi.
        const QByteArray scan = jpeg(300, 400, 300);
        for (const char *n : {"четири/a.jpg", "четири/b.jpg", "четири/c.jpg", "четири/d.jpg", "лист.jpg",
                              "празна/под/скан.jpg", "разни/a.jpg", "разни/b.jpg"})
            put(m_root + QLatin1Char('/') + QString::fromUtf8(n), scan);
        put(m_root + QStringLiteral("/празна/бележки.txt"), "текст");
        // A link out of the attached folder, to a picture beside it.
        put(m_f.root.path() + QStringLiteral("/извън.jpg"), scan);
        QVERIFY(QFile::link(m_f.root.path() + QStringLiteral("/извън.jpg"), m_root + QStringLiteral("/разни/връзка.jpg")));
        // 25 files that exist but are not pictures: five more than the error list shows.
        for (int i = 1; i <= 25; ++i)
            put(m_root + QStringLiteral("/разни/%1.txt").arg(i), "текст");
        m_f.setFolders({QJsonObject{{QStringLiteral("id"), QStringLiteral("0123456789")},
                                    {QStringLiteral("name"), QStringLiteral("Сканове")},
                                    {QStringLiteral("order"), QString()},
                                    {QStringLiteral("path"), m_root}}});
        m_folders = {folders::Folder{QStringLiteral("0123456789"), m_root, QString(), QStringLiteral("Сканове")}};
    }

    // Each row is one call and the exact text of its refusal.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        // Both giving the two sources and giving neither end in this one message.
        const QString both = QStringLiteral("Дай или folder (всички снимки в папката), или files (файловете по "
                                            "ред) — едното от двете.");
        QTest::newRow("capital letters") << QByteArray("{'name':'Proekt','title':'T','folder':'Сканове/четири'}")
                                         << QStringLiteral("name — малки латински букви, цифри и тире, до 40 "
                                                           "знака (напр. proekt-traykovo).");
        // One character past the limit of 40.
        QTest::newRow("41 characters") << ("{'name':'" + QByteArray(41, 'a') + "','title':'T','folder':'x'}")
                                       << QStringLiteral("name — малки латински букви, цифри и тире, до 40 "
                                                         "знака (напр. proekt-traykovo).");
        QTest::newRow("folder and files")
            << QByteArray("{'name':'a','title':'T','folder':'Сканове/четири','files':[{'path':'Сканове/лист.jpg'}]}")
            << both;
        // A folder of blanks and an empty list count as not given.
        QTest::newRow("neither") << QByteArray("{'name':'a','title':'T','folder':'  ','files':[]}") << both;
        // The blank after the folder's name is trimmed before the name goes into the message.
        QTest::newRow("no pictures")
            << QByteArray("{'name':'a','title':'T','folder':'Сканове/празна '}")
            << QStringLiteral("В „Сканове/празна“ няма снимки (jpg, png, tif, bmp…). Подпапките не се гледат — "
                              "дай всяка отделно или изброй файловете.");
        QTest::newRow("a file as folder") << QByteArray("{'name':'a','title':'T','folder':'Сканове/лист.jpg'}")
                                          << QStringLiteral("„Сканове/лист.jpg“ не е папка.");
        // Page 2 is valid, so the message has to name page 5, the first one past the four
        // pictures.
        QTest::newRow("rotate past the pages")
            << QByteArray("{'name':'a','title':'T','folder':'Сканове/четири',"
                          "'rotate':[{'page':2,'rotate':90},{'page':5,'rotate':90}]}")
            << QStringLiteral("rotate: страница 5 няма — снимките в папката са 4.");
        // The link lies inside the attached folder but its target does not, so it is answered like
        // a file that is not there. The first page is good and gets no line.
        QTest::newRow("a listed link out of the folder")
            << QByteArray("{'name':'a','title':'T','files':[{'path':'Сканове/разни/a.jpg'},{'path':'Сканове/разни/връзка.jpg'}]}")
            << QStringLiteral("Описът не е записан:\n- Страница 2: В закачените папки няма „Сканове/разни/връзка.jpg“ — "
                              "виж съдържанието с list_folder.");
        // The JSON holds an escaped tab between blanks; a title of white space alone is an empty
        // title.
        QTest::newRow("blank title") << QByteArray("{'name':'a','title':'  \\t ','folder':'Сканове/четири'}")
                                     << QStringLiteral("Описът не е записан:\n- Липсва заглавие.");
        // The error list stops at 20 lines and then gives the number of the rest: 25 − 20 = 5.
        QString many = QStringLiteral("Описът не е записан:");
        for (int i = 1; i <= 20; ++i)
            many += QStringLiteral("\n- Страница %1: „%1.txt“ не е снимка (jpg, png, tif, bmp, gif, webp, heic).")
                        .arg(i);
        QByteArray files;
        for (int i = 1; i <= 25; ++i)
            files += (i > 1 ? "," : "") + QStringLiteral("{'path':'Сканове/разни/%1.txt'}").arg(i).toUtf8();
        QTest::newRow("25 unusable pages")
            << ("{'name':'a','title':'T','files':[" + files + "]}") << many + QStringLiteral("\n… и още 5");
    }
    void refusals()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        const ToolResult r = m_f.run(QStringLiteral("scans_to_pdf"), input(json));
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        QVERIFY(r.images.isEmpty());
        // Version 0 means that no document exists under this name. The check holds for the whole
        // table because no row that uses the name may store anything.
        QCOMPARE(m_f.store->version(m_f.order, docId(QStringLiteral("a"))), 0);
    }

    // The order comes first; a format the schema would stop is still refused
    // by run itself.
    void refusalsBeforeTheSchema()
    {
        // Calling run on the tool itself goes past the executor and its schema check, so the
        // tool's own checks are what answers.
        ScansToPdfTool tool(folders::Registry::instance());
        ToolContext none;
        none.store = m_f.store.get();
        none.orderId = QStringLiteral("nope");
        // The name is wrong as well, since it has a capital letter, but the message is about the
        // order. That fixes which check comes first, once for an unknown order and once for a
        // context with no store.
        QCOMPARE(tool.run(input("{'name':'Proekt','title':'T'}"), none).text,
                 QStringLiteral("Няма поръчка за този чат."));
        QCOMPARE(tool.run(input("{'name':'Proekt','title':'T'}"), ToolContext()).text,
                 QStringLiteral("Няма поръчка за този чат."));
        ToolContext ok;
        ok.store = m_f.store.get();
        ok.orderId = m_f.order;
        QCOMPARE(tool.run(input("{'name':'b','title':'T','format':'A5','folder':'Сканове/четири'}"), ok).text,
                 QStringLiteral("format е auto, A4 или A3."));
        // The format is accepted in small letters and reported back as A4.
        const ToolResult a4 = tool.run(input("{'name':'b','title':'T','format':'а4','folder':'Сканове/четири'}"), ok);
        QVERIFY2(!a4.isError, qPrintable(a4.text));
        QVERIFY(a4.text.contains(QStringLiteral(", лист A4,")));
    }

    // These texts come from the input alone: nothing is run and nothing is stored.
    void card()
    {
        ScansToPdfTool tool(folders::Registry::instance());
        ToolContext c;
        c.orderId = QStringLiteral("o1");
        // The name is trimmed, so two calls that differ only in blanks give the same document key.
        QCOMPARE(tool.writesDocument(input("{'name':' obekt '}"), c), QStringLiteral("o1/skanpdf/obekt"));
        // Runs of white space shrink to one blank, and a title with nothing in it leaves out the
        // quotes altogether.
        QCOMPARE(tool.title(input("{'title':' Протоколи   1 '}")), QStringLiteral("Сканове в PDF „Протоколи 1“"));
        QCOMPARE(tool.title(input("{'title':'  '}")), QStringLiteral("Сканове в PDF"));
        QCOMPARE(tool.sections(), QStringLiteral("06"));
    }

    // The files are given as b and then a, so sorting them by name would show.
    void filesInTheirOrder()
    {
        // The separate rotate list asks for 180 on page 1, but it only goes with a folder. With
        // files each page carries its own turn, and the first one stays at 0.
        const ToolResult r = m_f.run(
            QStringLiteral("scans_to_pdf"),
            input("{'name':'razni','title':'  Два   листа ','files':[{'path':' Сканове/разни/b.jpg '},"
                  "{'path':'Сканове/разни/a.jpg','rotate':90}],'rotate':[{'page':1,'rotate':180}]}"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // A turn is mentioned only for a page that has one.
        QCOMPARE(r.lines, (QStringList{QStringLiteral("стр. 1 — b.jpg"),
                                       QStringLiteral("стр. 2 — a.jpg (завъртяна на 90°)")}));
        QVERIFY(r.text.startsWith(QStringLiteral("Описът „Два листа“ е записан: 2 страници, лист по снимката, "
                                                 "снимките са общо ")));
        // The turned page also goes in without being encoded again, so both pages are counted
        // here.
        QVERIFY(r.text.contains(QStringLiteral("(2 влизат без прекодиране).\nОт „b.jpg“ до „a.jpg“.\n"
                                               "Картинката показва страниците. ")));
        QVERIFY(r.text.endsWith(QStringLiteral("save_file с what „skanpdf/razni“.")));
        Stored s;
        // Loading the document back proves that the order, the turns and the tidied title were
        // stored and not just reported. The blanks around the first path are gone as well.
        QVERIFY(loadOne(m_f.store.get(), m_f.order, QStringLiteral("razni"), &s));
        QCOMPARE(s.doc.title, QStringLiteral("Два листа"));
        QCOMPARE(s.doc.pages, (QList<Page>{{QStringLiteral("Сканове/разни/b.jpg"), 0},
                                           {QStringLiteral("Сканове/разни/a.jpg"), 90}}));
        // Both actions carry the document's name after the colon, so the card's buttons open and
        // save this very document.
        QCOMPARE(r.ui.value(QStringLiteral("actions")).toStringList(),
                 (QStringList{QStringLiteral("open-skan:razni"), QStringLiteral("save-skan-pdf:razni")}));
        QVERIFY(r.detail.startsWith(QStringLiteral("2 страници · ")));
    }

    // A later rotation of the same page wins; writing the name again makes a
    // new version of the same document.
    void replaced()
    {
        // The folder is written with a slash at the end, but the stored paths have just one
        // between folder and file.
        const QJsonObject in = input("{'name':'chetiri','title':'Т','folder':'Сканове/четири/',"
                                     "'rotate':[{'page':3,'rotate':90},{'page':3,'rotate':270}]}");
        const ToolResult first = m_f.run(QStringLiteral("scans_to_pdf"), in);
        QVERIFY2(!first.isError, qPrintable(first.text));
        QVERIFY(first.text.startsWith(QStringLiteral("Описът „Т“ е записан: 4 страници")));
        QCOMPARE(first.lines.at(2), QStringLiteral("стр. 3 — c.jpg (завъртяна на 270°)"));
        QVERIFY(stored(QStringLiteral("chetiri")).contains(QStringLiteral("| 3 | Сканове/четири/c.jpg | 270 |")));
        QJsonObject turned = in;
        // The insert replaces the whole rotate list, so the second call says nothing about page 3.
        turned.insert(QStringLiteral("rotate"), QJsonArray{QJsonObject{{QStringLiteral("page"), 4},
                                                                       {QStringLiteral("rotate"), 180}}});
        const ToolResult again = m_f.run(QStringLiteral("scans_to_pdf"), turned);
        // The wording tells the two cases apart: "записан" for a new document, "заменен" for one
        // that was already there.
        QVERIFY(again.text.startsWith(QStringLiteral("Описът „Т“ е заменен: 4 страници")));
        QCOMPARE(m_f.store->version(m_f.order, docId(QStringLiteral("chetiri"))), 2);
        // Nothing is merged with the version before: page 3 is back at 0 because the new call did
        // not turn it.
        QVERIFY(stored(QStringLiteral("chetiri")).contains(QStringLiteral("| 3 | Сканове/четири/c.jpg | 0 |")));
        QVERIFY(stored(QStringLiteral("chetiri")).contains(QStringLiteral("| 4 | Сканове/четири/d.jpg | 180 |")));
    }

    void contactSheetLayout_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QSize>("size");
        // Each cell adds 370 to the width and 396 to the height, with a margin of 10 on top: 3 ×
        // 370 + 10 = 1120 and 396 + 10 = 406.
        QTest::newRow("one") << 1 << QSize(380, 406);
        QTest::newRow("three") << 3 << QSize(1120, 406);
        // Four cells fill a row, so five pages need two: 4 × 370 + 10 = 1490 and 2 × 396 + 10 =
        // 802.
        QTest::newRow("five") << 5 << QSize(1490, 802);
        // Pages past the twelfth are not drawn, which leaves three rows: 3 × 396 + 10 = 1198.
        QTest::newRow("fourteen shows twelve") << 14 << QSize(1490, 1198);
    }
    void contactSheetLayout()
    {
        QFETCH(int, pages);
        QFETCH(QSize, size);
        Doc d;
        d.title = QStringLiteral("Т");
        for (int i = 0; i < pages; ++i)
            d.pages.append({QStringLiteral("Сканове/лист.jpg"), 0});
        const QImage sheet = QImage::fromData(contactSheet(m_folders, d), "PNG");
        QCOMPARE(sheet.size(), size);
        QCOMPARE(sheet.hasAlphaChannel(), false);
    }

    // A 300 × 400 scan becomes 270 × 360, centred in its frame; turned by 90
    // it lies 360 × 270; a missing file leaves the frame empty.
    void contactSheetCells()
    {
        Doc d;
        d.title = QStringLiteral("Т");
        d.pages = {{QStringLiteral("Сканове/лист.jpg"), 0},
                   {QStringLiteral("Сканове/лист.jpg"), 90},
                   {QStringLiteral("Сканове/няма.jpg"), 0}};
        // A fixed pixel format lets the colours be compared exactly, whatever format the PNG is
        // read into.
        const QImage sheet = QImage::fromData(contactSheet(m_folders, d), "PNG").convertToFormat(QImage::Format_RGB32);
        const QRgb frame = qRgb(0x9D, 0xB2, 0xCC);
        const QRgb white = qRgb(255, 255, 255);
        // The scans are an even grey near 200. The margin of 8 allows for what JPEG and scaling
        // change, and is still far from white and from the frame.
        const auto grey = [&](int x, int y) { return qAbs(qRed(sheet.pixel(x, y)) - 200) < 8; };
        for (int cell = 0; cell < 3; ++cell) {
            const int x0 = cell * 370;
            // Opposite corners of the 360 × 360 frame. Neither an upright nor a turned page
            // reaches them, as each leaves 45 pixels free on two sides: (360 − 270) / 2.
            QCOMPARE(sheet.pixel(x0 + 10, 36), frame);
            QCOMPARE(sheet.pixel(x0 + 369, 395), frame);
        }
        // Upright: x from 55 to 324, y from 36 to 395.
        QVERIFY(grey(60, 200));
        // Together with the check before it this tests both edges from inside, and the next two
        // test them from outside, so a picture off centre or of the wrong width fails.
        QVERIFY(grey(320, 200));
        QCOMPARE(sheet.pixel(50, 200), white);
        QCOMPARE(sheet.pixel(330, 200), white);
        // Turned: x from 380 to 739, y from 81 to 350.
        QVERIFY(grey(380 + 180, 90));
        // Above and below the turned picture, but still inside the frame.
        QCOMPARE(sheet.pixel(380 + 180, 70), white);
        QCOMPARE(sheet.pixel(380 + 180, 360), white);
        // Missing: the square stays white; the label is drawn in black.
        QCOMPARE(sheet.pixel(740 + 190, 215), white);
        bool ink = false;
        // The search covers the first 50 columns of the strip above the frame and stops at the
        // first dark pixel. It proves that the label is there, not what it says, so it does not
        // depend on the font.
        for (int x = 750; x < 800 && !ink; ++x)
            for (int y = 12; y < 34 && !ink; ++y)
                ink = qGray(sheet.pixel(x, y)) < 80;
        QVERIFY(ink);
    }
};

ZMO_TEST(TestScansTool)
#include "tst_tool.moc"
