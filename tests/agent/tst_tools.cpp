/*
 * Follows a model's tool call from its name to its result: the tool is looked up in a registry,
 * the input is checked, the document is locked for the chat, and the tool runs under the library
 * scope of its order. The Fixture joins one store, one registry, one lock table and one executor,
 * so a call made in one step of a case affects the next. Further cases test the lock table and the
 * registry without an executor, and check that ToolTable fills a registry by place. The scope
 * provider and the thread scope outlive a Fixture, which is why cleanup resets them after each
 * case.
 */
#include "agent/tools/documentlocks.h"
#include "agent/tools/plantools.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "agent/tools/tooltable.h"
#include "domains/base/scope.h"
#include "orders/documenttype.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>
#include <QThread>

#include <optional>

// A plain document kind for "ksa".
class KsaKind : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("ksa"); }
    QString title() const override { return QStringLiteral("КСС с анализи"); }
    QString icon() const override { return QStringLiteral("article"); }
    QString viewer() const override { return QStringLiteral("ksa"); }
    // Accepts any text, so a failed write in these cases has a cause other than the content.
    bool validate(const QString &, QStringList *) const override { return true; }
};

// Writes its "text" into the order's "ksa"; remembers the library scope it
// ran under.
class WriteKsaTool : public Tool
{
public:
    // The name can be changed because a registry refuses a second tool of the same name.
    // writeOffTheGuiThread registers another writer of the same document as "write_ksa_off".
    explicit WriteKsaTool(QString name = QStringLiteral("write_ksa")) : m_name(std::move(name)) {}
    QString name() const override { return m_name; }
    QString description() const override { return QStringLiteral("Записва КСС."); }
    QJsonObject schema() const override
    {
        // Both "required" and "minLength" matter: an input of {} is refused by the executor before
        // run is reached, which refusedCallTakesNoLock relies on.
        return QJsonDocument::fromJson(R"({"type":"object","required":["text"],
            "properties":{"text":{"type":"string","minLength":1}}})")
            .object();
    }
    // Gives the key under which the executor locks the document for the calling chat. The tool's
    // name has no part in it, so two writers with different names compete for the same lock.
    QString writesDocument(const QJsonObject &, const ToolContext &c) const override
    {
        return c.orderId + QStringLiteral("/ksa");
    }
    QString icon() const override { return QStringLiteral("edit"); }
    QString title(const QJsonObject &) const override { return QStringLiteral("КСС"); }
    ToolResult run(const QJsonObject &input, const ToolContext &c) override
    {
        // Counted before the store is touched, so a write that fails still counts as a run, while
        // a call the executor refuses does not.
        ++runs;
        // The scope has to be read inside run, on the thread that runs it, because the executor
        // puts the former scope back afterwards.
        seenScope = base::threadScope();
        ranOn = QThread::currentThread();
        QString err;
        // A failed write hands the store's own message on as an error result. By then the executor
        // has already taken the lock, and the error does not release it.
        if (!c.store->write(c.orderId, QStringLiteral("ksa"),
                            input.value(QStringLiteral("text")).toString(), c.by,
                            QStringLiteral("тест"), -1, &err))
            return ToolResult::error(err);
        ToolResult r;
        r.text = QStringLiteral("записан");
        return r;
    }
    // These three hold what the latest run left. When the tool runs on a worker thread, a case may
    // read them only after the answer has arrived.
    int runs = 0;
    base::Scope seenScope;
    QThread *ranOn = nullptr;

private:
    QString m_name;
};

// A tool without required members, writing nothing.
class FreeTool : public Tool
{
public:
    explicit FreeTool(QString name = QStringLiteral("free")) : m_name(std::move(name)) {}
    QString name() const override { return m_name; }
    QString description() const override { return QStringLiteral("d ") + m_name; }
    QJsonObject schema() const override
    {
        // Names no properties, so an empty input passes the schema. In the "cut off, nothing
        // required" row the validity flag is then the one thing left to refuse the call for.
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")}};
    }
    QString icon() const override { return QStringLiteral("x"); }
    QString title(const QJsonObject &) const override { return m_name; }
    // A default result is not an error, so a call that gets as far as run counts as a success.
    ToolResult run(const QJsonObject &, const ToolContext &) override { return {}; }

private:
    QString m_name;
};

