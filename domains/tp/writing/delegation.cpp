/*
 * Builds what a proposal sub-agent job consists of: the allowed tools, the closing rules of the
 * system prompt, the JSON job itself and the card shown while the tasks wait. The functions share
 * no mutable state and don't call the agent. A caller picks tools and rules with the same variant
 * and style flags, then passes the tools and the finished system text into the job together with
 * the task list. The same task list also feeds the card, so job entries and card rows follow one
 * order. The rule texts name tools literally, so a change to the tool list has to be matched in
 * them.
 */
#include "domains/tp/writing/delegation.h"

#include <QJsonArray>

namespace tp {

// The base list holds 19 names; either flag brings it to 20, and both together still add the extra
// name once. The full check, run_check, is left out, in line with the rule texts that forbid it to
// sub-agents.
QStringList subagentTools(bool variantB, bool unifiedStyle)
{
    QStringList tools{
        QStringLiteral("read_document"),  QStringLiteral("read_order_file"), QStringLiteral("read_input"),
        QStringLiteral("get_order"),      QStringLiteral("read_method"),     QStringLiteral("read_schedule"),
        QStringLiteral("read_analyses"),  QStringLiteral("search_base"),     QStringLiteral("list_variants"),
        QStringLiteral("get_variant"),    QStringLiteral("calculate"),       QStringLiteral("create_chapter"),
        QStringLiteral("edit_chapter"),   QStringLiteral("insert_block"),    QStringLiteral("fill_position"),
        QStringLiteral("move_section"),   QStringLiteral("org_scheme"),      QStringLiteral("schedule_table"),
        QStringLiteral("check_chapter"),
    };
    // The unified style rules tell the sub-agent to resubmit a copied section through this tool,
    // so those rules would ask for an unavailable tool if the condition lost that flag.
    if (variantB || unifiedStyle)
        tools << QStringLiteral("rewrite_section");
    return tools;
}

// Packs the tasks as given, without checking scopes, duplicate ids or brief lengths; those have to
// be settled before the call. An empty task list still gives a job, with an empty "tasks" array.
QJsonObject delegationJob(const QList<DelegatedTask> &tasks, const QStringList &tools, const QString &system,
                          const QString &next)
{
    QJsonArray list;
    // The array keeps the order of the list, while the keys inside a QJsonObject are kept sorted,
    // so only the task order carries meaning.
    for (const DelegatedTask &t : tasks) {
        list.append(QJsonObject{{QStringLiteral("id"), t.id},
                                {QStringLiteral("label"), t.label},
                                {QStringLiteral("brief"), t.brief},
                                {QStringLiteral("scope"), t.scope}});
    }
    QJsonObject job{{QStringLiteral("kind"), QStringLiteral("tp")},
                    {QStringLiteral("tools"), QJsonArray::fromStringList(tools)},
                    {QStringLiteral("system"), system},
                    {QStringLiteral("tasks"), list}};
    // A reader of the job has to test for the key's presence, since an empty follow-up never
    // appears as an empty string.
    if (!next.isEmpty())
        job.insert(QStringLiteral("next"), next);
    return job;
}

// Makes one row per task, in list order, so two tasks give two rows and an empty list gives a card
// whose "rows" is empty.
QVariantMap waitingCard(const QList<DelegatedTask> &tasks)
{
    QVariantList rows;
    for (const DelegatedTask &t : tasks) {
        // The two-argument arg() fills both places in one pass, so a label that itself contains %1
        // is not expanded again. The label is HTML-escaped first, which turns its angle brackets
        // and ampersands into entities. The value starts as an empty string.
        rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("wait")},
                                {QStringLiteral("text"), QStringLiteral("%1 · %2").arg(t.id, t.label.toHtmlEscaped())},
                                {QStringLiteral("note"), QStringLiteral("чака ред")},
                                {QStringLiteral("value"), QString()}});
    }
    return QVariantMap{{QStringLiteral("rows"), rows}};
}

} // namespace tp

