// The compacted history: one user message that keeps the used tools, the
// loaded sections, the user's words, the summary, the plan and the last
// steps verbatim.
#include "agent/loop/agentloop.h"
#include "core/bgcount.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString compactShorten(const QString &text, qint64 n)
{
    if (text.size() <= n)
        return text;
    return text.left(n) + QStringLiteral("\n… (съкратено: още %1)").arg(bgnum::counted(text.size() - n, QStringLiteral("знак"), QStringLiteral("знака")));
}

QString compactPrefix(llm::Message::Role role)
{
    switch (role) {
    case llm::Message::Assistant:
        return QStringLiteral("МОДЕЛ: ");
    case llm::Message::System:
        return QStringLiteral("БЕЛЕЖКА НА ZM OFFICE: ");
    default:
        return QStringLiteral("ПОТРЕБИТЕЛ: ");
    }
}

// The user lines of an earlier compacted text.
QStringList compactEarlierUserLines(const QString &text)
{
    const QString heading = QStringLiteral("## Репликите на потребителя");
    const int start = text.indexOf(heading);
    if (start < 0)
        return {};
    int end = text.indexOf(QStringLiteral("\n## Обобщение на досегашната работа\n"), start);
    if (end < 0)
        end = text.indexOf(QStringLiteral("\n## "), start + 5);
    QString body = end < 0 ? text.mid(start) : text.mid(start, end - start);
    const int nl = body.indexOf(QLatin1Char('\n'));
    body = nl < 0 ? QString() : body.mid(nl + 1);
    body = body.trimmed();
    // "—" stands there when the earlier history had no user lines.
    if (body.isEmpty() || body == QStringLiteral("—"))
        return {};
    return {body};
}

// The note after a tool result whose pictures travel with the compacted text.
QString compactPictureNote(int first, int count)
{
    if (count == 1)
        return QStringLiteral("\n[Картинката към този резултат е приложена след текста — картинка %1.]").arg(first);
    return QStringLiteral("\n[Картинките към този резултат са приложени след текста — картинки %1–%2.]")
        .arg(first)
        .arg(first + count - 1);
}

// One line of a step; a result that carries pictures gets its numbered note
// once the final order of all carried pictures is known.
struct CompactLine
{
    QString text;
    int pictures = 0;
};

struct CompactEntry
{
    QList<CompactLine> lines;
    QList<QByteArray> pictures;
};

// The entry's lines joined by line breaks, its pictures numbered from `first`.
QString compactEntryText(const CompactEntry &entry, int first)
{
    QStringList out;
    for (const CompactLine &line : entry.lines) {
        if (line.pictures > 0) {
            out << line.text + compactPictureNote(first, line.pictures);
            first += line.pictures;
        } else {
            out << line.text;
        }
    }
    return out.join(QLatin1Char('\n'));
}

// The comma-separated names on the line "label: …" among the three lines
// after the first line of a compacted text.
QStringList compactNamesOnLine(const QString &text, const QString &label)
{
    qsizetype from = text.indexOf(QLatin1Char('\n'));
    for (int i = 0; i < 3 && from >= 0; ++i) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), from + 1);
        const QString line = text.mid(from + 1, end < 0 ? -1 : end - from - 1);
        from = end;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0 || !line.startsWith(label))
            continue;
        QStringList names;
        for (const QString &p : line.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString name = p.trimmed();
            if (!name.isEmpty())
                names << name;
        }
        return names;
    }
    return {};
}

bool isCompactedText(const llm::ContentBlock &b)
{
    return b.kind == llm::ContentBlock::Text && b.text.startsWith(AgentLoop::CompactionMarker);
}

// The tools used so far (those an earlier compacted text names first, then
// every call in order) and the tool name of every call id.
struct CompactTools
{
    QStringList used;
    QHash<QString, QString> nameById;

    QString of(const llm::ContentBlock &reply) const
    {
        return nameById.value(reply.toolId, QStringLiteral("инструмент"));
    }
};

CompactTools compactTools(const QList<llm::Message> &history)
{
    CompactTools tools;
    for (const llm::Message &m : history)
        for (const llm::ContentBlock &b : m.blocks)
            if (isCompactedText(b)) {
                for (const QString &t :
                    compactNamesOnLine(b.text, QStringLiteral("Използвани инструменти")))
                    if (!tools.used.contains(t))
                        tools.used << t;
            }
    for (const llm::Message &m : history)
        for (const llm::ContentBlock &b : m.blocks)
            if (b.kind == llm::ContentBlock::ToolUse) {
                tools.nameById.insert(b.toolId, b.toolName);
                if (!tools.used.contains(b.toolName))
                    tools.used << b.toolName;
            }
    return tools;
}