namespace {

// Builds the block a model's answer would hold, without parsing any JSON. Passing valid as false
// imitates input that could not be parsed, whatever the input object contains.
llm::ContentBlock toolCall(const QString &name, const QJsonObject &input, bool valid = true)
{
    llm::ContentBlock b;
    b.kind = llm::ContentBlock::ToolUse;
    b.toolId = QStringLiteral("call-1");
    b.toolName = name;
    b.input = input;
    b.inputValid = valid;
    return b;
}

// The order in which the program offers its tools to the model. Every
// registered tool must appear here, and in this order.
const QStringList &programToolOrder()
{
    // Adjacent literals are joined before the split, so each piece except the last must end in a
    // space; otherwise two names would merge and neither would be found. The list is built on the
    // first call and kept.
    static const QStringList order = QStringLiteral(
        "update_plan ask_user calculate get_order set_object_name read_input read_document "
        "update_order_params kss_columns list_folder read_folder_file attach_from_folder "
        "save_file search_base list_variants get_variant decompose_base select_variants "
        "own_development tp_library read_order_file write_requirements write_map read_method "
        "fill_position request_approval import_schedule read_schedule schedule_table "
        "create_chapter edit_chapter insert_block move_section org_scheme rezhim_b "
        "check_chapter delegate_tp choose_tp_variant classify_tp_files write_tp_analysis "
        "write_style rewrite_section run_check set_cover assemble_preview kss_positions "
        "write_analyses check_analyses read_analyses price_kss check_prices price_library "
        "price_columns match_prices search_prices price_by_library compare_tables "
        "write_inquiry engineering_spec classify_spec_points set_engineering_scope "
        "set_engineering_items check_engineering lkg_build lkg_edit lkg_check lkg_method "
        "import_tp lkg_diagrams check_sequence list_drawings view_drawing drawing_text "
        "drawing_lines detect_region find_openings measure_drawing calibrate_sheet "
        "add_elements edit_elements delete_elements check_quantities add_rebar edit_rebar "
        "delete_rebar set_rebar_shapes check_rebar add_arch_items edit_arch_items "
        "delete_arch_items copy_arch_items check_architecture add_timber_items "
        "edit_timber_items delete_timber_items copy_timber_items set_timber_scope "
        "find_timber_members check_timber add_steel_items edit_steel_items delete_steel_items "
        "copy_steel_items set_steel_scope set_steel_marks steel_profiles find_steel_labels "
        "check_steel draft_estimate set_estimate check_estimate regulation search_regulation "
        "act_forms set_site_data write_act delete_act check_acts pipsmr search_pipsmr "
        "detail_materials write_drawing view_own_drawing check_drawings delete_drawing "
        "view_sketch_photo make_executive view_invoice add_invoices delete_invoices "
        "mark_not_invoices check_invoices cost_items set_cost_materials check_distribution "
        "read_excel write_workbook check_workbook read_mpp write_montage view_montage "
        "delete_montage set_vik_pages set_vik_scope set_vik_sheet set_vik_trenches "
        "place_vik_route view_vik_plan write_vik_route delete_vik_routes write_vik_sections "
        "write_vik_items mark_vik_items set_vik_reference check_vik measure_route "
        "folder_inventory search_folder_text read_folder_files view_folder_file scans_to_pdf "
        "use_skill").split(QLatin1Char(' '));
    return order;
}

} // namespace

class TestTools : public QObject
{
    Q_OBJECT

