/*
 * Checks the schedule reader by feeding it small XML documents built from strings and comparing
 * the resulting Grafik with expected values. The free helpers nest text from the inside out, a
 * task inside a task list inside a project, and the fixture's read() writes the result to a fresh
 * temporary file and hands its path to chetiXml. Tests that need the path for an error message
 * call file() and chetiXml themselves, and the list order test passes bytes straight to
 * chetiXmlBajtove. Slots ending in _data supply rows to the slot of the same name, which runs once
 * per row. Expected day counts rest on an eight-hour working day.
 */
#include "domains/tp/schedule/reader/xmlread.h"
#include "support/testmain.h"
#include "tp/schedule/msprojectparts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tp::g5;

namespace {

// The body goes in as it stands, without escaping, so callers must pass well-formed markup.
// Project-level elements such as StartDate and the Tasks list are simply joined in the order the
// test wants them in the file.
QString project(const QString &body)
{
    return QStringLiteral("<?xml version=\"1.0\"?><Project xmlns=\"http://schemas.microsoft.com/project\">") + body
        + QStringLiteral("</Project>");
}

QString task(int id, const QString &inner)
{
    // The first arg fills all three %1 places, so UID, ID and the number in the name are equal;
    // links, which refer to a UID, can then be checked by id. The second arg puts the extra
    // elements after the name, still inside the Task.
    return QStringLiteral("<Task><UID>%1</UID><ID>%1</ID><OutlineLevel>1</OutlineLevel><Name>Задача %1</Name>%2"
                          "</Task>")
        .arg(id)
        .arg(inner);
}

QString tasks(const QString &inner)
{
    return QStringLiteral("<Tasks>") + inner + QStringLiteral("</Tasks>");
}

// The pointer leads into the list held by g, so g must be a living, unchanged variable, not a
// temporary. An id that is not there gives nullptr, which is why callers check with QVERIFY before
// reading fields.
const Zadacha *byId(const Grafik &g, int id)
{
    for (const Zadacha &z : g.zadachi) {
        if (z.id == id)
            return &z;
    }
    return nullptr;
}

} // namespace

// Qt Test finds the private slots through the meta-object, so Q_OBJECT and the .moc include at the
// end of the file are both needed.
class TestG5Xml : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One object serves all rows of all tests, so the counter keeps growing and no row overwrites
    // the file of another. It is raised before use: the first file is grafik1.xml.
    int m_files = 0;

    // The text written to a new file of the temporary folder.
    QString file(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("grafik%1.xml").arg(++m_files));
        QFile f(path);
        // A short write counts as a failure too, or a test would read a truncated document.
        // QVERIFY cannot be used here, because it returns without a value and this function
        // returns a QString. The file is closed when f goes out of scope, before the caller reads
        // it.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // The XML declaration written by project() names no encoding, and XML then defaults to UTF-8,
    // which is what toUtf8() yields.
    Grafik read(const QString &xml) { return chetiXml(file(xml.toUtf8())); }

