/*
 * Hands the writing of chapters to several sub-agents working at once. DelegateTpTool::run lets
 * gate refuse the call or fill a Frame with the state of the order, which the later helpers read.
 * checkTasks then turns each JSON task into an Accepted with its scope, line regions and label,
 * and started composes the briefs and packs everything into the job of the result. One faulty or
 * overlapping task refuses the whole call. In the fixes mode the tasks come from fixTasks instead
 * of the input, but pass through the same checks.
 */
#include "domains/tp/writing/chapterframe.h"
#include "core/bgcount.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/documents/chaptersources.h"
#include "domains/tp/writing/delegatetools.h"
#include "domains/tp/writing/delegation.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/documents/requirements.h"
#include "domains/tp/writing/subagentscope.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace tp_delegatetool_detail {

// One accepted task with what its brief and job entry need.
struct Accepted
{
    // The id that chapterRef made of the task's own wording; overlaps compares chapters by it.
    QString chapter;
    // Counts from 1 and is also the number of the requirement, found at number - 1 in
    // Frame::requirements.
    int number = 0;
    QString requirement; // the requirement's title, white space simplified
    // Says what the sub-agent may write: whole, or sections and positions. scopeRegions works from
    // it, and it travels on in the DelegatedTask.
    QJsonObject scope;
    // The scope as line ranges of the chapter's present text, used to find tasks that collide.
    QList<tp::ScopeRegion> regions;
    QString label;
    QString brief;
    // The scope in words, one bullet each in the brief.
    QStringList scopeLines;
};

// What the order says before any task is looked at.
struct Frame
{
    // Borrowed from the ToolContext; null until gate has found the call bound to an order.
    const OrderStore *store = nullptr;
    QString order;
    bool variantB = false;
    bool unified = false;
    // The fixes mode, as asked for in the input; gate accepts it only together with variantB.
    bool popravki = false;
    QStringList requirements; // titles, white space simplified
    QStringList approved;     // chapters approved at some version
    // Set only by sampleRule, when the first chapter may be divided before its approval;
    // composeBrief then tells the sub-agents so.
    bool sampleInProgress = false;
};

// A missing key or a value that is not a string gives an empty string.
QString str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// The task's `chapter` as text: a number is written in decimal.
QString chapterText(const QJsonObject &task)
{
    // The caller may send 3 or "tp/glava-03"; toString alone would give an empty string for the
    // number.
    const QJsonValue v = task.value(QStringLiteral("chapter"));
    return v.isDouble() ? QString::number(v.toInteger()) : v.toString();
}