namespace tp_delegation_detail {

// Rules for sub-agents that only repair listed errors. They tell the sub-agent to take its edit
// snippets from the first message instead of rereading the chapter, so the task's brief must carry
// each row's number and exact text.
const QString &fixesRules()
{
    // A function-local static is built once, on the first call, and its initialisation is
    // thread-safe; the returned reference stays valid until the program's static objects are
    // destroyed.
    static const QString text = QStringLiteral(
        "ТИ СИ ПОДАГЕНТ НА ZM OFFICE. Техническото предложение е написано; пълната проверка намери грешки и "
        "главният агент ги разпредели по глави между няколко подагента, които работят едновременно. Твоите "
        "грешки са в първото съобщение — с номера на реда и текста му. Тези правила са с предимство пред реда "
        "на ТП по-горе:\n"
        "- Поправяш само изброените грешки, в обхвата си; програмата отказва всяка промяна извън него. Не "
        "пренаписваш останалото и не добавяш нов текст, освен ако грешката е липсващо съдържание.\n"
        "- Откъсът за edit_chapter взимаш от списъка (текстът на реда е точно както е в главата) — не четеш "
        "главата наново. Повтарящо се число или име („всички други срещания“) оправяш на всичките му редове в "
        "обхвата си — един edit_chapter с all: true или с по една промяна на ред.\n"
        "- Числата, сроковете и наименованията — от КСС, графика, ТС и договора на тази поръчка (read_input, "
        "read_schedule), не по памет. Чуждото се маха или се пренаписва за тази поръчка; маркер не се маха, "
        "докато съдържанието остава.\n"
        "- Не питаш потребителя и не пускаш run_check. Грешка, която не може да се реши по документите "
        "(липсват данни, бележката е невярна за тази поръчка, двете изисквания си противоречат), оставяш и я "
        "описваш в отчета — не я опитвай повече от два пъти.\n"
        "- След всеки запис програмата ти връща какво остава в обхвата — работи по него. Накрая: check_chapter "
        "и кратък отчет като последен отговор: кои грешки са поправени, кои остават и защо.");
    return text;
}

// The base rules for writing a chapter or part of one. This is a template: its single %1 must be
// filled before use, and a further numbered place marker added to the text would be left unfilled
// by the one arg() call in subagentRules.
const QString &writingRules()
{
    static const QString text = QStringLiteral(
        "ТИ СИ ПОДАГЕНТ НА ZM OFFICE. Главният агент раздели писането на техническото предложение между "
        "няколко подагента, които работят едновременно; твоята задача и обхватът ти са в първото съобщение. "
        "Тези правила са с предимство пред реда на ТП по-горе:\n"
        "- Пишеш само в обхвата си — главата и нейните раздели или карти; програмата отказва всяка промяна "
        "извън него. Заглавията на обхвата не ги махаш и не ги преномерираш (номерът е ключът му); "
        "подразделите добавяш с по-ниско ниво.\n"
        "- Изискванията, изборът от базата, картата, одобренията, графикът, корицата, run_check, „Режим Б“ и "
        "планът са работа на главния агент. Не питаш потребителя: решаваш по документите на поръчката, "
        "картата, базата и одобрената глава-образец, а всяко допускане записваш в отчета.\n"
        "- Главното правило и методът важат изцяло: %1; „⟦ПРОВЕРИ⟧“ се решава по документите на тази "
        "поръчка, „⟦ЧУЖДО⟧“ се маха или се пренаписва за нея, числата и наименованията са дума по дума от КСС "
        "и графика. Пишеш в стила, дълбочината и подхода на одобрената глава-образец.\n"
        "- Материалът от базата е задължителен: всеки вариант „база: N“, който картата дава за обхвата ти, се "
        "пренася в него и съдържанието му остава; без собствен текст там, където базата има материал. В част "
        "от технологична карта „<!-- без източник -->“ се приема само когато базата няма материал за този вид "
        "работа или когато са назовани прегледаните варианти с номерата им и защо не пасват; за една част се "
        "взима нейният раздел от варианта, не цял вариант.\n"
        "- Четеш пестеливо: картата, изискването на главата, своя раздел (read_document със section) и "
        "източниците си. Другите части ги пишат едновременно други подагенти — не ги повтаряш и не ги "
        "копираш.\n"
        "- Накрая: check_chapter (твоите редове — без грешки и без „⟦…⟧“) и кратък отчет като последен "
        "отговор: какво е написано (раздели или карти), откъде е материалът („база: N“), допусканията и какво "
        "остава.");
    return text;
}

// Extra rules appended to the writing rules, not usable alone. They make the leftover list
// returned after each write the sub-agent's worklist, and define when its scope counts as
// finished.
const QString &variantBAddition()
{
    // The leading line break separates this block from the writing rules, which end without one.
    static const QString text = QStringLiteral(
        "\nБЪРЗО ТЕХНИЧЕСКО — в тази поръчка важи и следното:\n"
        "- Програмата вече е подменила участника и обекта при копирането; след всеки запис ти връща „Остава "
        "за решаване“ — редовете с маркер или обозначение, с номера и текста им. Работи по този списък и "
        "взимай откъсите оттам; не чети главата наново между две редакции.\n"
        "- Обхватът ти е готов, когато в него няма маркери, обозначения от базата ([ФИРМА n], [НАСЕЛЕНО "
        "МЯСТО n]…) и грешки „от пълната проверка“ (чужди имена, срокове, латиница, номера по КСС) — "
        "check_chapter ги показва с текста на реда. Грешка от пълната проверка, която не може да се реши по "
        "документите или е невярна за тази поръчка, не я гони — опиши я в отчета.");
    return text;
}

// Extra rules for retelling source material in the proposal's own style. They refer to the style
// as given in the first message, so the brief has to contain it, and they rely on rewrite_section
// being among the tools.
const QString &unifiedStyleAddition()
{
    static const QString text = QStringLiteral(
        "\nЕДИНЕН СТИЛ — намереният текст не остава както е в източника:\n"
        "- Преразказва се ВЕДНАГА след намирането му, в стила на ТП (той е в първото съобщение) — със същия "
        "тон и стил в целия документ. Най-пряко: прочиташ оригинала (get_variant / read_document) и го "
        "внасяш вече преразказан — insert_block с from + text или fill_position с {baza, section, text}; "
        "програмата го сверява с оригинала (снимки, таблици, числа, обем, същото съдържание) и пази "
        "произхода му.\n"
        "- Пренесен без text, разделът се преразказва със следващото извикване: прочети го един път "
        "(read_document с section), свери фактите и го подай целия наново с rewrite_section — изречение по "
        "изречение, без да изпускаш стъпки, изисквания, числа, снимки и таблици. Програмата не пренася друг "
        "материал, докато в обхвата ти има пренесен и непреразказан.\n"
        "- edit_chapter остава за отделни поправки. Обхватът не е готов, докато check_chapter показва "
        "„намерен текст, който не е преразказан“. Текст, който трябва да остане дословно (цитат от договора "
        "или нормативен акт), се отбелязва с „<!-- стил: оставен — причина -->“.");
    return text;
}

} // namespace tp_delegation_detail