// The user's own words and answers, verbatim; an earlier compacted text
// puts its user lines before those of its message.
QStringList compactUserLines(const QList<llm::Message> &history, const CompactTools &tools)
{
    QStringList userLines;
    for (const llm::Message &m : history) {
        if (m.role != llm::Message::User)
            continue;
        for (const llm::ContentBlock &b : m.blocks) {
            if (b.kind == llm::ContentBlock::Text && !b.text.trimmed().isEmpty()
                && !isCompactedText(b))
                userLines << QStringLiteral("- ") + b.text.trimmed();
            else if (b.kind == llm::ContentBlock::ToolReply
                && tools.of(b) == QLatin1String("ask_user"))
                userLines << QStringLiteral("- (отговор на въпрос) ") + b.text.trimmed();
        }
        for (const llm::ContentBlock &b : m.blocks)
            if (isCompactedText(b))
                userLines = compactEarlierUserLines(b.text) + userLines;
    }
    return userLines;
}

// The plan lines of an earlier compacted text; empty when it has none.
QString compactEarlierPlan(const QString &text)
{
    const QString planHeading = QStringLiteral("\n## Планът на задачата (последният update_plan)\n");
    const int at = text.lastIndexOf(planHeading);
    if (at < 0)
        return {};
    QStringList lines;
    for (const QString &line : text.mid(at + planHeading.size()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("- [")))
            break;
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// The plan of an update_plan call as marked lines; empty without steps.
QString compactPlanOfCall(const QJsonObject &input)
{
    QStringList lines;
    for (const QJsonValue &v : input.value(QStringLiteral("steps")).toArray()) {
        const QJsonObject s = v.toObject();
        const QString st = s.value(QStringLiteral("status")).toString();
        const QString mark = st == QLatin1String("done") ? QStringLiteral("готово")
            : st == QLatin1String("in_progress")         ? QStringLiteral("в ход")
                                                         : QStringLiteral("предстои");
        lines << QStringLiteral("- [%1] %2").arg(mark, s.value(QStringLiteral("title")).toString());
    }
    return lines.isEmpty() ? QString() : compactShorten(lines.join(QLatin1Char('\n')), 6000);
}

// The plan: the last one wins, from a call or an earlier compacted text.
QString compactPlan(const QList<llm::Message> &history)
{
    QString plan;
    for (const llm::Message &m : history) {
        for (const llm::ContentBlock &b : m.blocks) {
            QString found;
            if (isCompactedText(b))
                found = compactEarlierPlan(b.text);
            else if (b.kind == llm::ContentBlock::ToolUse
                && b.toolName == QLatin1String("update_plan"))
                found = compactPlanOfCall(b.input);
            if (!found.isEmpty())
                plan = found;
        }
    }
    return plan;
}

// The line of a tool result. Its pictures travel only when `carry` is set
// (a result after the model's last message); otherwise a lost picture is
// named so that the model can ask for it again.
CompactLine compactReplyLine(const llm::ContentBlock &b, const QString &tool, qint64 limit,
    bool carry, QList<QByteArray> *pictures)
{
    CompactLine line;
    QString lost;
    if (carry && !b.images.isEmpty()) {
        pictures->append(b.images);
        line.pictures = int(b.images.size());
    } else if (!b.images.isEmpty() || b.imageCount > 0) {
        lost = QStringLiteral("\n[Картинката не се пренася в новия контекст — при нужда я "
                              "поискайте наново.]");
    }
    line.text = QStringLiteral("← %1%2: %3%4")
                    .arg(tool, b.isError ? QStringLiteral(" (грешка)") : QString(),
                        compactShorten(b.text, limit), lost);
    return line;
}

// One message as a step: results, calls and texts, each shortened to `limit`.
CompactEntry compactEntryOf(
    const llm::Message &m, const CompactTools &tools, qint64 limit, bool carry)
{
    CompactEntry entry;
    for (const llm::ContentBlock &b : m.blocks) {
        if (b.kind == llm::ContentBlock::ToolReply) {
            entry.lines << compactReplyLine(b, tools.of(b), limit, carry, &entry.pictures);
        } else if (b.kind == llm::ContentBlock::ToolUse) {
            entry.lines << CompactLine { QStringLiteral("→ %1 %2").arg(b.toolName,
                compactShorten(
                    QString::fromUtf8(QJsonDocument(b.input).toJson(QJsonDocument::Compact)),
                    4000)) };
        } else if (b.kind == llm::ContentBlock::Text && !b.text.trimmed().isEmpty()
            && !isCompactedText(b)) {
            entry.lines << CompactLine { compactPrefix(m.role) + b.text.trimmed() };
        }
    }
    return entry;
}

// The last steps, in history order. Walking from the newest, the messages
// after `cut` and the last two steps are always kept; older ones while they
// fit into tailChars. An entry's size counts its pictures as numbered from 1.
QList<CompactEntry> compactTail(
    const QList<llm::Message> &history, const CompactTools &tools, int cut, qint64 tailChars)
{
    const int n = int(history.size());
    int lastAssistant = -1;
    for (int i = 0; i < n; ++i)
        if (history.at(i).role == llm::Message::Assistant)
            lastAssistant = i;

    QList<CompactEntry> entries;
    qint64 total = 0;
    int taken = 0;
    for (int i = n - 1; i >= 0; --i) {
        const bool mandatory = i >= cut || taken < 2;
        if (!mandatory && total >= tailChars)
            break;
        const qint64 limit = (i >= cut || i >= n - 2) ? 20000 : 8000;
        const CompactEntry entry = compactEntryOf(history.at(i), tools, limit, i > lastAssistant);
        if (entry.lines.isEmpty())
            continue;
        const qint64 size = compactEntryText(entry, 1).size();
        if (!mandatory && total + size > tailChars)
            break;
        entries.prepend(entry);
        total += size;
        taken += 1;
    }
    return entries;
}

// The parts of the compacted text besides its fixed sentences.
struct CompactParts
{
    QStringList used;
    QStringList sections;
    QStringList userLines;
    QString summary;
    QString plan;
    QStringList steps;
};

QString compactText(const CompactParts &parts)
{
    QString text = AgentLoop::CompactionMarker
        + QStringLiteral(
            ", за да остане малък и работата да върви по-бързо. Документите на поръчката "
            "са непроменени — прочетете ги отново с инструментите, ако нещо липсва.]\n");
    text += QStringLiteral("Използвани инструменти: %1\n")
                .arg(parts.used.join(QStringLiteral(", ")));
    if (!parts.sections.isEmpty())
        text += QStringLiteral("Заредени раздели: %1\n")
                    .arg(parts.sections.join(QStringLiteral(", ")));
    text += QLatin1Char('\n');
    text += QStringLiteral("## Репликите на потребителя (дословно)\n%1\n\n")
                .arg(parts.userLines.isEmpty() ? QStringLiteral("—")
                                               : parts.userLines.join(QLatin1Char('\n')));
    text += QStringLiteral("## Обобщение на досегашната работа\n%1\n\n")
                .arg(parts.summary.isEmpty() ? QStringLiteral(
                         "(няма — вижте последните стъпки и документите на поръчката)")
                                             : parts.summary);
    if (!parts.plan.isEmpty())
        text += QStringLiteral("## Планът на задачата (последният update_plan)\n%1\n\n")
                    .arg(parts.plan);
    text += QStringLiteral("## Последните стъпки (дословно, най-новите са последни)\n%1\n\n")
                .arg(parts.steps.join(QStringLiteral("\n\n")));
    text += QStringLiteral("Продължете работата оттук — без да повтаряте свършеното.");
    return text;
}

} // namespace