private Q_SLOTS:
    // A failure in initTestCase keeps the other tests from running, so none of them works with a
    // folder that could not be created.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void duration_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<int>("dni");
        // 16 hours at 8 hours a day make 2 days.
        QTest::newRow("two days") << QStringLiteral("<Duration>PT16H0M0S</Duration>") << 2;
        // 12 / 8 = 1.5, and a started day counts whole, hence 2.
        QTest::newRow("a day and a half rounds up") << QStringLiteral("<Duration>PT12H0M0S</Duration>") << 2;
        // P1D means 24 hours, not one working day: 24 / 8 = 3.
        QTest::newRow("a day is 24 hours") << QStringLiteral("<Duration>P1D</Duration>") << 3;
        // No duration: the day numbers from the dates.
        QTest::newRow("unreadable duration") << QStringLiteral("<Duration>1 day</Duration>"
                                                               "<Start>2024-03-01T08:00:00</Start>"
                                                               "<Finish>2024-03-04T17:00:00</Finish>")
                                             << 4;
    }
    void duration()
    {
        QFETCH(QString, fields);
        QFETCH(int, dni);
        // StartDate makes 1 March day 1. The row with the unreadable duration therefore runs from
        // day 1 to day 4, which gives its 4 days, and no error is expected for it.
        const Grafik g = read(project(QStringLiteral("<StartDate>2024-03-01T08:00:00</StartDate>")
                                      + tasks(task(1, fields))));
        QVERIFY2(g.greshka.isEmpty(), qPrintable(g.greshka));
        QVERIFY(byId(g, 1));
        QCOMPARE(byId(g, 1)->dni, dni);
    }

    void dayNumbers_data()
    {
        QTest::addColumn<QString>("dates");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // The hour of the start does not matter: 13:00 on 1 March is still day 1.
        QTest::newRow("start in the afternoon") << QStringLiteral("<Start>2024-03-01T13:00:00</Start>"
                                                                  "<Finish>2024-03-05T17:00:00</Finish>")
                                                << 1 << 5;
        // A finish at 08:00 on 5 March means no work was done that day, so the last day is 4.
        QTest::newRow("finish at the day's start") << QStringLiteral("<Start>2024-03-01T08:00:00</Start>"
                                                                     "<Finish>2024-03-05T08:00:00</Finish>")
                                                   << 1 << 4;
        // The step back to the previous day would give 0 here; the last day must not fall before
        // the first.
        QTest::newRow("finish on day one at eight") << QStringLiteral("<Start>2024-03-01T08:00:00</Start>"
                                                                      "<Finish>2024-03-01T08:00:00</Finish>")
                                                    << 1 << 1;
        // A milestone takes a single day, that of its finish: 5 March gives 5 for both ends,
        // although the start is on day 4.
        QTest::newRow("milestone") << QStringLiteral("<Milestone>1</Milestone><Start>2024-03-04T08:00:00</Start>"
                                                     "<Finish>2024-03-05T17:00:00</Finish>")
                                   << 5 << 5;
    }
    void dayNumbers()
    {
        QFETCH(QString, dates);
        QFETCH(int, first);
        QFETCH(int, last);
        const Grafik g = read(project(QStringLiteral("<StartDate>2024-03-01T08:00:00</StartDate>")
                                      + tasks(task(1, dates))));
        QVERIFY(byId(g, 1));
        QCOMPARE(byId(g, 1)->den_nachalo, first);
        QCOMPARE(byId(g, 1)->den_krai, last);
    }

    void withoutCustomFields()
    {
        const Grafik g = read(project(tasks(task(1, QStringLiteral("<Duration>PT8H0M0S</Duration>")))));
        QVERIFY2(g.greshka.isEmpty(), qPrintable(g.greshka));
        // This must come before first(), which may not be called on an empty list.
        QVERIFY(!g.preduprezhdeniya.isEmpty());
        QCOMPARE(g.preduprezhdeniya.first(),
                 QStringLiteral("В XML няма потребителски полета с разпознати псевдоними – дните се изчисляват от "
                                "датите, а количества/ресурси липсват."));
    }

    void customFields()
    {
        // A custom field is split in two: the project list ties a FieldID to an alias, and the
        // task gives a value under the same FieldID. The reader has to join them, so field 1 ends
        // up in osn, field 2 in hora and field 3 in dni.
        const Grafik g = read(project(
            QStringLiteral("<ExtendedAttributes>"
                           "<ExtendedAttribute><FieldID>1</FieldID><Alias>Основание</Alias></ExtendedAttribute>"
                           "<ExtendedAttribute><FieldID>2</FieldID><Alias>Хора</Alias></ExtendedAttribute>"
                           "<ExtendedAttribute><FieldID>3</FieldID><Alias>Дни</Alias></ExtendedAttribute>"
                           "</ExtendedAttributes>")
            + tasks(task(1, QStringLiteral("<Duration>PT8H0M0S</Duration>"
                                           "<ExtendedAttribute><FieldID>1</FieldID><Value>т. 4</Value></ExtendedAttribute>"
                                           "<ExtendedAttribute><FieldID>2</FieldID><Value>4,5</Value></ExtendedAttribute>"
                                           "<ExtendedAttribute><FieldID>3</FieldID><Value>6</Value></ExtendedAttribute>")))));
        QVERIFY2(g.greshka.isEmpty(), qPrintable(g.greshka));
        QVERIFY(g.preduprezhdeniya.isEmpty());
        const Zadacha *z = byId(g, 1);
        QVERIFY(z);
        QCOMPARE(z->osn, QStringLiteral("т. 4"));
        // The value is written "4,5", so a decimal comma has to be accepted.
        QCOMPARE(z->hora, 4.5);
        // The custom field wins over Duration, whose 8 hours would give 1 day.
        QCOMPARE(z->dni, 6);
    }

    void assignedResources()
    {
        // The macro is joined to the file name as adjacent literals, so it has to expand to a
        // string literal.
        const Grafik g = chetiXml(QStringLiteral(ZMO_G5_FIXTURES "/resursi.xml"));
        QVERIFY2(g.greshka.isEmpty(), qPrintable(g.greshka));
        const Zadacha *dig = byId(g, 3);
        QVERIFY(dig);
        QCOMPARE(dig->hora, 3.0);
        QCOMPARE(dig->mehanizacia_text, QStringLiteral("Багер[2]"));
        QCOMPARE(g.proekt, QStringLiteral("Складова база"));
        QCOMPARE(g.nachalna_data, QStringLiteral("2024-04-01"));
    }

    void links_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<int>("lag");
        // LinkLag counts tenths of a minute: 4800 is 480 minutes, or 8 hours, one working day.
        QTest::newRow("a working day") << QStringLiteral("<LinkLag>4800</LinkLag><LagFormat>7</LagFormat>")
                                       << QStringLiteral("FS") << 1;
        // 2400 is 4 hours, half a working day, and becomes 1. Without LagFormat the lag is taken
        // as working time.
        QTest::newRow("half a day rounds up") << QStringLiteral("<LinkLag>2400</LinkLag>") << QStringLiteral("FS") << 1;
        // Format 8 is elapsed time, measured against 24 hours: 8 / 24 is a third of a day and
        // becomes 0.
        QTest::newRow("elapsed third of a day") << QStringLiteral("<LinkLag>4800</LinkLag><LagFormat>8</LagFormat>")
                                                << QStringLiteral("FS") << 0;
        QTest::newRow("type 3") << QStringLiteral("<Type>3</Type>") << QStringLiteral("SS") << 0;
        QTest::newRow("type 0") << QStringLiteral("<Type>0</Type>") << QStringLiteral("FF") << 0;
        // A number outside the known types falls back to FS.
        QTest::newRow("type 9") << QStringLiteral("<Type>9</Type>") << QStringLiteral("FS") << 0;
        // An empty element reads as 0 and so gives FF, unlike an absent one, which gives FS in the
        // lag rows above.
        QTest::newRow("empty type") << QStringLiteral("<Type></Type>") << QStringLiteral("FF") << 0;
    }
    void links()
    {
        QFETCH(QString, fields);
        QFETCH(QString, tip);
        QFETCH(int, lag);
        const QString link = QStringLiteral("<PredecessorLink><PredecessorUID>1</PredecessorUID>%1</PredecessorLink>")
                                 .arg(fields);
        const Grafik g = read(project(tasks(task(1, QStringLiteral("<Duration>PT24H0M0S</Duration>"))
                                            + task(2, QStringLiteral("<Duration>PT8H0M0S</Duration>") + link))));
        const Zadacha *z = byId(g, 2);
        QVERIFY(z);
        // The size is checked first so that at(0) below is valid.
        QCOMPARE(z->vrazki.size(), 1);
        QCOMPARE(z->vrazki.at(0).id, 1);
        QCOMPARE(z->vrazki.at(0).tip, tip);
        QCOMPARE(z->vrazki.at(0).lag_dni, lag);
    }

    void linkToMissingTask()
    {
        // Task 1 is marked IsNull and does not count as a task, so the link of task 2 has no
        // target. Only the link is dropped, with a warning; task 2 itself stays.
        const Grafik g = read(project(tasks(
            QStringLiteral("<Task><UID>1</UID><ID>1</ID><IsNull>1</IsNull></Task>")
            + task(2, QStringLiteral("<PredecessorLink><PredecessorUID>1</PredecessorUID></PredecessorLink>")))));
        QVERIFY(byId(g, 2));
        QVERIFY(byId(g, 2)->vrazki.isEmpty());
        QVERIFY(g.preduprezhdeniya.contains(QStringLiteral("Ред № 2: връзка към несъществуващ UID 1 – пропусната.")));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("greshka");
        // True means that the message opens with the file's path and is compared only by its
        // beginning, since further detail may follow. False means the whole message must match.
        QTest::addColumn<bool>("prefix");
        QTest::newRow("another root") << QByteArray("<Foo/>")
                                      << QStringLiteral("XML файлът не е във формат на MS Project (MSPDI).") << false;
        QTest::newRow("not xml") << QByteArray("просто текст") << QStringLiteral("не е валиден XML: ") << true;
        QTest::newRow("empty") << QByteArray() << QStringLiteral("не е валиден XML: ") << true;
        QTest::newRow("doctype") << QByteArray("<!DOCTYPE Project [<!ENTITY a \"a\">]><Project/>")
                                 << QStringLiteral("не е валиден XML: декларации DOCTYPE не се приемат") << true;
        // The elements are never closed; the expected message shows that the reader stops because
        // of the depth, not because the text ends early.
        QTest::newRow("deep nesting") << QByteArray("<Project>") + QByteArray("<a>").repeated(100000)
                                      << QStringLiteral("не е валиден XML: елементите са вложени") << true;
        QTest::newRow("no tasks") << project(QStringLiteral("<Tasks/>")).toUtf8()
                                  << QStringLiteral("В XML файла няма задачи.") << false;
        // A task without an ID is not taken, so the list counts as empty.
        QTest::newRow("tasks without ID") << project(tasks(QStringLiteral("<Task><UID>1</UID></Task>"))).toUtf8()
                                          << QStringLiteral("В XML файла няма задачи.") << false;
    }
    void failures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, greshka);
        QFETCH(bool, prefix);
        const QString path = file(bytes);
        const Grafik g = chetiXml(path);
        if (prefix) {
            const QString expected = QStringLiteral("Файлът „%1“ ").arg(path) + greshka;
            QVERIFY2(g.greshka.startsWith(expected), qPrintable(g.greshka));
        } else {
            QCOMPARE(g.greshka, greshka);
        }
        // A failed read must leave neither tasks nor warnings behind.
        QVERIFY(g.zadachi.isEmpty());
        QVERIFY(g.preduprezhdeniya.isEmpty());
    }

    void missingFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("няма.xml"));
        QCOMPARE(chetiXml(path).greshka, QStringLiteral("Файлът „%1“ не съществува.").arg(path));
    }

    void oversizedFileIsRefusedUnread()
    {
        // The document starts out valid, so only its size can be the reason for refusal.
        const QString path = file(project(tasks(task(1, QString()))).toUtf8());
        QFile f(path);
        QVERIFY(f.resize(kMaxXmlBajta + 1)); // the rest is a hole, never written
        const Grafik g = chetiXml(path);
        QCOMPARE(g.greshka, QStringLiteral("Файлът „%1“ не е валиден XML: файлът е по-голям от 256 МБ").arg(path));
        QVERIFY(g.zadachi.isEmpty());
    }

    // The lists are read as they come, so their order does not matter, and a
    // later list of a kind already given is passed over.
    void listsInAnyOrder_data()
    {
        QTest::addColumn<QStringList>("order");
        for (const auto &[name, order] : msprojectparts::otherOrders())
            QTest::newRow(name) << order;
    }
    void listsInAnyOrder()
    {
        QFETCH(QStringList, order);
        // No such file is created; the bytes are passed directly. Both calls get the same path, so
        // it cannot make the results differ.
        const QString path = QStringLiteral("grafik.xml");
        const Grafik usual = chetiXmlBajtove(msprojectparts::document(msprojectparts::usualOrder()), path);
        QVERIFY2(usual.greshka.isEmpty(), qPrintable(usual.greshka));
        // Every list counts in the usual order, so that an order losing one cannot pass.
        QCOMPARE(usual.proekt, QStringLiteral("Обект")); // the project row names it
        // value_or turns a missing week into 0, which fails the comparison instead of reading an
        // empty optional.
        QCOMPARE(usual.dni_sedmica.value_or(0), 5.0);
        QCOMPARE(usual.zadachi.size(), 4);
        const Zadacha *dig = byId(usual, 1);
        QVERIFY(dig);
        QCOMPARE(dig->mka, QStringLiteral("м3"));
        QCOMPARE(dig->kvo, QStringLiteral("120"));
        QCOMPARE(dig->den_krai, 2);
        QCOMPARE(dig->hora, 4.0);
        QCOMPARE(byId(usual, 2)->vrazki.at(0).lag_dni, 1);
        QCOMPARE(byId(usual, 2)->mehanizacia_text, QStringLiteral("Валяк — 2 бр."));
        QCOMPARE(byId(usual, 3)->hora, 3.0);
        QCOMPARE(byId(usual, 3)->mehanizacia_text, QStringLiteral("Работници[3];Бетон В25;Помпа"));
        // Compares the whole Grafik, so a field that depends on the order of the lists fails here
        // even if it is not checked above.
        QCOMPARE(chetiXmlBajtove(msprojectparts::document(order), path), usual);
    }

    void cutInsideTasksKeepsTasksBeforeTheCut()
    {
        const QString whole = project(tasks(task(1, QString()) + task(2, QString()) + task(3, QString())));
        // "<UID>3</UID>" is 12 characters long, so the text ends right after it, with the third
        // Task still open. Tasks 1 and 2 are complete and are kept, and the broken end is not
        // reported as an error.
        const Grafik g = read(whole.left(whole.indexOf(QStringLiteral("<UID>3</UID>")) + 12));
        QVERIFY2(g.greshka.isEmpty(), qPrintable(g.greshka));
        QList<int> ids;
        for (const Zadacha &z : g.zadachi)
            ids << z.id;
        QCOMPARE(ids, QList<int>({1, 2}));
    }

    void sortedByIdProjectRowFirst()
    {
        // The file order is 3, 2, 0, so the expected 0, 2, 3 can only come from sorting.
        const Grafik g = read(project(
            QStringLiteral("<Title>Обект</Title>")
            + tasks(task(3, QString()) + task(2, QString())
                    + QStringLiteral("<Task><UID>0</UID><ID>0</ID><Name>Обект</Name><OutlineLevel>0</OutlineLevel></Task>"))));
        QVERIFY2(g.greshka.isEmpty(), qPrintable(g.greshka));
        QList<int> ids;
        for (const Zadacha &z : g.zadachi)
            ids << z.id;
        QCOMPARE(ids, QList<int>({0, 2, 3}));
        // Row 0 has no summary element in the XML, so the flag has to follow from the rest of the
        // row.
        QVERIFY(g.zadachi.at(0).obobshtavashta);
        QCOMPARE(g.zadachi.at(0).nivo, 0);
        QCOMPARE(g.proekt, QStringLiteral("Обект"));
    }

    void weekFromProjectCalendar_data()
    {
        QTest::addColumn<QString>("calendarUid");
        QTest::addColumn<double>("days");
        QTest::newRow("Monday to Friday") << QStringLiteral("<CalendarUID>1</CalendarUID>") << 5.0;
        // With no calendar of that UID the week stays unset; -1 stands for this in the table.
        QTest::newRow("no such calendar") << QStringLiteral("<CalendarUID>9</CalendarUID>") << -1.0;
    }
    void weekFromProjectCalendar()
    {
        QFETCH(QString, calendarUid);
        QFETCH(double, days);
        QString week;
        for (int d = 1; d <= 7; ++d) {
            // DayType runs from 1 for Sunday to 7 for Saturday, so 2 to 6 are the working days,
            // five in all.
            week += QStringLiteral("<WeekDay><DayType>%1</DayType><DayWorking>%2</DayWorking></WeekDay>")
                        .arg(d)
                        .arg(d >= 2 && d <= 6 ? 1 : 0);
        }
        const Grafik g = read(project(calendarUid + QStringLiteral("<Calendars><Calendar><UID>1</UID><WeekDays>")
                                      + week + QStringLiteral("</WeekDays></Calendar></Calendars>")
                                      + tasks(task(1, QString()))));
        QCOMPARE(g.dni_sedmica.value_or(-1), days);
    }

    void numberInText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("found");
        QTest::newRow("decimal comma") << QStringLiteral("12,5 ч") << 12.5 << true;
        // The full stop after "ок" must not be taken for part of the number.
        QTest::newRow("inside words") << QStringLiteral("ок. 3 бр.") << 3.0 << true;
        QTest::newRow("negative") << QStringLiteral("-2") << -2.0 << true;
        QTest::newRow("empty") << QString() << 0.0 << false;
        QTest::newRow("no digits") << QStringLiteral("няколко") << 0.0 << false;
    }
    void numberInText()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(bool, found);
        const std::optional<double> v = chisloOtTekst(text);
        // Presence is checked first, and the value is read only when one is expected; the 0.0 in
        // the rows without a number is a filler that is never compared.
        QCOMPARE(v.has_value(), found);
        if (found)
            QCOMPARE(*v, number);
    }
};

ZMO_TEST(TestG5Xml)
#include "tst_xmlread.moc"