namespace tp {

// Chooses one of two paths: the repair text by itself, or the writing template with its copying
// method filled in and the additions joined behind it.
QString subagentRules(bool variantB, bool unifiedStyle, bool fixes)
{
    namespace d = tp_delegation_detail;
    // Both flags are needed here: fixes without variant B falls through to the writing rules and
    // has no effect. On this path the unified style flag is ignored too.
    if (variantB && fixes)
        return d::fixesRules();
    // The template states how base material enters a chapter, and the two styles contradict each
    // other there: copy and edit in place, or retell at once without shortening. Choosing the
    // phrase here keeps the prompt from giving both orders.
    const QString method =
        unifiedStyle
            ? QStringLiteral("материалът се ВЗИМА от базата и се ПРЕРАЗКАЗВА ВЕДНАГА в стила на ТП, без да се "
                             "съкращава (insert_block с from + text, fill_position с {baza, section, text} — text "
                             "е оригиналът, преразказан)")
            : QStringLiteral("материалът се КОПИРА от базата (insert_block с from, fill_position с {baza, "
                             "section}) и се редактира на място");
    // The placeholder is filled before the additions are joined, so a percent sign followed by a
    // digit in an addition would stay literal.
    QString out = d::writingRules().arg(method);
    if (variantB)
        out += d::variantBAddition();
    // Independent of the variant B test, so both additions can apply: with variantB and
    // unifiedStyle true and fixes false, the result is the writing rules, then the variant B
    // block, then the style block.
    if (unifiedStyle)
        out += d::unifiedStyleAddition();
    return out;
}

} // namespace tp
