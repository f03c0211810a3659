/*
 * Runs the order tools by name through a fixture that holds a registry, an order and its store,
 * then compares the reply text, the short detail, the line list and the state left in the store.
 * Expected strings are pinned to the character, so a change in the wording of a tool breaks these
 * tests. Slots ending in _data fill a table of rows, and Qt Test runs the slot of the same name
 * once per row. A fresh fixture starts with an order called Тест whose parameters document is at
 * version 1, and the expected names and versions count from there.
 */
#include "agent/ordertools/objecttools.h"
#include "fixture.h"
#include "support/testmain.h"

#include <QDir>
#include <QTest>

namespace {
// Builds the part of an input record that the overview rows have in common; a row adds pages,
// chars, error or note afterwards. The id is a constant, so two records from this helper in one
// order would share it. The size is a double because JSON numbers are doubles.
QJsonObject inputRecord(const QString &name, double size, const QString &status)
{
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("i000000000001")},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("file"), QStringLiteral("входящи/") + name},
                       {QStringLiteral("size"), size},
                       {QStringLiteral("status"), status}};
}
} // namespace

// The tests share no members: a test that needs an order makes its own OrderToolsFixture, so the
// slots can run in whatever order and a version number in one does not depend on another.
class TestObjectTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins two properties of the registry: which tools come first and in what order, and which
    // document a tool reports that it will write.
    void toolTablePlaces()
    {
        OrderToolsFixture f;
        QStringList names;
        for (const Tool *t : f.registry.available())
            names << t->name();
        // The comparison covers the first nine names, so a tool added after them passes here,
        // while one inserted among them or moved breaks it.
        QCOMPARE(names.mid(0, 9),
                 QStringList({"update_plan", "ask_user", "calculate", "get_order", "set_object_name",
                              "read_input", "read_document", "update_order_params", "kss_columns"}));
        // Only these tools write a document, each locking its own.
        ToolContext c;
        // The context carries the order id and the tools get an empty input below. Where the
        // expected key ends in a slash, the rest of the key would have to come from the input:
        // edit_chapter gives the order id and "/" because no document was named.
        c.orderId = f.order;
        // The key is the order id, a slash and the document id, the same form that the lock test
        // of update_order_params acquires by hand. Tools with equal values compete for one lock:
        // write_vik_sections and set_vik_sheet both give the order's "/vik".
        const QHash<QString, QString> writes{{"update_order_params", f.order + "/params"},
                                             {"write_analyses", f.order + "/ksa"},
                                             {"write_requirements", f.order + "/tp/iziskvania"},
                                             {"write_map", f.order + "/tp/karta"},
                                             {"decompose_base", f.order + "/tp/osnova"},
                                             {"create_chapter", f.order + "/tp/glava-01"},
                                             {"edit_chapter", f.order + "/"},
                                             {"move_section", f.order + "/"},
                                             {"rewrite_section", f.order + "/"},
                                             {"insert_block", f.order + "/"},
                                             {"fill_position", f.order + "/"},
                                             {"org_scheme", f.order + "/"},
                                             {"classify_tp_files", f.order + "/tp/analiz"},
                                             {"write_tp_analysis", f.order + "/tp/analiz"},
                                             {"set_cover", f.order + "/tp/korica"},
                                             {"import_schedule", f.order + "/tp/grafik"},
                                             {"schedule_table", f.order + "/tp/grafik"},
                                             {"lkg_build", f.order + "/lkg"},
                                             {"lkg_edit", f.order + "/lkg"},
                                             {"price_kss", f.order + "/ksc"},
                                             {"price_by_library", f.order + "/ksc"},
                                             {"compare_tables", f.order + "/srv"},
                                             {"check_sequence", f.order + "/ptg"},
                                             {"classify_spec_points", f.order + "/ing"},
                                             {"write_inquiry", f.order + "/zapitvane/"},
                                             {"set_engineering_scope", f.order + "/ing"},
                                             {"set_engineering_items", f.order + "/ing"},
                                             {"calibrate_sheet", f.order + "/kol"},
                                             {"add_invoices", f.order + "/fak"},
                                             {"delete_invoices", f.order + "/fak"},
                                             {"mark_not_invoices", f.order + "/fak"},
                                             {"write_workbook", f.order + "/tablica/"},
                                             {"scans_to_pdf", f.order + "/skanpdf/"},
                                             {"set_cost_materials", f.order + "/raz"},
                                             {"add_elements", f.order + "/kol"},
                                             {"edit_elements", f.order + "/kol"},
                                             {"delete_elements", f.order + "/kol"},
                                             {"add_rebar", f.order + "/kol"},
                                             {"edit_rebar", f.order + "/kol"},
                                             {"delete_rebar", f.order + "/kol"},
                                             {"set_rebar_shapes", f.order + "/kol"},
                                             {"add_arch_items", f.order + "/kola"},
                                             {"edit_arch_items", f.order + "/kola"},
                                             {"delete_arch_items", f.order + "/kola"},
                                             {"copy_arch_items", f.order + "/kola"},
                                             {"add_timber_items", f.order + "/kold"},
                                             {"edit_timber_items", f.order + "/kold"},
                                             {"set_timber_scope", f.order + "/kold"},
                                             {"add_steel_items", f.order + "/kolm"},
                                             {"edit_steel_items", f.order + "/kolm"},
                                             {"delete_steel_items", f.order + "/kolm"},
                                             {"copy_steel_items", f.order + "/kolm"},
                                             {"set_steel_scope", f.order + "/kolm"},
                                             {"set_steel_marks", f.order + "/kolm"},
                                             {"set_estimate", f.order + "/kol"},
                                             {"place_vik_route", f.order + "/vik"},
                                             {"write_vik_sections", f.order + "/vik"},
                                             {"set_vik_reference", f.order + "/vik"},
                                             {"write_vik_items", f.order + "/vik"},
                                             {"mark_vik_items", f.order + "/vik"},
                                             {"set_vik_pages", f.order + "/vik"},
                                             {"set_vik_scope", f.order + "/vik"},
                                             {"set_vik_trenches", f.order + "/vik"},
                                             {"set_vik_sheet", f.order + "/vik"},
                                             {"write_vik_route", f.order + "/vik"},
                                             {"delete_vik_routes", f.order + "/vik"},
                                             {"set_site_data", f.order + "/akt-danni"},
                                             {"write_montage", f.order + "/sglobka/"},
                                             {"delete_montage", f.order + "/sglobka/"},
                                             {"delete_timber_items", f.order + "/kold"},
                                             {"copy_timber_items", f.order + "/kold"}};
        // A tool that is not in the table gets the empty string from value(), so it must report
        // that it writes nothing. A new writing tool therefore fails here until its document is
        // added to the table.
        for (const Tool *t : f.registry.available())
            QCOMPARE(t->writesDocument(QJsonObject(), c), writes.value(t->name()));
    }

    // The rows fix the order of cleaning and checking: control characters go, white space is
    // simplified, and what is left is measured against the limit of 60 and against being empty.
    void objectName_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored"); // empty: refused with the message
        QTest::addColumn<QString>("message");
        // The limit counts characters and not bytes: sixty holds 60 QChars, although ж takes two
        // bytes in UTF-8 and the string would be 120 bytes long.
        const QString sixty(60, QChar(u'ж'));
        QTest::newRow("exactly 60") << sixty << sixty << QString();
        // One character over the limit is refused, not cut to fit, and the message gives the
        // length that was measured.
        QTest::newRow("61") << sixty + QStringLiteral("ж") << QString()
                            << QStringLiteral("Името е 61 знака — съкратете го до 60.");
        // The raw name has 2 + 30 + 4 + 29 + 1 = 66 characters. Simplifying drops the spaces and
        // the break at the ends and turns the four white space characters in the middle into one
        // space, which leaves 30 + 1 + 29 = 60 and passes.
        QTest::newRow("long only before simplifying")
            << QStringLiteral("  ") + sixty.left(30) + QStringLiteral(" \n\t ") + sixty.left(29)
                   + QStringLiteral("\n")
            << sixty.left(30) + QStringLiteral(" ") + sixty.left(29) << QString();
        // Runs of spaces inside the name shrink to one space and those at the ends disappear, so
        // the stored name differs from the given one.
        QTest::newRow("spaces inside and around")
            << QStringLiteral("  Бургас   —  ремонт ") << QStringLiteral("Бургас — ремонт")
            << QString();
        // The emptiness check has to come after simplifying, since the given string has three
        // characters.
        QTest::newRow("three spaces") << QStringLiteral("   ") << QString()
                                      << QStringLiteral("Празно име.");
        // White space and other control characters are treated differently. The CR LF pair and the
        // tab become single spaces between the words, while the escape inside ремонт and the
        // delete at the end vanish without leaving a gap.
        QTest::newRow("line breaks and control characters")
            << QStringLiteral("Бургас\r\n—\tре\u001bмонт\u007f")
            << QStringLiteral("Бургас — ремонт") << QString();
        // The newline turns into a space that is then trimmed and the other codes are removed, so
        // nothing is left and the name counts as empty.
        QTest::newRow("controls only") << QStringLiteral("\u0001\u0002\n\u0003") << QString()
                                       << QStringLiteral("Празно име.");
        // Counted after the control characters are gone.
        QTest::newRow("60 with controls")
            << sixty.left(30) + QStringLiteral("\u0001\u0002") + sixty.left(30) << sixty
            << QString();
    }
    // One body serves both outcomes: an empty stored column selects the refusal branch. The name
    // in the reply, in the detail and in the store must be the cleaned one, not the given one.
    void objectName()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        OrderToolsFixture f;
        const ToolResult r =
            f.run(QStringLiteral("set_object_name"), QJsonObject{{QStringLiteral("name"), given}});
        // A refusal must leave the order as it was: it keeps the name the fixture gave it, and the
        // named flag stays unset. toBool() gives false for a missing flag too, so the record need
        // not contain the key.
        if (stored.isEmpty()) {
            QVERIFY(r.isError);
            QCOMPARE(r.text, message);
            QCOMPARE(f.store->orderName(f.order), QStringLiteral("Тест"));
            QVERIFY(!f.store->orderRecord(f.order).value(QStringLiteral("named")).toBool());
            return;
        }
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.text, QStringLiteral("Името на обекта е „%1“ — то е заглавието на чата.").arg(stored));
        QCOMPARE(r.detail, stored);
        QCOMPARE(f.store->orderName(f.order), stored);
        // The flag tells a name set through the tool from the one the order was created with.
        QVERIFY(f.store->orderRecord(f.order).value(QStringLiteral("named")).toBool());
        // Kept on disk, not only in memory.
        OrderStore again(f.root.ordersDir());
        QCOMPARE(again.orderName(f.order), stored);
    }

    // The inputs have the fields that the tools ask for, so the refusal has to come from the order
    // check. It must also come before the lookup of the input "a", which would otherwise give a
    // different message.
    void orderToolsNeedAnOrder_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("input");
        QTest::newRow("set_object_name") << "set_object_name" << jsonObject(R"({"name":"Бургас"})");
        QTest::newRow("get_order") << "get_order" << QJsonObject();
        QTest::newRow("read_input") << "read_input" << jsonObject(R"({"name":"a"})");
        QTest::newRow("read_document") << "read_document" << jsonObject(R"({"document":"params"})");
        QTest::newRow("update_order_params")
            << "update_order_params" << jsonObject(R"({"values":{"deadline_days":1},"base_version":1})");
        QTest::newRow("kss_columns") << "kss_columns" << jsonObject(R"({"file":"a"})");
    }
    void orderToolsNeedAnOrder()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, input);
        OrderToolsFixture f;
        // runIn takes the order id as an argument, where run is used in the other tests. Both ids
        // must end in the same refusal, so the reply does not tell the two cases apart.
        for (const QString &orderId : {QString(), QStringLiteral("o0000000000000000")}) {
            const ToolResult r = f.runIn(orderId, tool, input);
            QVERIFY(r.isError);
            QCOMPARE(r.text, QStringLiteral("Този чат не е свързан с поръчка."));
        }
    }

    // The middle of the reply is the whole parameters template, which is not pinned here; the
    // start and the end are compared separately so that new template fields do not break the test.
    void newOrderOverview()
    {
        OrderToolsFixture f;
        const ToolResult r = f.run(QStringLiteral("get_order"), QJsonObject());
        QVERIFY(!r.isError);
        QVERIFY(r.text.startsWith(QStringLiteral("Поръчка: Тест\n\nПараметри (версия 1):\n"
                                                 "# Параметри на поръчката\n\nНаименование: Тест")));
        // With no inputs the list is replaced by a line asking for attachments. The sections for
        // pinned folders and for warnings have nothing to show and are left out with their
        // headings, so the reply ends right after the list of own documents.
        QVERIFY(r.text.endsWith(
            QStringLiteral("КСС:\n\nВходящи документи (0):\n— няма; помолете потребителя да "
                           "прикачи документите на поръчката.\n\nСобствени документи:\n- params "
                           "(„Параметри на поръчката“) — версия 1, последно: създаден\n")));
        QCOMPARE(r.detail, QStringLiteral("Тест · 0 входящи документа"));
        QVERIFY(r.lines.isEmpty());
    }

    // Below 1048576 bytes the size is whole kilobytes, rounded down but at least 1; from there on
    // it is megabytes with one decimal. For example 2047 / 1024 is 1.99 and gives 1 KB, and
    // 2621440 / 1048576 gives 2.5 MB.
    void sizes_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "1 KB";
        QTest::newRow("1500") << 1500.0 << "1 KB";
        QTest::newRow("2047") << 2047.0 << "1 KB";
        QTest::newRow("2048") << 2048.0 << "2 KB";
        // The last byte below the limit: 1023.999 is cut to 1023 KB, so a text of 1024 KB does not
        // appear before the switch to megabytes.
        QTest::newRow("1048575") << 1048575.0 << "1023 KB";
        QTest::newRow("1048576") << 1048576.0 << "1.0 MB";
        QTest::newRow("2621440") << 2621440.0 << "2.5 MB";
    }
    // sizeText is static, so no order or fixture is needed.
    void sizes()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(GetOrderTool::sizeText(bytes), text);
    }

    // The status decides what stands in the brackets: "ok" gives the page and character counts,
    // "extracting" a notice that the work goes on, and the other two statuses tried here the
    // failure text.
    void inputLines_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("line");
        QJsonObject ok = inputRecord("a.pdf", 1048576, "ok");
        ok.insert("pages", 12);
        ok.insert("chars", 34567);
        QTest::newRow("read, with pages") << ok << "- a.pdf (1.0 MB, 12 стр., 34567 знака текст)";
        // Without a pages key the page count is left out of the line; it is not shown as zero.
        QJsonObject plain = inputRecord("b.txt", 2048, "ok");
        plain.insert("chars", 10);
        QTest::newRow("no pages key") << plain << "- b.txt (2 KB, 10 знака текст)";
        QTest::newRow("extracting") << inputRecord("c.docx", 1500, "extracting")
                                    << "- c.docx (1 KB, текстът още се извлича)";
        QJsonObject failed = inputRecord("d.doc", 2621440, "error");
        failed.insert("error", "Файлът е повреден.");
        QTest::newRow("failed") << failed << "- d.doc (2.5 MB, текстът не може да се извлече: Файлът е повреден.)";
        // A status the tool does not know is reported like a failure. With no error in the record
        // the text after the colon stays empty, and the size 0 shows the 1 KB minimum.
        QTest::newRow("failed without error") << inputRecord("e.xyz", 0, "nope")
                                              << "- e.xyz (1 KB, текстът не може да се извлече: )";
        // The note follows the closing bracket and does not replace the counts, so a scanned file
        // still shows its 3 pages and 0 characters.
        QJsonObject noted = inputRecord("f.pdf", 4096, "ok");
        noted.insert("pages", 3);
        noted.insert("chars", 0);
        noted.insert("note", "PDF файлът няма текстов слой — вероятно е сканиран документ.");
        QTest::newRow("note") << noted
                              << "- f.pdf (4 KB, 3 стр., 0 знака текст) — PDF файлът няма текстов "
                                 "слой — вероятно е сканиран документ.";
    }
    // The record is put into the order directly, so states such as a running or failed extraction
    // can be shown without a real file. Matching from the heading above to the heading below
    // proves that the line is the whole list.
    void inputLines()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QString, line);
        OrderToolsFixture f;
        f.setInputRecords(QJsonArray{record});
        const ToolResult r = f.run(QStringLiteral("get_order"), QJsonObject());
        QVERIFY(r.text.contains(QStringLiteral("\nВходящи документи (1):\n") + line
                                + QStringLiteral("\n\nСобствени документи:\n")));
        // The lines carry the bare file names whatever the status, so an input that could not be
        // read is listed as well.
        QCOMPARE(r.lines, QStringList{record.value("name").toString()});
        QCOMPARE(r.detail, QStringLiteral("Тест · 1 входящи документа"));
    }

    // Fills the sections of the overview together and compares the whole reply, which fixes the
    // order of the sections and the blank lines between them.
    void fullOverview()
    {
        OrderToolsFixture f;
        f.attach(QStringLiteral("задание.txt"), QByteArray("Техническо задание\n"));
        f.attach(QStringLiteral("КСС.csv"), QByteArray("№;Наименование;Мярка;Количество\n1;Изкоп;м3;2\n"));
        // The folder is created on disk first, so that the pinned path exists when the overview is
        // built.
        QDir(f.root.path()).mkpath(QStringLiteral("оферти"));
        f.setFolders(QJsonArray{QJsonObject{{"id", "f1"},
                                            {"name", "Оферти"},
                                            {"order", ""},
                                            {"path", f.root.path() + QStringLiteral("/оферти")}}});
        // The schedule kind checks what it stores: a one-day schedule that passes.
        QVERIFY(f.write(QStringLiteral("lkg"), QStringLiteral("## Параметри\nСрок, кал. дни: 1\n\n## Дейности\n"
                                                              "| 1 | 1 | жалон | | | Край | | | | | 1 | 1 | | | | | |\n")));
        // Made from the first parameters, which change next: a warning.
        QVERIFY(f.store->setDependency(f.order, QStringLiteral("lkg"), QStringLiteral("params"), 1));
        // The dependency recorded version 1 of the parameters and this write makes version 2. That
        // difference produces the warning at the end of the overview.
        QVERIFY(f.write(QStringLiteral("params"), QStringLiteral("# Параметри на поръчката\n\nНаименование: Тест\n")));
        QVERIFY(f.write(QStringLiteral("tp/glava-02"), QStringLiteral("# Организация\n")));
        // Version 0 and kinds nobody owns are not listed.
        QJsonObject rec = f.store->orderRecord(f.order);
        // toObject() returns a copy, so the changed documents have to be put back into the record
        // and the record saved. The record is read after the last write; saving an older copy
        // would lose the versions made since.
        QJsonObject docs = rec.value("documents").toObject();
        docs.insert("ksc", QJsonObject{{"version", 0}, {"summary", "x"}});
        docs.insert("nikoy", QJsonObject{{"version", 3}, {"summary", "x"}});
        rec.insert("documents", docs);
        f.saveRecord(rec);

        const ToolResult r = f.run(QStringLiteral("get_order"), QJsonObject());
        QVERIFY2(!r.isError, qPrintable(r.text));
        // value(0) gives an empty string when there are no notes. Checking it first gives a clear
        // failure here instead of a long text mismatch below.
        const QString stale = f.store->staleNotes(f.order).value(0);
        QVERIFY(!stale.isEmpty());
        // The own documents come out as params, tp/glava-02, lkg although lkg was written before
        // the chapter, so the list does not follow the order of writing. The 19 characters of
        // задание.txt include its final newline and are not its 36 bytes. Both arguments go into
        // one arg() call, so a percent sign inside the warning is not taken for a placeholder.
        const QString expected =
            QStringLiteral("Поръчка: Тест\n\nПараметри (версия 2):\n# Параметри на поръчката\n\n"
                           "Наименование: Тест\n"
                           "\nВходящи документи (2):\n"
                           "- задание.txt (1 KB, 19 знака текст)\n"
                           "- КСС.csv (1 KB, %1 знака текст)\n"
                           "\nЗакачени папки (само за четене; list_folder, read_folder_file, "
                           "attach_from_folder):\n- „Оферти“ — за всички обекти\n"
                           "\nСобствени документи:\n"
                           "- params („Параметри на поръчката“) — версия 2, последно: тест\n"
                           "- tp/glava-02 („Глава 02“) — версия 1, последно: тест\n"
                           "- lkg („Линеен календарен график“) — версия 1, последно: тест\n"
                           "\nПредупреждения:\n- %2\n")
                .arg(QString::number(f.store->findInput(f.order, "КСС.csv").value("chars").toInt()),
                     stale);
        QCOMPARE(r.text, expected);
        // The names follow the order in which the files were attached.
        QCOMPARE(r.lines, QStringList({QStringLiteral("задание.txt"), QStringLiteral("КСС.csv")}));
        QCOMPARE(r.detail, QStringLiteral("Тест · 2 входящи документа"));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included at the end for
// Q_OBJECT to link.
ZMO_TEST(TestObjectTools)
#include "tst_objecttools.moc"
