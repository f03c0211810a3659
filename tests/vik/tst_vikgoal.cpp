// The water and sewer goal guard: which histories show water and sewer work,
// the counting of idle and stalled checks over a real store, and the
// progress note with its limits.
#include "domains/vik/compute.h"
#include "domains/vik/goal.h"
#include "support/testmain.h"
#include "vik/goalorder.h"

#include <QtTest>

// Runs the water and sewer goal guard over a real order store and compares the messages, notes and
// counters it gives back. Helpers build the chat history and the vik::GoalState that go in beside
// the store. The state is passed by reference, so a loop of goalContinuation calls carries the
// counters from one check to the next. The blocks and figures of the note are tested without a
// store, on a vik::Result filled by hand. The metatype declared here lets a whole history be one
// column of a data table.
Q_DECLARE_METATYPE(QList<llm::Message>)

namespace {

// An assistant message with one tool call and neither text nor input, so only the tool's name can
// decide how the guard reads it.
llm::Message callOf(const QString &tool)
{
    llm::ContentBlock b;
    b.kind = llm::ContentBlock::ToolUse;
    b.toolId = QStringLiteral("t-") + tool;
    b.toolName = tool;
    llm::Message m;
    m.role = llm::Message::Assistant;
    m.blocks << b;
    return m;
}

llm::Message textOf(const QString &text)
{
    llm::Message m;
    m.blocks << llm::ContentBlock::makeText(text);
    return m;
}

// A history that counts as water and sewer work. With it in place, the outcome of a check depends
// on the store, the count and the state alone.
QList<llm::Message> writing()
{
    return {textOf(QStringLiteral("Изчисли ВиК")), callOf(QStringLiteral("write_vik_items"))};
}

// A state that a check must leave as it is.
vik::GoalState marked()
{
    // The values differ from each other and from zero, so a cleared, raised or swapped field shows
    // up. Both counts of tries lie below their limits of 3 and 8.
    vik::GoalState s;
    s.issues = 7;
    s.progress = 4;
    s.version = 9;
    s.idleTries = 1;
    s.stalledTries = 2;
    return s;
}

// The state as a list that one QCOMPARE can check. A field left out here would go unnoticed in the
// tests that compare whole states.
QList<qint64> fields(const vik::GoalState &s)
{
    return {s.issues, s.progress, s.version, s.idleTries, s.stalledTries};
}

QString progressLine(const vik::Result &r)
{
    // The book is empty, so the line rests on the result's figures. Without such a line the answer
    // is a null string, which equals QString().
    const QStringList lines = vik::progressNote(vik::Book(), r).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (line.startsWith(QStringLiteral("Докъде е")))
            return line;
    return {};
}

// The paragraphs of the note after the first line of a heading.
QString block(const QString &note, const QString &heading)
{
    const int at = note.indexOf(heading);
    if (at < 0)
        return {};
    // The line with the next step comes after the blocks and ends the piece; its line break is
    // part of the search text and so stays out of the result. A second block in between would be
    // included, which is why each table row fills just one of the two lists.
    const int end = note.indexOf(QStringLiteral("\nСледва: "), at);
    return note.mid(at, end - at);
}

} // namespace

