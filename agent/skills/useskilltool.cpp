/*
 * Lets the model load a skill by naming it. Both the title and the run look the name up in a
 * freshly fetched list of allowed skills. A match becomes the orientation text with a short step
 * preview, and a miss becomes an error that lists the choices.
 */
#include "agent/skills/useskilltool.h"

#include "agent/skills/useskill.h"

#include <QJsonArray>

namespace {

QJsonObject useSkillStringProperty(const QString &description)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                       {QStringLiteral("description"), description}};
}

} // namespace

UseSkillTool::UseSkillTool(AllowedSkills allowedSkills)
    : m_allowedSkills(std::move(allowedSkills))
{
}

QList<skills::Skill> UseSkillTool::allowed() const
{
    // The callable is asked at each use, so a changed permission takes effect without a new tool.
    // A callable that returns an empty list allows nothing; only a missing one opens the whole
    // table.
    return m_allowedSkills ? m_allowedSkills() : skills::all();
}

QString UseSkillTool::name() const
{
    return QStringLiteral("use_skill");
}

QString UseSkillTool::description() const
{
    return QStringLiteral(
        "Зарежда умение от списъка на разрешените: от следващата ти стъпка методиката на раздела "
        "му е в инструкциите ти, а инструментите му са сред твоите. Викаш го веднъж за чата, преди "
        "първата стъпка по умението — може в същата стъпка с get_order. Така се зарежда и друго "
        "умение по средата на работата, когато задачата (или част от нея) е негов резултат: "
        "таблица в Excel, регистър на фактури, остойностяване, сравнителна таблица, график, "
        "количества, акт. Програмата отговаря с работния ред на умението накратко и с основните "
        "му инструменти. skill — името или идентификаторът от списъка на разрешените умения; "
        "task — с едно изречение за какво го зареждаш.");
}

QJsonObject UseSkillTool::schema() const
{
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("skill"),
              useSkillStringProperty(QStringLiteral(
                  "Името на умението, както е в списъка на разрешените („Excel файлове“)"))},
             {QStringLiteral("task"),
              useSkillStringProperty(QStringLiteral("За какво го зареждаш — едно изречение"))},
         }},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("skill")}},
        {QStringLiteral("additionalProperties"), false},
    };
}

QString UseSkillTool::icon() const
{
    return QStringLiteral("hub");
}

QString UseSkillTool::title(const QJsonObject &input) const
{
    const QString given = input.value(QStringLiteral("skill")).toString();
    // The list needs a name of its own: find() returns a pointer into it, which would dangle after
    // a temporary.
    const QList<skills::Skill> list = allowed();
    const skills::Skill *s = skills::find(list, given);
    // An unknown name is shown as given; run() reports the error.
    return QStringLiteral("Зарежда умението „%1“").arg(s ? s->name : given);
}

ToolResult UseSkillTool::run(const QJsonObject &input, const ToolContext &)
{
    const QString given = input.value(QStringLiteral("skill")).toString();
    const QList<skills::Skill> list = allowed();
    const skills::Skill *s = skills::find(list, given);
    if (!s)
        return ToolResult::error(skills::useSkillUnknown(given, list));

    QStringList steps;
    ToolResult r;
    r.text = skills::useSkillOrientation(*s, &steps);
    r.detail = input.value(QStringLiteral("task")).toString().left(140);
    QStringList lines;
    // A step may contain line breaks, so it is split first and the limit below counts real lines.
    for (const QString &step : std::as_const(steps))
        lines << step.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.lines = lines.mid(0, 12);
    // The id is stored, so a skill asked for by name or by id leaves the same value.
    r.ui.insert(QStringLiteral("skill"), s->id);
    return r;
}
