/*
 * Writes the two answers to a request for a skill: an orientation for a known one and a refusal
 * that lists the allowed names. The orientation combines the skill's table entry with its flow
 * chart, whose nodes are sorted in one pass into numbered steps and unnumbered rules. Steps are
 * then printed before rules, wherever the rules stood in the chart.
 */
#include "agent/skills/useskill.h"

#include "agent/skills/flow.h"

namespace skills {

QString useSkillOrientation(const Skill &skill, QStringList *steps)
{
    // The values go in through one arg() call, so a percent sign in a name or description is not
    // taken for a placeholder.
    QString text = QStringLiteral("Умение „%1“ (раздел %2 „%3“) — %4\n")
                       .arg(skill.name, skill.section, sectionName(skill.section), skill.description);
    text += QStringLiteral("Заредено е: от следващата ти стъпка методиката на раздела е в "
                           "инструкциите ти (след общата част), а инструментите му са сред твоите.\n");
    if (!skill.outputs.isEmpty())
        text += QStringLiteral("Получава се: %1.\n").arg(skill.outputs.join(QStringLiteral(", ")));
    text += QStringLiteral("Инструментите му: %1.\n").arg(skill.tools.join(QStringLiteral(", ")));

    const Flow f = flow(skill.id);
    QStringList rules;
    QStringList stepLines;
    for (const FlowNode &n : f.nodes) {
        const QString detail = n.detail.join(QStringLiteral("; "));
        if (n.kind == QLatin1String("rule")) {
            rules << (detail.isEmpty() ? n.title : n.title + QStringLiteral(": ") + detail);
            continue;
        }
        // Skipped before numbering, so they leave no gap in the step numbers.
        if (n.kind == QLatin1String("start") || n.kind == QLatin1String("end"))
            continue;
        QString actor;
        if (n.kind == QLatin1String("user"))
            actor = QStringLiteral(" (потребителят)");
        else if (n.kind == QLatin1String("app"))
            actor = QStringLiteral(" (програмата)");
        else if (n.kind == QLatin1String("check"))
            actor = QStringLiteral(" (проверка)");
        // The number comes from the steps collected so far, not from the node's place: start,
        // step, rule, step gives 1 and 2.
        QString line = QString::number(stepLines.size() + 1) + QStringLiteral(". ") + n.title + actor;
        if (!detail.isEmpty())
            line += QStringLiteral(" — ") + detail;
        if (!n.tools.isEmpty())
            line += QStringLiteral(" [") + n.tools.join(QStringLiteral(", ")) + QLatin1Char(']');
        stepLines << line;
    }
    if (!stepLines.isEmpty()) {
        text += QStringLiteral("Работният му ред (накратко; пълната методика е в инструкциите ти):\n");
        for (const QString &l : std::as_const(stepLines))
            text += l + QLatin1Char('\n');
    }
    if (!rules.isEmpty())
        text += QStringLiteral("Правила: %1.\n").arg(rules.join(QStringLiteral(" · ")));
    text += QStringLiteral(
        "Документите от папката, с които умението работи като с входящи (КСС, чертежи, фактури, "
        "оферти, график), прикачи с attach_from_folder — оригиналите не се пипат. Резултатът му се "
        "прави само с неговите инструменти; каквото умението смята, не го смятай сам.");
    // Replaces what the caller's list held; a chart without steps leaves it empty.
    if (steps)
        *steps = stepLines;
    return text;
}

QString useSkillUnknown(const QString &given, const QList<Skill> &allowed)
{
    QStringList names;
    for (const Skill &s : allowed)
        names << QStringLiteral("„%1“").arg(s.name);
    // Each literal has its own arg(), so a "%1" typed in the given name is not filled with the
    // list of names.
    return QStringLiteral("Няма умение „%1“ сред разрешените.").arg(given)
           + QStringLiteral(" Разрешените са: %1.").arg(names.join(QStringLiteral(", ")));
}

} // namespace skills