// A test that needs a store makes its own GoalOrder, so versions start at 1 and no documents are
// shared. Silent checks come in two kinds: with no work, order or document the state stays as it
// was, while a finished book or giving up clears it.
class TestVikGoal : public QObject
{
    Q_OBJECT

private slots:
    void decidesOnWork_data()
    {
        QTest::addColumn<QList<llm::Message>>("history");
        QTest::addColumn<bool>("work");
        // First line of the message that stands in for a shortened chat. The earlier tool calls
        // are gone then, and only their names in the text can show work.
        const QString head = QStringLiteral("[ZM Office: контекстът беше смален — по-старите "
                                            "съобщения са обобщени]");
        QTest::newRow("writing call") << writing() << true;
        // The second line lists the tools used earlier, and a vik writing tool named there counts
        // like a call still in the history.
        QTest::newRow("compaction, second line")
            << QList<llm::Message>{textOf(head + QStringLiteral("\nИзползвани инструменти: "
                                                                "list_drawings, write_vik_route\n"
                                                                "Обобщение: …"))}
            << true;
        // The same name on the third line is part of the summary and doesn't count. Nor does it in
        // the next row, where it stands on the first line.
        QTest::newRow("compaction, third line")
            << QList<llm::Message>{textOf(head + QStringLiteral("\nИзползвани инструменти: "
                                                                "list_drawings\nОбобщение: "
                                                                "write_vik_route за К1"))}
            << false;
        QTest::newRow("tool name in the first line")
            << QList<llm::Message>{textOf(head + QStringLiteral(" write_vik_route\nИзползвани "
                                                                "инструменти: list_drawings"))}
            << false;
        // The name is on the second line again, but the message opens with other words, so it
        // isn't taken for a shortened chat.
        QTest::newRow("compaction prefix not at the start")
            << QList<llm::Message>{textOf(QStringLiteral("Виж: ") + head
                                          + QStringLiteral("\nwrite_vik_route"))}
            << false;
        QTest::newRow("check and view only")
            << QList<llm::Message>{callOf(QStringLiteral("check_vik")),
                                   callOf(QStringLiteral("view_vik_plan")),
                                   callOf(QStringLiteral("measure_route"))}
            << false;
        QTest::newRow("a tool of another domain")
            << QList<llm::Message>{callOf(QStringLiteral("write_steel_members"))} << false;
    }

    void decidesOnWork()
    {
        QFETCH(QList<llm::Message>, history);
        QFETCH(bool, work);
        QCOMPARE(vik::vikWork(history), work);
        GoalOrder order;
        // The stored book has open issues, so a silent answer can come only from the history.
        QVERIFY(order.put(vikbooks::unfinished()));
        vik::GoalState state = marked();
        const AgentLoop::Continuation c =
            vik::goalContinuation(history, &order.store, order.id, 1, state);
        // A message comes exactly when the history shows work. In the silent rows the state keeps
        // its marked values, so a chat about something else doesn't use up tries.
        QCOMPARE(c.message.isEmpty(), !work);
        if (!work) {
            QVERIFY(c.note.isEmpty() && c.stopNote.isEmpty());
            QCOMPARE(fields(state), fields(marked()));
        }
    }

    // Three ways to have nothing to check: an order that has no document yet, an unknown order id
    // and no store. Each ends the check before the state is touched.
    void withoutOrderOrDocument()
    {
        GoalOrder order;
        vik::GoalState state = marked();
        QVERIFY(vik::goalContinuation(writing(), &order.store, order.id, 1, state).message.isEmpty());
        QVERIFY(vik::goalContinuation(writing(), &order.store, QStringLiteral("нема"), 1, state)
                    .message.isEmpty());
        QVERIFY(vik::goalContinuation(writing(), nullptr, order.id, 1, state).message.isEmpty());
        QCOMPARE(fields(state), fields(marked()));
        QVERIFY(vik::goalNote(&order.store, order.id).isEmpty());
        QVERIFY(vik::goalNote(nullptr, order.id).isEmpty());
        QVERIFY(order.put(vikbooks::unfinished()));
        const vik::Book book = vikbooks::unfinished();
        QCOMPARE(vik::goalNote(&order.store, order.id), vik::progressNote(book, vik::compute(book)));
    }

    // n tells whether the guard has already sent the work on. At 0 a finished book ends without a
    // word; after a continuation the user has been told that work goes on, so a closing note
    // follows. Warnings don't hold it back, they are only counted in brackets.
    void whenDone_data()
    {
        QTest::addColumn<int>("warnings");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("stop");
        QTest::newRow("at the first check") << 0 << 0 << QString();
        QTest::newRow("after a continuation")
            << 0 << 1
            << QStringLiteral("Количествата за външните ВиК мрежи са готови: няма грешки и "
                              "незавършено.");
        QTest::newRow("with two warnings")
            << 2 << 3
            << QStringLiteral("Количествата за външните ВиК мрежи са готови: няма грешки и "
                              "незавършено (2 предупреждения за преглед).");
    }