QString twoDigits(int n)
{
    // 3 becomes "03" and 12 stays "12"; the width is a minimum and cuts nothing.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Lists the chapters that have at least one version, or with approvedOnly just those of them with
// an approval on record. Other documents of the order are passed over.
QStringList writtenChapters(const OrderStore *store, const QString &order, bool approvedOnly)
{
    QStringList out;
    for (const QString &id : store->documentIds(order)) {
        if (!TpChapterDocument::isChapterId(id) || store->version(order, id) < 1)
            continue;
        if (!approvedOnly || !store->approval(order, id).isEmpty())
            out << id;
    }
    return out;
}

QString sampleText(const Frame &f, const QStringList &written)
{
    QString tail;
    // The hint at the exception is given only where sampleRule could grant it: variant B with
    // exactly one written chapter, which is named.
    if (f.variantB && written.size() == 1)
        tail = QStringLiteral(" При вариант Б голямата глава-образец може да се разпредели и преди одобрението ѝ: "
                              "задачи само в %1, по раздели (sections) и карти (positions), без whole.")
                   .arg(written.first());
    return QStringLiteral("Първо главата-образец: една глава, написана и одобрена от потребителя (request_approval) — "
                          "подагентите пишат по нея (умението v5: карта → глава-образец → останалите).")
           + tail;
}

// The sample-chapter rule: empty when the call may go on.
QString sampleRule(Frame &f, const QJsonArray &tasks)
{
    // With one or two requirements no sample is asked for, and one approved chapter settles the
    // rule for good.
    if (f.requirements.size() <= 2 || !f.approved.isEmpty())
        return {};
    const QStringList written = writtenChapters(f.store, f.order, false);
    // The exception starts from what concerns the whole call; the loop then withdraws it if a task
    // names another chapter or takes the whole one.
    bool exception = f.variantB && written.size() == 1 && !f.popravki && !tasks.isEmpty();
    for (const QJsonValue &v : tasks) {
        const QJsonObject task = v.toObject();
        // This must stay ahead of written.first(): while the exception still holds, written has
        // exactly one entry, otherwise it may be empty.
        if (!exception)
            break;
        exception = tp::chapterRef(chapterText(task)) == written.first()
                    && !task.value(QStringLiteral("whole")).toBool();
    }
    if (!exception)
        return sampleText(f, written);
    f.sampleInProgress = true;
    return {};
}

// The order, the caller and the approvals that every call needs first.
QString gate(Frame &f, const QJsonObject &input, const ToolContext &context)
{
    // The order of the checks matters: everything after this one reads the store by the order's
    // id.
    if (!tp::orderBound(context))
        return tp::notBoundText();
    // A non-empty scope marks a caller that is itself a sub-agent, so delegation stays one level
    // deep.
    if (!context.scope.isEmpty())
        return QStringLiteral("Подагентът не възлага работа на други подагенти.");
    f.store = context.store;
    f.order = context.orderId;
    f.variantB = tp::barzoTP(f.store, f.order);
    f.unified = tp::edinenStil(f.store, f.order);
    f.popravki = input.value(QStringLiteral("popravki")).toBool();
    // Needs variantB, which is why the order's modes are read before the input's flag is judged.
    if (f.popravki && !f.variantB)
        return QStringLiteral("popravki е част от умението „Вариант Б“ (параметърът „Вид на ТП“ е „вариант Б“) — тук "
                              "поправките се правят на място и се разпределят с tasks.");
    if (!f.store->isApproved(f.order, QStringLiteral("tp/karta")))
        return QStringLiteral("Картата на ТП не е одобрена — подагентите пишат по одобрена карта (write_map, "
                              "request_approval).");
    // Simplified white space keeps each title on one line in labels and briefs.
    for (const tp::Requirement &r : tp::parseRequirements(f.store->document(f.order, QStringLiteral("tp/iziskvania"))).items)
        f.requirements << r.title.simplified();
    // requirements and approved must both be filled by now, since sampleRule decides by them.
    f.approved = writtenChapters(f.store, f.order, true);
    return sampleRule(f, input.value(QStringLiteral("tasks")).toArray());
}

QString cutLabel(const QString &label)
{
    // 110 characters pass uncut; 111 become the first 108 and an ellipsis.
    return label.size() > 110 ? label.left(108) + QChar(0x2026) : label;
}

// Fills the task for a whole chapter. It also serves a chapter that doesn't exist yet: text is
// then empty, and the scope line tells the sub-agent to create it from the map first.
void wholeTask(Accepted &a, const QString &text, bool exists)
{
    a.scope = QJsonObject{{QStringLiteral("chapter"), a.chapter}, {QStringLiteral("whole"), true}};
    a.regions = tp::scopeRegions(a.scope, text, a.number);
    a.label = cutLabel(QStringLiteral("гл. %1 (цялата) · %2").arg(twoDigits(a.number), a.requirement.left(70)));
    a.scopeLines << (exists ? QStringLiteral("цялата глава %1").arg(a.chapter)
                            : QStringLiteral("цялата глава %1 — още я няма: създай я по картата (create_chapter с "
                                             "източниците от картата за изискване %2)")
                                  .arg(a.chapter, QString::number(a.number)));
}

// Used for the label only; the scope keeps the positions as they were sent. An integer 4 becomes
// "4", and strings are trimmed.
QStringList positionTexts(const QJsonArray &positions)
{
    QStringList out;
    for (const QJsonValue &v : positions)
        out << (v.isDouble() ? QString::number(v.toInteger()) : v.toString().trimmed());
    return out;
}

// The scope of a task with sections or positions; empty with the message
// of the parts the chapter lacks.
QString partsTask(const Frame &f, Accepted &a, const QJsonObject &task, const QString &text, int i)
{
    // dots takes off a whole run of trailing full stops from a number the caller typed, so "3.2."
    // finds section 3.2; dot takes one off an outline number.
    static const QRegularExpression dots(QStringLiteral("\\.+$"));
    static const QRegularExpression dot(QStringLiteral("\\.$"));
    const tp::Chapter chapter = tp::parseChapter(text, a.number);
    QStringList labelParts;
    QJsonArray sections;
    for (const QJsonValue &v : task.value(QStringLiteral("sections")).toArray()) {
        const QString s = v.toString().trimmed().remove(dots);
        const tp::Section *found = s.isEmpty() ? nullptr : chapter.section(s);
        // Level 0 is not accepted as a section, so a number that leads there counts as not found.
        if (found && found->level == 0)
            found = nullptr;
        // A section that was not found still enters the scope, with an empty title, so that
        // scopeRegions can report it as missing instead of the task quietly shrinking.
        sections.append(QJsonObject{{QStringLiteral("number"), s},
                                    {QStringLiteral("title"), found ? found->title : QString()}});
        if (!found)
            continue;
        labelParts << QStringLiteral("%1 %2").arg(s, found->title.left(50));
        a.scopeLines << QStringLiteral("раздел %1 „%2“ (read_document с section: \"%1\")").arg(s, found->title);
    }
    const QJsonArray positions = task.value(QStringLiteral("positions")).toArray();
    a.scope = QJsonObject{{QStringLiteral("chapter"), a.chapter}};
    if (!sections.isEmpty())
        a.scope.insert(QStringLiteral("sections"), sections);
    if (!positions.isEmpty())
        a.scope.insert(QStringLiteral("positions"), positions);
    // Has to be in the scope before scopeRegions reads it just below.
    if (f.variantB)
        a.scope.insert(QStringLiteral("tochniPozicii"), true);
    QStringList missing;
    a.regions = tp::scopeRegions(a.scope, text, a.number, &missing);
    // One missing part rejects the task, and the message names all those reported.
    if (!missing.isEmpty())
        return QStringLiteral("задача %1: в %2 няма %3").arg(QString::number(i), a.chapter, missing.join(QStringLiteral(", ")));
    // Sections got their scope lines in the loop above; here the regions with a "p:" key get
    // theirs, with the title of the heading that stands on the region's first line.
    for (const tp::ScopeRegion &r : std::as_const(a.regions)) {
        if (!r.key.startsWith(QStringLiteral("p:")))
            continue;
        for (const tp::OutlineEntry &e : chapter.outline)
            if (e.line == r.firstLine)
                a.scopeLines << QStringLiteral("%1 — „%2“ (раздел %3)")
                                    .arg(r.name, e.title.left(120), QString(e.number).remove(dot));
    }
    const QStringList texts = positionTexts(positions);
    if (!texts.isEmpty())
        labelParts << QStringLiteral("поз. ") + texts.join(QStringLiteral(", "));
    // Section 3.2 and the positions 1.2.1 and 4 of chapter 3 give "гл. 03 · 3.2 …; поз. 1.2.1, 4",
    // with the section's title in place of the dots.
    a.label = cutLabel(QStringLiteral("гл. %1 · %2").arg(twoDigits(a.number), labelParts.join(QStringLiteral("; "))));
    return {};
}

// One task checked; empty with the task in `a`, else its message.
QString checkTask(const Frame &f, const QJsonObject &task, int i, Accepted &a)
{
    const QString index = QString::number(i);
    a.chapter = tp::chapterRef(chapterText(task));
    a.number = TpChapterDocument::chapterNumber(a.chapter);
    // The upper bound is the number of requirements, since chapter N answers requirement N; it
    // also keeps at(a.number - 1) below within the list.
    if (a.chapter.isEmpty() || a.number < 1 || a.number > f.requirements.size())
        return QStringLiteral("задача %1: няма глава „%2“ (изискванията са %3)")
            .arg(index, chapterText(task), QString::number(f.requirements.size()));
    const bool whole = task.value(QStringLiteral("whole")).toBool();
    const bool parts = !task.value(QStringLiteral("sections")).toArray().isEmpty()
                       || !task.value(QStringLiteral("positions")).toArray().isEmpty();
    const bool exists = f.store->version(f.order, a.chapter) >= 1;
    // Together with the next check this demands exactly one kind of scope: the whole chapter, or
    // at least one section or position.
    if (whole && parts)
        return QStringLiteral("задача %1: whole е цялата глава — без sections/positions").arg(index);
    if (!whole && !parts)
        return QStringLiteral("задача %1: обхватът е празен — whole: true, sections или positions").arg(index);
    // Sections and positions are looked up in written text, so only a whole task may name a
    // chapter that is still to be created.
    if (!whole && !exists)
        return QStringLiteral("задача %1: главата %2 я няма — създай я (create_chapter) и скелета ѝ или я възложи "
                              "цяла (whole: true)")
            .arg(index, a.chapter);
    const QString text = exists ? f.store->document(f.order, a.chapter) : QString();
    a.requirement = f.requirements.at(a.number - 1);
    // The fixes' briefs list every correction of the scope and are not cut.
    a.brief = str(task, "brief").trimmed();
    if (!f.popravki)
        a.brief.truncate(DelegateTpTool::MaxBriefChars);
    if (whole) {
        wholeTask(a, text, exists);
        return {};
    }
    return partsTask(f, a, task, text, i);
}

// Tells whether two tasks could write the same lines. Sub-agents work at the same time, so
// checkTasks must refuse such a pair.
bool overlaps(const Accepted &a, const Accepted &b)
{
    if (a.chapter != b.chapter)
        return false;
    // A whole task collides with everything else in its chapter, including a second whole task,
    // whatever its regions are.
    if (a.scope.value(QStringLiteral("whole")).toBool() || b.scope.value(QStringLiteral("whole")).toBool())
        return true;
    for (const tp::ScopeRegion &r : a.regions)
        for (const tp::ScopeRegion &s : b.regions)
            if (r.firstLine <= s.lastLine && s.firstLine <= r.lastLine)
                return true;
    return false;
}

// The accepted tasks with their positions in `tasks`; the messages of the
// rejected ones and of overlapping pairs go to `errors`.
QList<std::pair<int, Accepted>> checkTasks(const Frame &f, const QJsonArray &tasks, QStringList &errors)
{
    // The number kept with each task is its place in the caller's list, counted from 1. It stays
    // right in messages even when earlier tasks were rejected.
    QList<std::pair<int, Accepted>> accepted;
    for (int i = 0; i < tasks.size(); ++i) {
        Accepted a;
        const QString message = checkTask(f, tasks.at(i).toObject(), i + 1, a);
        if (message.isEmpty())
            accepted.append({i + 1, a});
        else
            errors << message;
    }
    // Each pair is compared once, and only among accepted tasks, because a rejected one may lack
    // its regions. The loops go on after a hit, so the caller gets all the collisions in one
    // answer.
    for (int x = 0; x < accepted.size(); ++x)
        for (int y = x + 1; y < accepted.size(); ++y)
            if (overlaps(accepted.at(x).second, accepted.at(y).second))
                errors << QStringLiteral("задачи %1 и %2 се застъпват в %3 — всяка част само в една задача")
                              .arg(QString::number(accepted.at(x).first), QString::number(accepted.at(y).first),
                                   accepted.at(x).second.chapter);
    return accepted;
}

// Builds the full text a sub-agent starts from: the main agent's brief, the scope, the
// requirement, then the parts that depend on the state of the order. k counts from 1.
QString composeBrief(const Frame &f, const Accepted &a, int k, int count)
{
    QString out = QStringLiteral("Подагент %1 от %2. Задачата от главния агент:\n%3\n\nОБХВАТ — пишеш само тук "
                                 "(програмата отказва промени извън него):\n- %4\n\nГлавата е за изискване %5: „%6“.\n")
                      .arg(QString::number(k), QString::number(count), a.brief,
                           a.scopeLines.join(QStringLiteral("\n- ")), QString::number(a.number), a.requirement);
    // Never appears together with the sample text below, because sampleInProgress is set only
    // while no chapter is approved.
    if (!f.approved.isEmpty())
        out += QStringLiteral("Одобрената от потребителя глава-образец: %1 — пиши в нейния стил и дълбочина (прочети "
                              "я, ако не я знаеш).\n")
                   .arg(f.approved.join(QStringLiteral(", ")));
    if (f.sampleInProgress)
        out += QStringLiteral("Това е главата-образец на ТП — по нея ще се пишат останалите; разпределена е между "
                              "подагентите по раздели. Пиши докрай: без маркери, с пълния материал от базата, "
                              "пренаписан в стила на ТП.\n");
    out += QStringLiteral("Картата на ТП е tp/karta (материалът за главата — база: N и разделите от основата). "
                          "Другите части пишат едновременно други подагенти. Накрая — check_chapter и кратък отчет.");
    // The style goes only to sub-agents that write new text under a unified style; in the fixes
    // mode it is left out. It is appended with + rather than arg, so percent signs in it stay as
    // they are.
    if (f.unified && !f.popravki) {
        const QString style = tp::stilNaPoruchkata(f.store, f.order);
        if (!style.isEmpty())
            out += QStringLiteral("\n\nСТИЛЪТ НА ТП (stil.md) — в него се преразказва намереният текст веднага след "
                                  "намирането му и се пише новият:\n")
                   + style;
    }
    return out;
}

// The follow-up for the main agent after the sub-agents: the fixes mode
// names what it left outside the tasks.
QString nextText(const Frame &f, const DelegateTpTool::Fixes &fixes)
{
    // fixes has content only in this mode; otherwise run passes an empty one.
    if (f.popravki) {
        QString next = QStringLiteral("Следва: един run_check — той сглобява документа сам (без assemble_preview преди "
                                      "него). Каквото остава в обхватите, оправи сам по списъка му; грешка, която "
                                      "подагентът е оставил с причина, не я гони — кажи я на потребителя.");
        // At most 20 leftover places are listed, while the dropped tasks below are named in full,
        // since they have to be handed out again.
        if (!fixes.forMain.isEmpty())
            next += QStringLiteral("\nИзвън задачите останаха за теб:\n- ")
                    + fixes.forMain.mid(0, 20).join(QStringLiteral("\n- "));
        if (!fixes.dropped.isEmpty())
            next += QStringLiteral("\nНе са възложени (едно извикване пуска най-много %1 задачи) — поправките в тях "
                                   "възложи отново, след като тези приключат (delegate_tp с popravki: true):\n- %2")
                        .arg(QString::number(DelegateTpTool::MaxTasks), fixes.dropped.join(QStringLiteral("\n- ")));
        return next;
    }
    if (f.variantB)
        return QStringLiteral("Следва: прегледай съгласуваността между частите (повторения, едни и същи наименования на "
                              "експерти, машини и материали, препратките) и check_chapter на всяка глава — той показва "
                              "и грешките на пълната проверка за главата, с текста на реда. Недовършеното възложи отново "
                              "(delegate_tp) или го довърши сам; после продължи по стъпките на вариант Б.");
    return {};
}

// Packs the accepted tasks into the result. The card and the job are made from the same list, so
// what is shown and what is run agree in number and order.
ToolResult started(const Frame &f, const QList<std::pair<int, Accepted>> &accepted, const DelegateTpTool::Fixes &fixes)
{
    QList<tp::DelegatedTask> tasks;
    const int count = int(accepted.size());
    for (int k = 0; k < count; ++k) {
        const Accepted &a = accepted.at(k).second;
        // The id is the same number the brief states in "Подагент k от n".
        tasks.append(tp::DelegatedTask{QString::number(k + 1), a.label, composeBrief(f, a, k + 1, count), a.scope});
    }
    const QString next = nextText(f, fixes);
    ToolResult result;
    result.text = QStringLiteral("Подагентите са пуснати: %1%2.")
                      .arg(bgnum::counted(count, QStringLiteral("задача"), QStringLiteral("задачи")), f.popravki ? QStringLiteral(" за поправки по глави") : QString());
    result.detail = QStringLiteral("%1 — стартират").arg(bgnum::counted(count, QStringLiteral("задача"), QStringLiteral("задачи")));
    result.ui.insert(QStringLiteral("card"), tp::waitingCard(tasks));
    // The tools and the rules both follow the order's modes; only the rules also depend on the
    // fixes mode. next goes along as the text for the main agent afterwards.
    result.job = tp::delegationJob(tasks, tp::subagentTools(f.variantB, f.unified),
                                   tp::subagentRules(f.variantB, f.unified, f.popravki), next);
    return result;
}

} // namespace tp_delegatetool_detail