    // A store with the "ksa" kind and three orders, a registry with the
    // general tools and the "ksa" writer, a lock table and an executor.
    struct Fixture
    {
        // The declaration order matters. The store needs the folder from root, and the executor
        // points at registry and locks. Members are destroyed in reverse, so the executor goes
        // first and the temporary folder last.
        TempDataRoot root;
        OrderStore store{root.ordersDir()};
        ToolRegistry registry;
        DocumentLocks locks;
        ToolExecutor executor{&registry, &locks};
        // The pointer is kept after the tool is registered so that a case can read runs and
        // seenScope from the very object the executor calls.
        WriteKsaTool *writer = new WriteKsaTool;
        QString o1, o2, o3;
        Fixture()
        {
            store.addType(new KsaKind);
            // The program's own tools are registered too, so the plan, question and calculation
            // cases go through the real ones and their schemas.
            ToolTable().registerAll(registry);
            registry.add(writer);
            o1 = store.create(QStringLiteral("Първа"));
            o2 = store.create(QStringLiteral("Втора"));
            o3 = store.create(QStringLiteral("Трета"));
        }
        // Goes through the executor instead of calling the writer, so the input check, the lock
        // and the scope all take part. The order id is passed on unchecked, which lets a case name
        // an order that does not exist.
        ToolResult write(const QString &chat, const QString &order, const QJsonObject &input)
        {
            ToolContext c;
            c.chatId = chat;
            c.orderId = order;
            c.store = &store;
            c.by = QStringLiteral("тест");
            return executor.run(toolCall(QStringLiteral("write_ksa"), input), c);
        }
        ToolResult write(const QString &chat, const QString &order)
        {
            // The text is the chat id followed by the order id, so reading the document back shows
            // whose write came last: chat "A" in o1 leaves "A" + o1.
            return write(chat, order, QJsonObject{{QStringLiteral("text"), chat + order}});
        }
    };

    static QString lockText()
    {
        // The lock key is the order id plus "/ksa", but the message names only the document part,
        // because the order's id is cut off.
        return QStringLiteral("Документът „ksa“ се редактира в друг чат. Само един чат може да "
                              "пише в него — опитайте, когато другият приключи.");
    }

private Q_SLOTS:
    void cleanup()
    {
        // Done here and not at the end of each case, because a failing QVERIFY or QCOMPARE returns
        // from the test function at once and would leave its scope to the next case.
        base::setScopeProvider({});
        base::setThreadScope(base::Scope());
    }

    void errorResult()
    {
        const ToolResult r = ToolResult::error(QStringLiteral("X"));
        // The one message fills both the text and the detail; the other fields keep their
        // defaults.
        QCOMPARE(r.text, QStringLiteral("X"));
        QCOMPARE(r.detail, QStringLiteral("X"));
        QVERIFY(r.isError);
        QVERIFY(r.images.isEmpty() && r.lines.isEmpty() && r.ui.isEmpty() && r.job.isEmpty());
        QVERIFY(!r.asksUser);
    }