    void whenDone()
    {
        QFETCH(int, warnings);
        QFETCH(int, n);
        QFETCH(QString, stop);
        GoalOrder order;
        QVERIFY(order.put(vikbooks::done(warnings)));
        QCOMPARE(vik::compute(vikbooks::done(warnings)).warnings.size(), warnings);
        vik::GoalState state = marked();
        const AgentLoop::Continuation c =
            vik::goalContinuation(writing(), &order.store, order.id, n, state);
        QVERIFY(c.message.isEmpty());
        QVERIFY(c.note.isEmpty());
        QCOMPARE(c.stopNote, stop);
        // A finished book clears the state instead of keeping it, so later work starts with fresh
        // counters.
        QCOMPARE(fields(state), fields(vik::GoalState()));
    }

    // The book is stored once, so each check sees version 1. The first call only records it and
    // leaves idleTries at 0, the next two raise it to 1 and 2, and the fourth, with n = 3, is the
    // third idle try and stops the work.
    void givesUpAfterThreeIdleChecks()
    {
        GoalOrder order;
        QVERIFY(order.put(vikbooks::unfinished()));
        vik::GoalState state;
        for (int n = 0; n < 3; ++n) {
            const AgentLoop::Continuation c =
                vik::goalContinuation(writing(), &order.store, order.id, n, state);
            QVERIFY2(c.message.startsWith(QStringLiteral("Количествата за външните ВиК мрежи още "
                                                         "не са готови — продължи работата сам")),
                     qPrintable(QString::number(n)));
            QCOMPARE(c.note, QStringLiteral("Количествата още не са готови (2 грешки, 1 "
                                            "незавършени) — работата продължава."));
            QVERIFY(c.stopNote.isEmpty());
            QCOMPARE(state.idleTries, n);
            QCOMPARE(state.issues, 3);
            QCOMPARE(state.version, 1);
        }
        // An empty message ends the continuation, and the reason goes to the user in stopNote. The
        // counters are cleared at the same moment.
        const AgentLoop::Continuation last =
            vik::goalContinuation(writing(), &order.store, order.id, 3, state);
        QVERIFY(last.message.isEmpty());
        QCOMPARE(last.stopNote,
                 QStringLiteral("Работата по количествата спря: три поредни опита без промени в "
                                "документа (2 грешки, 1 незавършени). Вижте „Отвори количествата“ "
                                "и пишете в чата как да продължи."));
        QCOMPARE(fields(state), fields(vik::GoalState()));
    }

    // Stalled means a new version of the document with neither fewer issues nor more progress.
    // Such checks are borne longer than idle ones: the limit is eight, not three.
    void givesUpAfterEightStalledChecks()
    {
        GoalOrder order;
        vik::Book book = vikbooks::unfinished();
        QVERIFY(order.put(book));
        vik::GoalState state;
        QVERIFY(!vik::goalContinuation(writing(), &order.store, order.id, 0, state).message.isEmpty());
        for (int n = 1; n <= 8; ++n) {
            // A new version with the same issues and progress.
            book.scope.first().text = QStringLiteral("листове, вариант %1").arg(n);
            QVERIFY(order.put(book));
            // The first put gave version 1, so round n gives n + 1. Without the new version the
            // rounds would count as idle and stop at the third.
            QCOMPARE(order.version(), n + 1);
            const AgentLoop::Continuation c =
                vik::goalContinuation(writing(), &order.store, order.id, n, state);
            // Rounds 1 to 7 go on with stalledTries equal to n; idleTries stays at 0 because each
            // round brings a change. Round 8 reaches the limit.
            if (n < 8) {
                QVERIFY(!c.message.isEmpty());
                QCOMPARE(state.stalledTries, n);
                QCOMPARE(state.idleTries, 0);
                continue;
            }
            QVERIFY(c.message.isEmpty());
            QCOMPARE(c.stopNote,
                     QStringLiteral("Работата по количествата спря: осем поредни опита с промени, "
                                    "но без напредък (2 грешки, 1 незавършени). Вижте „Отвори "
                                    "количествата“ и пишете в чата как да продължи."));
            QCOMPARE(fields(state), fields(vik::GoalState()));
        }
    }