QString DelegateTpTool::name() const
{
    return QStringLiteral("delegate_tp");
}

QString DelegateTpTool::sections() const
{
    return QStringLiteral("03");
}

QString DelegateTpTool::description() const
{
    // The limits promised here are kept in code: the approved map and the sample chapter by gate
    // (three or more requirements matches the test for at most 2 in sampleRule), and the ban on
    // overlaps by checkTasks.
    return QStringLiteral(
        "Разпределя писането на ТП между подагенти, които работят ЕДНОВРЕМЕННО (до 6 по настройката на програмата; "
        "останалите задачи чакат ред). Всяка задача е обхват: цяла глава (whole: true; ако главата я няма — "
        "подагентът я създава по картата), раздели по номер (sections: [\"3.2\", \"3.5\"]) или технологични карти и "
        "позиции (positions: [\"1.2.1\", \"Позиция 4\"]); подагентът пише само в него. Само по одобрена карта и след "
        "одобрената глава-образец (при 3 и повече изисквания). Преди това създай главите и скелетите им "
        "(create_chapter, insert_block с kss/pozicii), за да има къде да пишат. Задачите не се застъпват; разпредели "
        "ги по обем — цели малки глави, големите раздели поотделно, картите на групи по 3–5. brief — какво точно да "
        "направи подагентът: материалът от картата (база: N, раздел), особеностите на поръчката, какво да провери и "
        "какво да избегне; подагентът знае само брийфа, картата и документите. Програмата чака всички и връща "
        "отчетите им (какво е написано, допусканията, какво остава в обхвата); после прегледай съгласуваността "
        "между частите и продължи по стъпките на ТП. Само при „Вариант Б“ — popravki: true (без tasks): поправките "
        "след проверката, по глави и едновременно; програмата сама прави задачите и брийфовете от грешките на "
        "последната проверка (с редовете и текста им).");
}

