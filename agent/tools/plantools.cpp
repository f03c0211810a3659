/*
 * Turns the input of two agent tools into data for the chat: one call shows a step plan with its
 * progress, the other puts a question to the user. Neither class holds state, so a result comes
 * from that call's input alone. The executor checks the input against schema() before run(), which
 * is why both run() methods read it without checks of their own. What the chat view needs travels
 * in the result's ui map, while the text for the model is filled in by the plan tool only.
 */
#include "agent/tools/plantools.h"
#include "core/bgcount.h"

#include <QJsonArray>
#include <QVariantList>

// ---- update_plan ------------------------------------------------------------

QString UpdatePlanTool::name() const
{
    return QStringLiteral("update_plan");
}

// The model is told to send the whole plan each time because run() counts only the steps of the
// current call: sending just one changed step would show a plan of one step.
QString UpdatePlanTool::description() const
{
    return QStringLiteral(
        "Записва плана за работа по задачата и показва напредъка на потребителя. Използвай го "
        "при задачи с няколко стъпки: в началото с всички стъпки, после всеки път, когато "
        "стъпка започне или приключи. Подавай винаги целия план. Ново искане на потребителя в "
        "същия чат е нова задача — започни я с нов план само с нейните стъпки; планът на "
        "предишната задача остава в историята.");
}

QJsonObject UpdatePlanTool::schema() const
{
    // A step that passes the check has a non-empty title and one of exactly three statuses. run()
    // compares against these same strings, so a status added to the enum alone would reach the
    // card unchanged and count as not done.
    const QJsonObject step{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("title"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                          {QStringLiteral("minLength"), 1},
                          {QStringLiteral("description"),
                           QStringLiteral("Кратко описание на стъпката")}}},
             {QStringLiteral("status"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                          {QStringLiteral("enum"),
                           QJsonArray{QStringLiteral("pending"), QStringLiteral("in_progress"),
                                      QStringLiteral("done")}}}},
         }},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("title"), QStringLiteral("status")}},
        {QStringLiteral("additionalProperties"), false},
    };
    // An empty plan is refused by minItems before run(), so for a checked call the total in the
    // progress line is at least 1.
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{{QStringLiteral("steps"),
                      QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                                  {QStringLiteral("minItems"), 1},
                                  {QStringLiteral("items"), step}}}}},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("steps")}},
        {QStringLiteral("additionalProperties"), false},
    };
}

QString UpdatePlanTool::icon() const
{
    return QStringLiteral("checklist");
}

QString UpdatePlanTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("План за работа");
}

// Walks the steps once, counting the finished ones and noting the running one, then reports the
// progress in three forms: text for the model, detail for the step card and ui for the checklist.
// For example, "Скица" done, "Чертеж" in_progress and "Проверка" pending give done = 1 and the
// detail "1 от 3 готови · Чертеж".
ToolResult UpdatePlanTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(context);
    const QJsonArray steps = input.value(QStringLiteral("steps")).toArray();
    int done = 0;
    QString current;
    bool hasCurrent = false;
    QVariantList planSteps;
    for (const QJsonValue &v : steps) {
        const QJsonObject step = v.toObject();
        const QString title = step.value(QStringLiteral("title")).toString();
        const QString status = step.value(QStringLiteral("status")).toString();
        if (status == QLatin1String("done"))
            ++done;
        const bool running = status == QLatin1String("in_progress");
        // The schema lets several steps be in_progress at once. The first in plan order is named
        // in the detail, and the others still go to the checklist as running.
        if (running && !hasCurrent) {
            current = title;
            hasCurrent = true;
        }
        // The steps keep the order of the input. "in_progress" becomes "run" for the view, while
        // "pending" and "done" pass through unchanged.
        planSteps << QVariantMap{{QStringLiteral("t"), title},
                                 {QStringLiteral("st"), running ? QStringLiteral("run") : status}};
    }
    ToolResult r;
    // The three-argument arg() fills all markers in one pass. The word for "finished" takes its
    // form from the number done, not from the total, so the two counts are worded separately.
    r.text = QStringLiteral("Планът е записан: %1, %2 %3.")
                 .arg(bgnum::counted(steps.size(), QStringLiteral("стъпка"), QStringLiteral("стъпки")), QString::number(done),
                      bgnum::noun(done, QStringLiteral("готова"), QStringLiteral("готови")));
    // The title is appended after both arg() calls, so a title that contains "%1" is shown as
    // written and not taken for a marker.
    r.detail = QStringLiteral("%1 от %2 готови").arg(done).arg(steps.size());
    if (hasCurrent)
        r.detail += QStringLiteral(" · ") + current;
    r.ui.insert(QStringLiteral("steps"), planSteps);
    return r;
}

