// The compacted history: one user message that keeps the used tools, the
// loaded sections, the user's words, the summary, the plan and the last
// steps verbatim.
#include "agent/loop/agentloop.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString compactShorten(const QString &text, qint64 n)
{
    if (text.size() <= n)
        return text;
    return text.left(n) + QStringLiteral("\n… (съкратено: още %1 знака)").arg(text.size() - n);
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

} // namespace

QStringList AgentLoop::compactedNames(const QString &text, const QString &label)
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

QList<llm::Message> AgentLoop::compactedHistory(const QList<llm::Message> &history, const QString &summary,
                                                qint64 tailChars, int covers, const QStringList &sections)
{
    const int n = int(history.size());
    const int cut = covers < 0 ? n : qMin(covers, n);

    // 1. Used tools, and the names of the calls by id.
    QStringList used;
    QHash<QString, QString> nameById;
    for (const llm::Message &m : history)
        for (const llm::ContentBlock &b : m.blocks)
            if (b.kind == llm::ContentBlock::Text && b.text.startsWith(CompactionMarker)) {
                for (const QString &t : compactedNames(b.text, QStringLiteral("Използвани инструменти")))
                    if (!used.contains(t))
                        used << t;
            }
    for (const llm::Message &m : history)
        for (const llm::ContentBlock &b : m.blocks)
            if (b.kind == llm::ContentBlock::ToolUse) {
                nameById.insert(b.toolId, b.toolName);
                if (!used.contains(b.toolName))
                    used << b.toolName;
            }
    auto toolOf = [&nameById](const llm::ContentBlock &b) {
        return nameById.value(b.toolId, QStringLiteral("инструмент"));
    };

    // 2. The user's lines.
    QStringList userLines;
    for (const llm::Message &m : history) {
        if (m.role != llm::Message::User)
            continue;
        for (const llm::ContentBlock &b : m.blocks) {
            if (b.kind == llm::ContentBlock::Text && !b.text.trimmed().isEmpty()
                && !b.text.startsWith(CompactionMarker))
                userLines << QStringLiteral("- ") + b.text.trimmed();
            else if (b.kind == llm::ContentBlock::ToolReply && toolOf(b) == QLatin1String("ask_user"))
                userLines << QStringLiteral("- (отговор на въпрос) ") + b.text.trimmed();
        }
        for (const llm::ContentBlock &b : m.blocks)
            if (b.kind == llm::ContentBlock::Text && b.text.startsWith(CompactionMarker))
                userLines = compactEarlierUserLines(b.text) + userLines;
    }

    // 3. The plan: the last one wins.
    QString plan;
    const QString planHeading = QStringLiteral("\n## Планът на задачата (последният update_plan)\n");
    for (const llm::Message &m : history) {
        for (const llm::ContentBlock &b : m.blocks) {
            if (b.kind == llm::ContentBlock::Text && b.text.startsWith(CompactionMarker)) {
                const int at = b.text.lastIndexOf(planHeading);
                if (at < 0)
                    continue;
                QStringList lines;
                for (const QString &line : b.text.mid(at + planHeading.size()).split(QLatin1Char('\n'))) {
                    if (!line.startsWith(QStringLiteral("- [")))
                        break;
                    lines << line;
                }
                if (!lines.isEmpty())
                    plan = lines.join(QLatin1Char('\n'));
            } else if (b.kind == llm::ContentBlock::ToolUse && b.toolName == QLatin1String("update_plan")) {
                QStringList lines;
                for (const QJsonValue &v : b.input.value(QStringLiteral("steps")).toArray()) {
                    const QJsonObject s = v.toObject();
                    const QString st = s.value(QStringLiteral("status")).toString();
                    const QString mark = st == QLatin1String("done")          ? QStringLiteral("готово")
                                         : st == QLatin1String("in_progress") ? QStringLiteral("в ход")
                                                                              : QStringLiteral("предстои");
                    lines << QStringLiteral("- [%1] %2").arg(mark, s.value(QStringLiteral("title")).toString());
                }
                if (!lines.isEmpty())
                    plan = compactShorten(lines.join(QLatin1Char('\n')), 6000);
            }
        }
    }

    // 4. Pictures travel only with the results after the model's last message.
    int lastAssistant = -1;
    for (int i = 0; i < n; ++i)
        if (history.at(i).role == llm::Message::Assistant)
            lastAssistant = i;

    // 5. The last steps, newest first while walking. While walking, an
    // entry's pictures are numbered as if they were the first ones; the
    // final numbers follow once every carried entry is known.
    QList<CompactEntry> entries;
    qint64 total = 0;
    int taken = 0;
    for (int i = n - 1; i >= 0; --i) {
        const bool mandatory = i >= cut || taken < 2;
        if (!mandatory && total >= tailChars)
            break;
        const int limit = (i >= cut || i >= n - 2) ? 20000 : 8000;
        const llm::Message &m = history.at(i);
        CompactEntry entry;
        for (const llm::ContentBlock &b : m.blocks) {
            if (b.kind == llm::ContentBlock::ToolReply) {
                CompactLine line;
                QString lost;
                if (i > lastAssistant && !b.images.isEmpty()) {
                    entry.pictures.append(b.images);
                    line.pictures = int(b.images.size());
                } else if (!b.images.isEmpty() || b.imageCount > 0) {
                    lost = QStringLiteral("\n[Картинката не се пренася в новия контекст — при нужда я "
                                          "поискайте наново.]");
                }
                line.text = QStringLiteral("← %1%2: %3%4")
                                .arg(toolOf(b), b.isError ? QStringLiteral(" (грешка)") : QString(),
                                     compactShorten(b.text, limit), lost);
                entry.lines << line;
            } else if (b.kind == llm::ContentBlock::ToolUse) {
                entry.lines << CompactLine{QStringLiteral("→ %1 %2").arg(
                    b.toolName,
                    compactShorten(QString::fromUtf8(QJsonDocument(b.input).toJson(QJsonDocument::Compact)), 4000))};
            } else if (b.kind == llm::ContentBlock::Text && !b.text.trimmed().isEmpty()
                       && !b.text.startsWith(CompactionMarker)) {
                entry.lines << CompactLine{compactPrefix(m.role) + b.text.trimmed()};
            }
        }
        if (entry.lines.isEmpty())
            continue;
        const qint64 size = compactEntryText(entry, 1).size();
        if (mandatory || total + size <= tailChars) {
            entries.prepend(entry);
            total += size;
            taken += 1;
        } else {
            break;
        }
    }

    // Number the carried pictures in their final order.
    QStringList steps;
    QList<QByteArray> carried;
    for (const CompactEntry &entry : std::as_const(entries)) {
        steps << compactEntryText(entry, int(carried.size()) + 1);
        carried.append(entry.pictures);
    }

    QString text = CompactionMarker
                   + QStringLiteral(", за да остане малък и работата да върви по-бързо. Документите на поръчката "
                                    "са непроменени — прочетете ги отново с инструментите, ако нещо липсва.]\n");
    text += QStringLiteral("Използвани инструменти: %1\n").arg(used.join(QStringLiteral(", ")));
    if (!sections.isEmpty())
        text += QStringLiteral("Заредени раздели: %1\n").arg(sections.join(QStringLiteral(", ")));
    text += QLatin1Char('\n');
    text += QStringLiteral("## Репликите на потребителя (дословно)\n%1\n\n")
                .arg(userLines.isEmpty() ? QStringLiteral("—") : userLines.join(QLatin1Char('\n')));
    text += QStringLiteral("## Обобщение на досегашната работа\n%1\n\n")
                .arg(summary.isEmpty() ? QStringLiteral("(няма — вижте последните стъпки и документите на поръчката)")
                                       : summary);
    if (!plan.isEmpty())
        text += QStringLiteral("## Планът на задачата (последният update_plan)\n%1\n\n").arg(plan);
    text += QStringLiteral("## Последните стъпки (дословно, най-новите са последни)\n%1\n\n")
                .arg(steps.join(QStringLiteral("\n\n")));
    text += QStringLiteral("Продължете работата оттук — без да повтаряте свършеното.");

    llm::Message m;
    m.role = llm::Message::User;
    llm::ContentBlock b = llm::ContentBlock::makeText(text);
    b.images = carried;
    b.imageCount = qint32(carried.size());
    m.blocks.append(b);
    return {m};
}