QJsonObject DelegateTpTool::schema() const
{
    // Builds a schema node of the given type; without a description the key is left out.
    const auto typed = [](const char *type, const QString &description = QString()) {
        QJsonObject o{{QStringLiteral("type"), QLatin1String(type)}};
        if (!description.isEmpty())
            o.insert(QStringLiteral("description"), description);
        return o;
    };
    QJsonObject chapter = tp::chapterArgSchema();
    // Replaces whatever description the shared chapter schema may have with one for this tool; its
    // other keys stay.
    chapter.insert(QStringLiteral("description"), QStringLiteral("Главата: tp/glava-03 (или номерът ѝ)"));
    QJsonObject sections = typed("array", QStringLiteral("Разделите по номер (3.2) — с подразделите им"));
    sections.insert(QStringLiteral("items"), typed("string"));
    QJsonObject positions = typed("array", QStringLiteral("Картите по номера по КСС (1.2.1) или „Позиция N“ от графика"));
    // Both types are allowed because positionTexts handles numbers as well as strings.
    positions.insert(QStringLiteral("items"),
                     QJsonObject{{QStringLiteral("type"), QJsonArray{QStringLiteral("string"), QStringLiteral("integer")}}});
    QJsonObject brief = typed("string", QStringLiteral("Какво да направи подагентът"));
    brief.insert(QStringLiteral("minLength"), 20);
    const QJsonObject task{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{{QStringLiteral("chapter"), chapter},
                     {QStringLiteral("whole"), typed("boolean", QStringLiteral("Цялата глава (без sections/positions)"))},
                     {QStringLiteral("sections"), sections},
                     {QStringLiteral("positions"), positions},
                     {QStringLiteral("brief"), brief}}},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("chapter"), QStringLiteral("brief")}},
        {QStringLiteral("additionalProperties"), false}};
    QJsonObject tasks = typed("array");
    tasks.insert(QStringLiteral("minItems"), 1);
    tasks.insert(QStringLiteral("maxItems"), MaxTasks);
    tasks.insert(QStringLiteral("items"), task);
    // No key is required at the top level: a fixes call comes without tasks, and run itself
    // refuses an ordinary call that lacks them.
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject{{QStringLiteral("tasks"), tasks},
                         {QStringLiteral("popravki"),
                          typed("boolean", QStringLiteral("Само при „Вариант Б“: поправките след run_check — по "
                                                          "глави, без tasks"))}}},
            {QStringLiteral("additionalProperties"), false}};
}