    // The two counters are separate: a check without a new version raises idleTries and leaves
    // stalledTries alone. Otherwise one idle check in between would wipe out the stalled tries and
    // push their limit further off.
    void idleAfterStalledKeepsTheStalledCount()
    {
        GoalOrder order;
        QVERIFY(order.put(vikbooks::unfinished()));
        vik::GoalState state;
        QVERIFY(!vik::goalContinuation(writing(), &order.store, order.id, 0, state).message.isEmpty());
        state.stalledTries = 5;
        QVERIFY(!vik::goalContinuation(writing(), &order.store, order.id, 6, state).message.isEmpty());
        QCOMPARE(state.stalledTries, 5);
        QCOMPARE(state.idleTries, 1);
    }

    // Either kind of movement is enough alone. In the first row the issues fall from 3 to 2; in
    // the second they stay at 3 and only a marked place is added.
    void movingResetsTheCounters_data()
    {
        QTest::addColumn<bool>("fewerIssues");
        QTest::addColumn<int>("issues");
        QTest::newRow("fewer issues") << true << 2;
        QTest::newRow("more progress") << false << 3;
    }

    void movingResetsTheCounters()
    {
        QFETCH(bool, fewerIssues);
        QFETCH(int, issues);
        vik::Book next = vikbooks::unfinished(fewerIssues ? 1 : 2);
        if (!fewerIssues) {
            // One more marked place, the same issues.
            vik::Item item;
            item.no = 1;
            item.net = vik::Net::Domestic;
            item.group = QStringLiteral("shahti");
            item.name = QStringLiteral("Ревизионна шахта");
            item.unit = QStringLiteral("бр.");
            item.qty = 1;
            item.file = QStringLiteral("situacia.pdf");
            item.basis = QStringLiteral("броено по ситуацията");
            item.places << vik::ItemPlace{QStringLiteral("В1"), QString(),
                                          QPolygonF({QPointF(50, 50)}), {}};
            next.items << item;
        }
        GoalOrder order;
        QVERIFY(order.put(vikbooks::unfinished()));
        vik::GoalState state;
        // The first check records version 1 and the next two are idle, which leaves idleTries at
        // 2, one short of the limit.
        for (int n = 0; n < 3; ++n)
            QVERIFY(!vik::goalContinuation(writing(), &order.store, order.id, n, state).message.isEmpty());
        QCOMPARE(state.idleTries, 2);
        state.stalledTries = 4;
        QVERIFY(order.put(next));
        const vik::Result r = vik::compute(next);
        QCOMPARE(int(r.errors.size() + r.unfinished.size()), issues);
        QVERIFY(!vik::goalContinuation(writing(), &order.store, order.id, 3, state).message.isEmpty());
        QCOMPARE(state.idleTries, 0);
        QCOMPARE(state.stalledTries, 0);
        QCOMPARE(state.issues, issues);
        QCOMPARE(state.version, 2);
    }