    // The rows also fix the order of the checks: first the name, then the validity flag, then the
    // schema. An unknown name is reported as unknown even when the input was cut off.
    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        const QString cutOff = QStringLiteral(
            "Входът на инструмента не е валиден JSON (вероятно е прекъснат, защото е твърде дълъг "
            "за един отговор). Изпратете го отново — голям вход на по-малки части (по един раздел "
            "или по една-две части на карта в извикване).");
        QTest::newRow("unknown") << "nope" << QJsonObject() << true
                                 << QStringLiteral("Няма инструмент „nope“.");
        QTest::newRow("unknown before cut-off") << "nope" << QJsonObject() << false
                                                << QStringLiteral("Няма инструмент „nope“.");
        // The empty input also lacks "expression", yet the answer speaks of the cut-off. The last
        // row sends the same input with valid set to true and gets the missing field instead.
        QTest::newRow("cut off") << "calculate" << QJsonObject() << false << cutOff;
        QTest::newRow("cut off, nothing required") << "free" << QJsonObject() << false << cutOff;
        QTest::newRow("plan steps string")
            << "update_plan" << QJsonObject{{"steps", "x"}} << true
            << QStringLiteral("Невалиден вход за „update_plan“ — steps: очаква се array, а е string.");
        // An empty array has the right type, so the check goes on to the number of elements and
        // fails there.
        QTest::newRow("plan empty")
            << "update_plan" << QJsonObject{{"steps", QJsonArray()}} << true
            << QStringLiteral("Невалиден вход за „update_plan“ — steps: твърде малко елементи.");
        // The message gives the path to the bad value, with steps counted from zero: the first
        // step's status is steps[0].status.
        QTest::newRow("plan status")
            << "update_plan"
            << QJsonObject{{"steps", QJsonArray{QJsonObject{{"title", "A"}, {"status", "x"}}}}}
            << true
            << QStringLiteral("Невалиден вход за „update_plan“ — steps[0].status: стойността не е "
                              "от позволените.");
        QTest::newRow("calculate empty")
            << "calculate" << QJsonObject() << true
            << QStringLiteral("Невалиден вход за „calculate“ — липсва задължителното поле "
                              "„expression“.");
    }

    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QJsonObject, input);
        QFETCH(bool, valid);
        QFETCH(QString, text);
        Fixture f;
        f.registry.add(new FreeTool);
        // This scope differs from the {true, true, {}} the provider would give and from a default
        // one, so either a switch or a reset by a refused call would fail the last comparison.
        const base::Scope own{false, true, {QStringLiteral("kept")}};
        base::setThreadScope(own);
        base::setScopeProvider([](const QString &) { return base::Scope{true, true, {}}; });
        ToolContext c;
        c.chatId = QStringLiteral("A");
        c.orderId = f.o1;
        c.store = &f.store;
        const ToolResult r = f.executor.run(toolCall(name, input, valid), c);
        QVERIFY(r.isError);
        QCOMPARE(r.text, text);
        QCOMPARE(r.detail, text);
        QCOMPARE(base::threadScope(), own); // a refused call leaves the scope alone
    }

    void documentLocks()
    {
        Fixture f;
        // The lock outlives the call that took it. It belongs to the chat until releaseAll, so a
        // finished write still keeps other chats out.
        QVERIFY(!f.write(QStringLiteral("A"), f.o1).isError);
        // The same chat, and a sub-agent acting under its id, keep writing.
        QVERIFY(!f.write(QStringLiteral("A"), f.o1).isError);

        ToolResult r = f.write(QStringLiteral("B"), f.o1);
        QVERIFY(r.isError);
        QCOMPARE(r.text, lockText());
        // The two runs are both A's. B's call was turned away before run, so the count and the
        // stored text stay as they were.
        QCOMPARE(f.writer->runs, 2);
        QCOMPARE(f.store.document(f.o1, QStringLiteral("ksa")), QStringLiteral("A") + f.o1);

        // The same document of another order is free.
        QVERIFY(!f.write(QStringLiteral("B"), f.o2).isError);
        // A tool failing inside run keeps the lock it took.
        QVERIFY(f.write(QStringLiteral("A"), f.o1 + QStringLiteral("x")).isError);
        // No order was created under the id with the added "x", so the write fails after the lock
        // was taken. The key is built from the id as given.
        QCOMPARE(f.locks.holder(f.o1 + QStringLiteral("x/ksa")), QStringLiteral("A"));

        // Release goes by chat, not by document: both of A's keys become free in one call, while
        // B's lock on the second order stays.
        f.locks.releaseAll(QStringLiteral("A"));
        QVERIFY(f.locks.holder(f.o1 + QStringLiteral("/ksa")).isEmpty());
        QCOMPARE(f.locks.holder(f.o2 + QStringLiteral("/ksa")), QStringLiteral("B"));
        r = f.write(QStringLiteral("B"), f.o1);
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(f.store.document(f.o1, QStringLiteral("ksa")), QStringLiteral("B") + f.o1);
    }

    void refusedCallTakesNoLock()
    {
        Fixture f;
        // Without "text" the schema check refuses the call, and that check comes before the lock.
        // Were the order reversed, a call that never ran would shut other chats out of the
        // document.
        const ToolResult r = f.write(QStringLiteral("A"), f.o3, QJsonObject());
        QVERIFY(r.isError);
        QVERIFY(r.text.startsWith(QStringLiteral("Невалиден вход за „write_ksa“")));
        QVERIFY(f.locks.holder(f.o3 + QStringLiteral("/ksa")).isEmpty());
        // A lock left behind for A would make this write fail.
        QVERIFY(!f.write(QStringLiteral("B"), f.o3).isError);
    }

    void locksDirectly()
    {
        DocumentLocks locks;
        // The preset value shows that a successful acquire does not touch the out parameter. A
        // failed one writes the current holder into it, here "A".
        QString holder = QStringLiteral("none");
        QVERIFY(locks.acquire(QStringLiteral("o/tp/karta"), QStringLiteral("A"), &holder));
        QCOMPARE(holder, QStringLiteral("none"));
        QVERIFY(!locks.acquire(QStringLiteral("o/tp/karta"), QStringLiteral("B"), &holder));
        QCOMPARE(holder, QStringLiteral("A"));
        // The holder is optional: null is accepted, and so is leaving the argument out, as the
        // last line does.
        QVERIFY(!locks.acquire(QStringLiteral("o/tp/karta"), QStringLiteral("B"), nullptr));
        locks.releaseAll(QStringLiteral("B")); // frees nothing of A's
        QVERIFY(!locks.acquire(QStringLiteral("o/tp/karta"), QStringLiteral("B")));
    }

    void lockMessageKeepsSlashesOfDocumentId()
    {
        // A tool writing "tp/karta": the message names the whole document id.
        class KartaTool : public FreeTool
        {
        public:
            KartaTool() : FreeTool(QStringLiteral("karta")) {}
            QString writesDocument(const QJsonObject &, const ToolContext &c) const override
            {
                // Only the order id may be cut from the key. For "o1/tp/karta" the message must
                // name "tp/karta"; cutting at the last slash would leave "karta".
                return c.orderId + QStringLiteral("/tp/karta");
            }
        };
        ToolRegistry registry;
        registry.add(new KartaTool);
        DocumentLocks locks;
        const ToolExecutor executor(&registry, &locks);
        // Neither context has a store, which works because this tool's run never looks at its
        // context.
        ToolContext a, b;
        a.chatId = QStringLiteral("A");
        a.orderId = b.orderId = QStringLiteral("o1");
        b.chatId = QStringLiteral("B");
        QVERIFY(!executor.run(toolCall(QStringLiteral("karta"), {}), a).isError);
        QVERIFY(executor.run(toolCall(QStringLiteral("karta"), {}), b)
                    .text.startsWith(QStringLiteral("Документът „tp/karta“ се редактира")));
        // Without a lock table nothing is locked.
        const ToolExecutor unlocked(&registry);
        // A still holds the key in locks, yet B gets through, because this executor was given no
        // table to ask.
        QVERIFY(!unlocked.run(toolCall(QStringLiteral("karta"), {}), b).isError);
    }

    void libraryScopeAroundRun()
    {
        Fixture f;
        // The provider puts the order's id into the scope, so seenScope shows not only that it was
        // asked but for which order.
        base::setScopeProvider([](const QString &order) {
            return base::Scope{false, true, {order}};
        });
        // Neither the provider's scope nor a default one, so only a true restore after the run
        // passes the comparison below.
        const base::Scope before{true, true, {QStringLiteral("job")}};
        base::setThreadScope(before);
        QVERIFY(!f.write(QStringLiteral("A"), f.o1).isError);
        QCOMPARE(f.writer->seenScope, (base::Scope{false, true, {f.o1}}));
        QCOMPARE(base::threadScope(), before);

        // Without a provider: the program's own library alone.
        base::setScopeProvider({});
        QVERIFY(!f.write(QStringLiteral("A"), f.o1).isError);
        // The run gets a default scope here, not the one the thread had before the call, so a
        // caller's scope does not leak into a tool.
        QCOMPARE(f.writer->seenScope, base::Scope());
        QCOMPARE(base::scopeFor(f.o1), (base::Scope{true, false, {}}));
    }

    void writeOffTheGuiThread()
    {
        // A writer on the worker thread: the checks and the lock are made on
        // the GUI thread, the order's scope is set on the worker, and the
        // store's change reaches a receiver on the GUI thread.
        Fixture f;
        auto *off = new WriteKsaTool(QStringLiteral("write_ksa_off"));
        // ToolThread::Worker decides where run is executed. The other tools a Fixture registers
        // itself are added without naming a thread.
        f.registry.add(off, ToolThread::Worker);
        base::setScopeProvider([](const QString &order) { return base::Scope{false, true, {order}}; });
        QThread *changedOn = nullptr;
        // Passing this as the context makes Qt deliver the signal in the test object's thread.
        // Without it the lambda would run on whichever thread emits the signal, and changedOn
        // would be written there.
        connect(&f.store, &OrderStore::orderChanged, this, [&] { changedOn = QThread::currentThread(); });
        ToolContext c;
        c.chatId = QStringLiteral("A");
        c.orderId = f.o1;
        c.store = &f.store;
        c.by = QStringLiteral("тест");
        std::optional<ToolResult> answer;
        // An empty return means the call was accepted and its result will come through the
        // callback. A refusal is returned at once, as the second half of the case shows.
        QVERIFY(!f.executor.start(toolCall(QStringLiteral("write_ksa_off"), {{"text", "от нишката"}}), c, this,
                                  [&](const ToolResult &r) { answer = r; }));
        // The lock is already held when start returns, whether or not the worker has begun, so no
        // other chat can slip in between.
        QCOMPARE(f.locks.holder(f.o1 + QStringLiteral("/ksa")), QStringLiteral("A"));
        // The answer and the store's signal are separate events, and the wait assumes no order
        // between them. The writer's fields are read only afterwards, when its run is over.
        QVERIFY(testmain::waitFor([&] { return answer && changedOn; }));
        QCOMPARE(answer->text, QStringLiteral("записан"));
        QVERIFY(off->ranOn && off->ranOn != thread());
        QCOMPARE(changedOn, thread());
        QCOMPARE(off->seenScope, (base::Scope{false, true, {f.o1}}));
        QCOMPARE(f.store.document(f.o1, QStringLiteral("ksa")), QStringLiteral("от нишката"));

        // Refused on the GUI thread: another chat's write of the held document.
        c.chatId = QStringLiteral("B");
        // The first run has ended, but its lock has not, so B is refused. The callback can be
        // empty because the refusal comes back as the return value.
        const std::optional<ToolResult> refused =
            f.executor.start(toolCall(QStringLiteral("write_ksa_off"), {{"text", "друго"}}), c, this, {});
        QVERIFY(refused && refused->isError);
        QCOMPARE(refused->text, lockText());
        QCOMPARE(off->runs, 1);
    }

    void updatePlan_data()
    {
        QTest::addColumn<QJsonArray>("steps");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QStringList>("states");
        // Makes a step in the form the model sends. The states column holds what the view gets
        // instead: "in_progress" becomes "run", while "done" and "pending" keep their names.
        const auto step = [](const char *t, const char *st) {
            return QJsonObject{{"title", t}, {"status", st}};
        };
        // One of three steps is done, so the text uses the singular "1 готова", while the detail
        // counts "1 от 3" and adds the title of the running step, B.
        QTest::newRow("one running")
            << QJsonArray{step("A", "done"), step("B", "in_progress"), step("C", "pending")}
            << "Планът е записан: 3 стъпки, 1 готова." << "1 от 3 готови · B"
            << QStringList{"done", "run", "pending"};
        // More than one running step is accepted. The detail names the first of them, A, and a
        // count of zero takes the plural "0 готови".
        QTest::newRow("two running")
            << QJsonArray{step("A", "in_progress"), step("B", "in_progress")}
            << "Планът е записан: 2 стъпки, 0 готови." << "0 от 2 готови · A"
            << QStringList{"run", "run"};
        // With no running step the detail ends after the count, without the separator.
        QTest::newRow("none running")
            << QJsonArray{step("A", "done"), step("B", "pending")}
            << "Планът е записан: 2 стъпки, 1 готова." << "1 от 2 готови"
            << QStringList{"done", "pending"};
    }

    void updatePlan()
    {
        QFETCH(QJsonArray, steps);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        QFETCH(QStringList, states);
        Fixture f;
        // The context is empty: recording a plan needs no chat, order or store.
        const ToolResult r =
            f.executor.run(toolCall(QStringLiteral("update_plan"), {{"steps", steps}}), {});
        QVERIFY(!r.isError && !r.asksUser);
        QCOMPARE(r.text, text);
        QCOMPARE(r.detail, detail);
        QCOMPARE(r.ui.keys(), QStringList{QStringLiteral("steps")});
        const QVariantList got = r.ui.value(QStringLiteral("steps")).toList();
        // Compared before the loop, because a mismatch ends the case here and keeps the index
        // within both lists.
        QCOMPARE(got.size(), states.size());
        for (int i = 0; i < got.size(); ++i) {
            const QVariantMap m = got.at(i).toMap();
            QCOMPARE(m.value(QStringLiteral("t")).toString(),
                     steps.at(i).toObject().value(QStringLiteral("title")).toString());
            QCOMPARE(m.value(QStringLiteral("st")).toString(), states.at(i));
        }
    }

    void askUser()
    {
        Fixture f;
        // All six options must reach the view, in the order given and without being cut short.
        const QJsonArray six{"1", "2", "3", "4", "5", "6"};
        ToolResult r = f.executor.run(
            toolCall(QStringLiteral("ask_user"),
                     QJsonObject{{"question", "Коя фирма?"},
                                 {"options", six},
                                 {"fields", QJsonArray{QJsonObject{{"label", "ЕИК"}},
                                                       QJsonObject{{"label", "Име"},
                                                                   {"placeholder", "ООД"}}}}}),
            {});
        QVERIFY(!r.isError);
        // The question travels in ui alone. The result is no error, yet its text and detail stay
        // empty.
        QVERIFY(r.asksUser);
        QVERIFY(r.text.isEmpty() && r.detail.isEmpty());
        QCOMPARE(r.ui.value(QStringLiteral("question")).toString(), QStringLiteral("Коя фирма?"));
        QCOMPARE(r.ui.value(QStringLiteral("options")).toStringList(),
                 (QStringList{"1", "2", "3", "4", "5", "6"}));
        const QVariantList fields = r.ui.value(QStringLiteral("fields")).toList();
        QCOMPARE(fields.size(), 2);
        // The first field came without a placeholder, and an empty string is filled in, so the
        // view finds both keys in each field.
        QCOMPARE(fields.at(0).toMap(),
                 (QVariantMap{{"label", QStringLiteral("ЕИК")}, {"placeholder", QString()}}));
        QCOMPARE(fields.at(1).toMap().value("placeholder").toString(), QStringLiteral("ООД"));

        // A bare question hands empty lists to the view.
        r = f.executor.run(toolCall(QStringLiteral("ask_user"), {{"question", "?"}}), {});
        QVERIFY(r.asksUser);
        QCOMPARE(r.ui.value(QStringLiteral("options")).toList().size(), 0);
        // An absent key would also turn into a list of size 0, so only isValid tells an empty list
        // from a missing one.
        QVERIFY(r.ui.value(QStringLiteral("options")).isValid());
        QCOMPARE(r.ui.value(QStringLiteral("fields")).toList().size(), 0);
        QVERIFY(r.ui.value(QStringLiteral("fields")).isValid());
    }

    void registryKeepsProgramOrder()
    {
        ToolRegistry registry;
        ToolTable().registerAll(registry);
        const QList<llm::ToolSpec> offered = registry.specs();
        QVERIFY(!offered.isEmpty());
        QSet<QString> seen;
        // Starting at -1 lets the first tool stand at place 0. A name missing from the list gets
        // -1 from indexOf, which is never greater than last, so it fails the same check. Names in
        // the list without a registered tool only leave gaps.
        int last = -1;
        for (const llm::ToolSpec &s : offered) {
            QVERIFY2(!seen.contains(s.name), qPrintable(s.name));
            seen.insert(s.name);
            const int place = programToolOrder().indexOf(s.name);
            QVERIFY2(place > last, qPrintable(s.name + QStringLiteral(" out of order")));
            last = place;
            Tool *tool = registry.find(s.name);
            QVERIFY(tool);
            // The spec offered to the model must match the tool that find returns, since the
            // executor looks a call up by that name.
            QCOMPARE(s.description, tool->description());
            QCOMPARE(s.inputSchema, tool->schema());
            QVERIFY(!s.description.isEmpty());
            QCOMPARE(s.inputSchema.value(QStringLiteral("type")).toString(),
                     QStringLiteral("object"));
        }
        QCOMPARE(registry.available().size(), offered.size());
        // The general tools lead the list.
        QCOMPARE(offered.at(0).name, QStringLiteral("update_plan"));
        QCOMPARE(offered.at(1).name, QStringLiteral("ask_user"));
        QCOMPARE(offered.at(2).name, QStringLiteral("calculate"));
        QVERIFY(!registry.find(QStringLiteral("nope")));
    }

    void registryRefusesSecondName()
    {
        ToolRegistry registry;
        QVERIFY(registry.add(new FreeTool(QStringLiteral("a"))));
        QVERIFY(registry.add(new FreeTool(QStringLiteral("b"))));
        // The second "a" is refused and the registry stays as it was: two specs, with "b" still in
        // second place.
        QVERIFY(!registry.add(new FreeTool(QStringLiteral("a"))));
        QCOMPARE(registry.specs().size(), 2);
        QCOMPARE(registry.specs().at(1).name, QStringLiteral("b"));
        QVERIFY(!registry.add(nullptr));
    }

    void addedRowsTakeTheirPlace()
    {
        // Rows added from above the agent land by place, whoever adds first.
        ToolTable table;
        // The number is the row's place, and the rows are given in falling order to show that the
        // place decides. Place 2 is already taken by ask_user, so "second" replaces it; 3000 lies
        // behind the table's own rows, so "late" comes last.
        table.add({{3000, [] { return new FreeTool(QStringLiteral("late")); }},
                   {2, [] { return new FreeTool(QStringLiteral("second")); }}});
        ToolRegistry registry;
        table.registerAll(registry);
        QStringList names;
        for (Tool *t : registry.available())
            names << t->name();
        QCOMPARE(names.mid(0, 3), (QStringList{"update_plan", "second", "calculate"}));
        QCOMPARE(names.last(), QStringLiteral("late"));

        // A row without a factory empties its place; another table is untouched.
        table.add({{3000, nullptr}, {2, [] { return new AskUserTool; }}});
        ToolRegistry again;
        // A table can fill more than one registry, as its factories make new tools each time.
        table.registerAll(again);
        // The newest row for a place wins: "second" has given way to ask_user again.
        QCOMPARE(again.specs().at(1).name, QStringLiteral("ask_user"));
        QVERIFY(!again.find(QStringLiteral("late")));
        // Added rows belong to the table object they were added to, so a fresh ToolTable still has
        // its own row at that place.
        ToolRegistry plain;
        ToolTable().registerAll(plain);
        QCOMPARE(plain.specs().at(1).name, QStringLiteral("ask_user"));
    }
};

ZMO_TEST(TestTools)
#include "tst_tools.moc"