QString DelegateTpTool::icon() const
{
    return QStringLiteral("groups");
}

// The fixes title gives no number, since those tasks are only made in run. Otherwise one task
// takes the singular form and other counts the plural.
QString DelegateTpTool::title(const QJsonObject &input) const
{
    if (input.value(QStringLiteral("popravki")).toBool())
        return QStringLiteral("Подагенти по ТП: поправки по глави");
    const qsizetype n = input.value(QStringLiteral("tasks")).toArray().size();
    return QStringLiteral("Подагенти по ТП: %1 %2")
        .arg(QString::number(n), n == 1 ? QStringLiteral("задача") : QStringLiteral("задачи"));
}

ToolResult DelegateTpTool::run(const QJsonObject &input, const ToolContext &context)
{
    namespace d = tp_delegatetool_detail;
    d::Frame f;
    const QString refused = d::gate(f, input, context);
    if (!refused.isEmpty())
        return ToolResult::error(refused);
    QJsonArray tasks = input.value(QStringLiteral("tasks")).toArray();
    // Stays empty outside the fixes mode; started takes it either way.
    Fixes fixes;
    if (f.popravki) {
        fixes = fixTasks(f.store, f.order);
        // Nothing to hand out: fixTasks has already written the answer, so no job is started.
        if (fixes.ended)
            return fixes.result;
        // Replaces tasks the caller may have sent along with the flag.
        tasks = fixes.tasks;
    }
    if (tasks.isEmpty())
        return ToolResult::error(QStringLiteral("Липсват задачите (tasks)."));
    // fixTasks has already cut its list to MaxTasks and named the rest. A caller's list that is
    // too long is refused instead, so no task gets lost unnoticed.
    if (!f.popravki && tasks.size() > MaxTasks)
        return ToolResult::error(QStringLiteral("Подагентите не са пуснати: задачите са %1, а едно извикване пуска "
                                                "най-много %2 — възложи останалите, след като тези приключат.")
                                     .arg(QString::number(tasks.size()), QString::number(MaxTasks)));
    QStringList errors;
    const auto accepted = d::checkTasks(f, tasks, errors);
    // No sub-agent starts unless the error list is empty, even if other tasks were accepted; the
    // caller can correct everything listed and send the call again.
    if (!errors.isEmpty())
        return ToolResult::error(QStringLiteral("Подагентите не са пуснати:\n- ") + errors.join(QStringLiteral("\n- ")));
    return d::started(f, accepted, fixes);
}