    // The limit covers the kept characters, not the sign of the cut: four letters at limit 3 give
    // three letters, a space and an ellipsis, five characters together. A text of exactly the
    // limit stays whole, as does an empty one at limit 0.
    void cutText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("cut");
        QTest::newRow("at the limit") << QStringLiteral("абв") << 3 << QStringLiteral("абв");
        QTest::newRow("one over") << QStringLiteral("абвг") << 3 << QStringLiteral("абв …");
        QTest::newRow("empty") << QString() << 0 << QString();
    }

    void cutText()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, cut);
        QCOMPARE(vik::cutText(text, limit), cut);
    }

    void errorsAndUnfinishedBlocks_data()
    {
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("unfinished");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("block");
        QStringList six, nine;
        // The second list gets only errors 7 to 9; joined to the first it makes nine. The note
        // shows six and counts 9 - 6 = 3 more.
        for (int i = 1; i <= 9; ++i)
            (i <= 6 ? six : nine) << QStringLiteral("Грешка %1.").arg(i);
        QTest::newRow("six errors whole")
            << six << QStringList() << QStringLiteral("Грешки")
            << QStringLiteral("Грешки (6):\n- ") + six.join(QStringLiteral("\n- "));
        QTest::newRow("nine errors")
            << six + nine << QStringList() << QStringLiteral("Грешки")
            << QStringLiteral("Грешки (9):\n- ") + six.join(QStringLiteral("\n- "))
                   + QStringLiteral("\n- … и още 3");
        // The opening takes 12 characters, so 389 of filler make 401, one over the limit for an
        // error.
        const QString long401 = QStringLiteral("Трасе „К1“: ") + QString(401 - 12, QChar(u'ж'));
        QTest::newRow("an error of 401 characters")
            << QStringList{long401} << QStringList() << QStringLiteral("Грешки")
            << QStringLiteral("Грешки (1):\n- ") + long401.left(400) + QStringLiteral(" …");
        // 37 characters of opening and 763 of filler make 800. The comparison below guards the
        // sum, as a reworded opening would move the cut.
        const QString groupA = QStringLiteral("Неописани страници на чертежите (3): ")
                               + QString(800 - 37, QChar(u'с'));
        QCOMPARE(groupA.size(), 800);
        // 12 + 488 = 500 characters: over 400 but under 700, so the longer limit is shown to
        // belong to the group of pages alone.
        const QString c500 = QStringLiteral("Трасе „К2“: ") + QString(488, QChar(u'д'));
        QTest::newRow("group A cut to 700, others to 400")
            << QStringList() << QStringList{groupA, c500} << QStringLiteral("Незавършено")
            << QStringLiteral("Незавършено (2):\n- ") + groupA.left(700) + QStringLiteral(" …\n- ")
                   + c500.left(400) + QStringLiteral(" …");
        QStringList routes, labels;
        // The routes differ only in the label before their common ending. The note gathers them
        // into one line, where the number in brackets stays 11 but only ten labels are listed.
        for (int i = 1; i <= 11; ++i) {
            labels << QStringLiteral("Трасе „К%1“").arg(i);
            routes << labels.last()
                          + QStringLiteral(" още не е посочено върху ситуацията — place_vik_route "
                                           "(листът и оста му).");
        }
        QTest::newRow("eleven routes not placed")
            << QStringList() << routes << QStringLiteral("Незавършено")
            << QStringLiteral("Незавършено (11):\n- Не са посочени върху ситуацията (11): ")
                   + labels.mid(0, 10).join(QStringLiteral("; "))
                   + QStringLiteral(" … — place_vik_route за всяко: листът и оста му.");
        QStringList others;
        for (int i = 1; i <= 9; ++i)
            others << QStringLiteral("Съоръжения и арматура, № %1: няма места.").arg(i);
        // The route is fifth of the ten items and still comes first in the block. It doesn't use
        // up the limit of the others: eight of those nine are shown, and 9 - 8 = 1 is left over.
        QTest::newRow("nine other items, placed routes first")
            << QStringList() << QStringList{others.mid(0, 4)} + routes.mid(0, 1) + others.mid(4)
            << QStringLiteral("Незавършено")
            << QStringLiteral("Незавършено (10):\n- Не са посочени върху ситуацията (1): Трасе "
                              "„К1“ — place_vik_route за всяко: листът и оста му.\n- ")
                   + others.mid(0, 8).join(QStringLiteral("\n- "))
                   + QStringLiteral("\n- … и още 1 (check_vik ги показва всички)");
    }

    void errorsAndUnfinishedBlocks()
    {
        QFETCH(QStringList, errors);
        QFETCH(QStringList, unfinished);
        QFETCH(QString, heading);
        QFETCH(QString, block);
        vik::Result r;
        r.errors = errors;
        r.unfinished = unfinished;
        const QString note = vik::progressNote(vik::Book(), r);
        // The local variable hides the helper of the same name, hence the leading colons. The
        // bracket makes the search find the heading with its count, not the bare word.
        QCOMPARE(::block(note, heading + QStringLiteral(" (")), block);
    }

    // An open item without figures gives a note that has no progress line; with nothing open there
    // is no note at all.
    void progressFigures()
    {
        vik::Result r;
        r.unfinished << QStringLiteral("нещо");
        QCOMPARE(progressLine(r), QString());
        QVERIFY(vik::progressNote(vik::Book(), vik::Result()).isEmpty());
        // Eleven different figures, filled in two passes of the text.
        r.pageCount = 20;
        r.undescribedPages = 1;
        r.inventoryRoutes = 18;
        r.writtenRoutes = 17;
        r.sheetPages = 16;
        r.calibratedPages = 15;
        // The numbers only have to differ, so 14 of 13 will do: two swapped placeholders would
        // show in the text. Pages are printed as described ones, 20 - 1 = 19.
        r.sheetsDone = 14;
        r.sheetCount = 13;
        r.placedSpans = 12;
        r.spanCount = 11;
        r.markedPlaces = 10;
        QCOMPARE(progressLine(r),
                 QStringLiteral("Докъде е: описани страници 19 от 20 · трасета по описа 18, "
                                "записани 17 · ситуации и монтажни планове 16, калибрирани 15, "
                                "прегледани листове 14 от 13 · участъци върху ситуацията 12 от 11 "
                                "· отбелязани места на броеното 10."));
        const QStringList paragraphs = vik::progressNote(vik::Book(), r).split(QLatin1Char('\n'));
        QVERIFY(paragraphs.first().startsWith(QStringLiteral("Количествата за външните ВиК мрежи "
                                                              "още не са готови — продължи")));
        QVERIFY(paragraphs.last().startsWith(QStringLiteral("Което не може да се довърши по "
                                                             "чертежите")));
    }

    // The rows follow the order in which the note picks the next step, and each leaves the steps
    // before its own settled. The first four keep an unviewed sheet among the open items, to show
    // that the earlier step wins over it.
    void nextStep_data()
    {
        QTest::addColumn<int>("undescribed");
        QTest::addColumn<bool>("trench");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("calibrated");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("next");
        // For these two texts the figures are the same, so the note tells the steps apart by the
        // wording of the open item. Rewording such an item changes the advice unless the note
        // follows.
        const QString unviewed = QStringLiteral("Лист В1 „План“: непрегледани са 2 парчета");
        const QString unplaced = QStringLiteral("Трасе „К1“ още не е посочено върху ситуацията — "
                                                "place_vik_route (листът и оста му).");
        QTest::newRow("undescribed pages")
            << 1 << false << 0 << 0 << unviewed
            << QStringLiteral("довърши описа на страниците (set_vik_pages): всяка неописана "
                              "страница се оглежда цялата (view_drawing), а името на трасето се "
                              "чете от заглавието на профила с увеличение");
        QTest::newRow("no trench") << 0 << false << 0 << 0 << unviewed
                                   << QStringLiteral("траншеите (set_vik_trenches)");
        QTest::newRow("routes to transcribe")
            << 0 << true << 1 << 0 << unviewed
            << QStringLiteral("препиши следващия надлъжен профил от описа (write_vik_route) — "
                              "страница по страница, докато не останат непреписани");
        QTest::newRow("sheets to calibrate")
            << 0 << true << 2 << 1 << unviewed
            << QStringLiteral("калибрирай ситуациите и монтажните планове (set_vik_sheet)");
        QTest::newRow("route not placed")
            << 0 << true << 2 << 2 << unplaced
            << QStringLiteral("посочи трасетата върху ситуацията (place_vik_route)");
        QTest::newRow("sheet not viewed")
            << 0 << true << 2 << 2 << unviewed
            << QStringLiteral("прегледай листовете парче по парче и отбележи броеното "
                              "(mark_vik_items)");
        QTest::newRow("anything else") << 0 << true << 2 << 2
                                       << QStringLiteral("Лист В1: без мащаб.")
                                       << QStringLiteral("check_vik и поправка на останалото");
    }

    void nextStep()
    {
        QFETCH(int, undescribed);
        QFETCH(bool, trench);
        QFETCH(int, written);
        QFETCH(int, calibrated);
        QFETCH(QString, item);
        QFETCH(QString, next);
        vik::Book book;
        if (trench)
            book.trenches << vik::Trench();
        vik::Result r;
        // Against these fixed totals, 1 written route or calibrated page is one short, and 2
        // settles the step.
        r.pageCount = 4;
        r.undescribedPages = undescribed;
        r.inventoryRoutes = 2;
        r.writtenRoutes = written;
        r.sheetPages = 2;
        r.calibratedPages = calibrated;
        r.unfinished << item;
        // The line breaks on both sides make the whole line count, so extra words around the step
        // fail the test.
        QVERIFY(vik::progressNote(book, r).contains(QStringLiteral("\nСледва: %1.\n").arg(next)));
    }
};

ZMO_TEST(TestVikGoal)
#include "tst_vikgoal.moc"