QStringList AgentLoop::compactedNames(const QString &text, const QString &label)
{
    return compactNamesOnLine(text, label);
}

// The second line of the note lists the tools used before it.
bool AgentLoop::compactionNamesTool(const QString &text, const QSet<QString> &tools)
{
    if (!text.startsWith(CompactionMarker))
        return false;
    const QString second = text.section(QLatin1Char('\n'), 1, 1);
    for (const QString &tool : tools)
        if (second.contains(tool))
            return true;
    return false;
}

QList<llm::Message> AgentLoop::compactedHistory(const QList<llm::Message> &history,
    const QString &summary, qint64 tailChars, int covers, const QStringList &sections)
{
    const int n = int(history.size());
    const int cut = covers < 0 ? n : qMin(covers, n);
    const CompactTools tools = compactTools(history);

    CompactParts parts;
    parts.used = tools.used;
    parts.sections = sections;
    parts.userLines = compactUserLines(history, tools);
    parts.summary = summary;
    parts.plan = compactPlan(history);

    // Number the carried pictures in their final order.
    QList<QByteArray> carried;
    for (const CompactEntry &entry : compactTail(history, tools, cut, tailChars)) {
        parts.steps << compactEntryText(entry, int(carried.size()) + 1);
        carried.append(entry.pictures);
    }

    llm::Message m;
    m.role = llm::Message::User;
    llm::ContentBlock b = llm::ContentBlock::makeText(compactText(parts));
    b.images = carried;
    b.imageCount = qint32(carried.size());
    m.blocks.append(b);
    return {m};
}
