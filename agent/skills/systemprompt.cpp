/*
 * Builds the model's instructions from two tables. The two prompt builders join the texts of the
 * part table, either whole or filtered by section code, while the other two functions describe the
 * skills table: what may be used and which sections are loaded. Each function works from its
 * arguments and the tables alone and keeps nothing between calls.
 */
#include "agent/skills/systemprompt.h"

#include "agent/skills/skills.h"

QString harnessSystemPrompt()
{
    QString out;
    for (const PromptPart &p : promptParts())
        out += p.text;
    return out;
}

QString harnessSystemPrompt(const QStringList &sections, bool onDemand)
{
    QString out;
    for (const PromptPart &p : promptParts()) {
        // A part without section codes is general and is taken even when the section list is
        // empty.
        bool take = p.sections.isEmpty();
        if (!take) {
            // With the tag "03|05" and sections holding only "05", the first code fails, the
            // second matches and the part is taken.
            for (const QStringView code : QStringView(p.sections).split(QLatin1Char('|'))) {
                if (sections.contains(code.toString())) {
                    take = true;
                    break;
                }
            }
        }
        if (take)
            out += (onDemand && !p.onDemandText.isEmpty()) ? p.onDemandText : p.text;
    }
    return out;
}

QString allowedSkillsPrompt()
{
    QStringList lines;
    QString section;
    QStringList items;
    // Must run before section changes, because the line is labelled with the group just collected.
    // The first call finds no items and writes nothing.
    const auto closeGroup = [&] {
        if (!items.isEmpty())
            lines << QStringLiteral("- %1 %2: %3")
                         .arg(section, skills::sectionName(section), items.join(QStringLiteral("; ")));
        items.clear();
    };
    const QList<skills::Skill> list = skills::available();
    for (const skills::Skill &s : list) {
        if (s.section != section) {
            closeGroup();
            section = s.section;
        }
        // The copy is fitted into a list: a lowercase start after the dash, and no period before
        // the "; " separator.
        QString d = s.description;
        if (!d.isEmpty())
            d[0] = d.at(0).toLower();
        if (d.endsWith(QLatin1Char('.')))
            d.chop(1);
        items << s.name + QStringLiteral(" — ") + d;
    }
    // No further skill follows to close the last group.
    closeGroup();
    return QStringLiteral("Разрешените ти умения (по раздели):\n") + lines.join(QLatin1Char('\n'))
           + QStringLiteral(
               "\nПравиш само тях — и в раздел, чието име обхваща повече дейности, само изброените в "
               "него умения. Задача извън тях откажи кратко: кажи, че нямаш умение за нея, и какво "
               "от горните можеш. Документите на поръчката от други раздели само четеш като "
               "контекст.");
}

QString loadedSkillsPrompt(const QStringList &sections)
{
    if (sections.isEmpty())
        return QStringLiteral("Заредени умения в този чат: още няма — зареди нужното с use_skill "
                              "преди първата стъпка по него.");
    QStringList named;
    for (const QString &code : sections)
        named << QStringLiteral("раздел %1 „%2“").arg(code, skills::sectionName(code));
    return QStringLiteral("Заредени в този чат (методиката им е в инструкциите по-горе, "
                          "инструментите им са сред твоите): %1. Умение от друг раздел на списъка "
                          "зареждаш с use_skill, когато задачата е по него.")
        .arg(named.join(QStringLiteral(", ")));
}