// ---- ask_user ---------------------------------------------------------------

QString AskUserTool::name() const
{
    return QStringLiteral("ask_user");
}

QString AskUserTool::description() const
{
    return QStringLiteral(
        "Задава въпрос на потребителя като джаджа в чата и изчаква отговора. Само когато без "
        "отговора не можеш да продължиш правилно и го няма в документите. Въпросът — кратък "
        "(едно изречение). За избор — options (до 5 кратки варианта, бутони). За данни — "
        "fields (до 4 полета за попълване, напр. „Име на фирмата“, „ЕИК“); отговорът идва като "
        "„Поле: стойност; …“. Потребителят може да отговори и свободно.");
}

QJsonObject AskUserTool::schema() const
{
    // Only the label is required. A field sent without a placeholder gets an empty one in run().
    const QJsonObject field{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("label"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                                   {QStringLiteral("minLength"), 1}}},
             {QStringLiteral("placeholder"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}},
         }},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("label")}},
        {QStringLiteral("additionalProperties"), false},
    };
    // Only the question is required: options and fields may be absent, or both present. The limits
    // of 5 options and 4 fields guide the model, since the input check ignores maxItems and run()
    // passes on every entry it gets.
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("question"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                          {QStringLiteral("minLength"), 1}}},
             {QStringLiteral("options"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                          {QStringLiteral("items"),
                           QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}},
                          {QStringLiteral("description"),
                           QStringLiteral("До 5 кратки варианта за отговор (бутони)")}}},
             {QStringLiteral("fields"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("array")},
                          {QStringLiteral("maxItems"), 4},
                          {QStringLiteral("description"),
                           QStringLiteral("Полета за попълване (данни като име на фирма, ЕИК)")},
                          {QStringLiteral("items"), field}}},
         }},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("question")}},
        {QStringLiteral("additionalProperties"), false},
    };
}

QString AskUserTool::icon() const
{
    return QStringLiteral("help");
}

QString AskUserTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Въпрос към вас");
}

// Does not wait for the answer itself: it returns at once with asksUser set, and text stays empty
// because there is nothing to tell the model yet.
ToolResult AskUserTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(context);
    QVariantList options;
    // A missing "options" reads as an empty array, so the loop is skipped and the list stays
    // empty.
    for (const QJsonValue &v : input.value(QStringLiteral("options")).toArray())
        options << v.toString();
    QVariantList fields;
    for (const QJsonValue &v : input.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject f = v.toObject();
        // Each field is rebuilt with both keys, so the view gets a placeholder string even when
        // the model left it out.
        fields << QVariantMap{
            {QStringLiteral("label"), f.value(QStringLiteral("label")).toString()},
            {QStringLiteral("placeholder"), f.value(QStringLiteral("placeholder")).toString()}};
    }
    ToolResult r;
    r.asksUser = true;
    // All three keys are inserted even when a list is empty, so their presence says nothing about
    // which kind of question it is; the lists' contents do.
    r.ui.insert(QStringLiteral("question"), input.value(QStringLiteral("question")).toString());
    r.ui.insert(QStringLiteral("options"), options);
    r.ui.insert(QStringLiteral("fields"), fields);
    return r;
}
