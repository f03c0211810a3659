#include "domains/tp/schedule/scheduleoverview.h"
#include "core/bgcount.h"

#include "domains/kss/numbers.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace tp {

namespace storedsched_overview {

// Notes listed one by one; the rest are counted.
constexpr int kNotesShown = 80;

// The kind of a schedule file named by its suffix; empty for any other.
QString sourceKind(const QString &source)
{
    const QString suffix = QFileInfo(source).suffix().toLower();
    if (suffix == QLatin1String("xml"))
        return QStringLiteral("MS Project XML");
    if (suffix == QLatin1String("mpp") || suffix == QLatin1String("mpt"))
        return QStringLiteral("MS Project (.%1)").arg(suffix);
    if (suffix == QLatin1String("zmgantt"))
        return QStringLiteral("ZM7 график (.zmgantt)");
    if (suffix == QLatin1String("zm7") || suffix == QLatin1String("zm7autosave"))
        return QStringLiteral("ZM7 сметка с график");
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm") || suffix == QLatin1String("xls"))
        return QStringLiteral("Excel (.%1)").arg(suffix);
    if (suffix == QLatin1String("csv"))
        return QStringLiteral("CSV");
    return QString();
}

void addSummary(QStringList &lines, const Schedule &schedule, const QString &source)
{
    const QString kind = sourceKind(source);
    lines << QString() << QStringLiteral("::: каре Графикът накратко")
          << (kind.isEmpty() ? QStringLiteral("Източник: „%1“.").arg(source)
                             : QStringLiteral("Източник: „%1“ (%2).").arg(source, kind))
          << QStringLiteral("Срок по графика: %1 календарни дни — ден 1 е %2 г.")
                 .arg(QString::number(schedule.days), schedule.start.toString(QStringLiteral("dd.MM.yyyy")));
    const int milestones = schedule.milestones();
    const int machinery = int(std::count_if(schedule.resources.cbegin(), schedule.resources.cend(),
                                            [](const ScheduleResource &r) { return r.kind == QLatin1String("механизация"); }));
    lines << QStringLiteral("Дейности: %1%2; групи: %3; механизация и оборудване: %4 вида.")
                 .arg(QString::number(schedule.activities() - milestones),
                      milestones > 0 ? QStringLiteral("; контролни точки: %1").arg(milestones) : QString(),
                      QString::number(schedule.groups()), QString::number(machinery));
    if (schedule.peakWorkers > 0) {
        lines << QStringLiteral("Работна ръка: най-много %1 едновременно (ден %2), средно %3 на ден.")
                     .arg(bgnum::counted(formatNumber(schedule.peakWorkers), schedule.peakWorkers,
                                         QStringLiteral("работник"), QStringLiteral("работници")),
                          QString::number(schedule.peakWorkersDay),
                          formatNumber(workerLoad(schedule).average));
    }
    if (schedule.manHours > 0) {
        lines << QStringLiteral("Трудоемкост по нормите: %1 човекочаса (%2 човекодни).")
                     .arg(formatNumber(schedule.manHours), formatNumber(schedule.manDays));
    }
    lines << QStringLiteral(":::");
}

void addCheck(QStringList &lines, const QList<ScheduleNote> &notes)
{
    lines << QString() << QStringLiteral("## Проверка на графика") << QString();
    if (notes.isEmpty()) {
        lines << QStringLiteral("Графикът е чист — без грешки и забележки.");
        return;
    }
    const int errors = int(std::count_if(notes.cbegin(), notes.cend(),
                                         [](const ScheduleNote &n) { return n.severity == 0; }));
    lines << QStringLiteral("При вноса: %1 и %2. Разминаванията се докладват на потребителя — "
                            "графикът не се поправя мълчаливо.")
                 .arg(bgnum::counted(errors, QStringLiteral("грешка"), QStringLiteral("грешки")), bgnum::counted(notes.size() - errors, QStringLiteral("забележка"), QStringLiteral("забележки")))
          << QString();
    for (qsizetype i = 0; i < notes.size() && i < kNotesShown; ++i) {
        const ScheduleNote &note = notes.at(i);
        lines << QStringLiteral("- **%1** %2")
                     .arg(note.severity == 0 ? QStringLiteral("Грешка:") : QStringLiteral("Забележка:"), note.text);
    }
    if (notes.size() > kNotesShown)
        lines << QStringLiteral("- … и още %1").arg(notes.size() - kNotesShown);
}

bool isStageEntry(const QJsonObject &e)
{
    return e.value(QStringLiteral("etap")).toBool()
           || (!e.value(QStringLiteral("grupa")).toString().isEmpty() && !e.value(QStringLiteral("poiskana")).toBool()
               && !e.contains(QStringLiteral("vid")));
}

bool isWholeEntry(const QJsonObject &e)
{
    const QString kind = e.value(QStringLiteral("vid")).toString();
    return !kind.isEmpty() && kind != QLatin1String("sastav");
}

void addTableSection(QStringList &lines, const QJsonArray &tables, const QString &heading,
                     bool (*belongs)(const QJsonObject &))
{
    QStringList blocks;
    for (const QJsonValue &v : tables) {
        const QJsonObject e = v.toObject();
        if (belongs(e)) {
            blocks << QString() << QStringLiteral("### ") + e.value(QStringLiteral("ime")).toString() << QString()
                   << QStringLiteral("{{tablica: %1}}").arg(e.value(QStringLiteral("file")).toString());
        }
    }
    if (!blocks.isEmpty())
        lines << QString() << heading << blocks;
}

} // namespace storedsched_overview

QString scheduleDocumentText(const Schedule &schedule, const QList<ScheduleNote> &notes, const QJsonArray &tables,
                             const QString &source, int positions, const QJsonArray &diagrams)
{
    namespace o = storedsched_overview;
    QStringList lines{QStringLiteral("# Линеен календарен график — %1")
                          .arg(schedule.title.isEmpty() ? QStringLiteral("(без заглавие)") : schedule.title)};
    o::addSummary(lines, schedule, source);
    o::addCheck(lines, notes);
    lines << QString() << QStringLiteral("## Технологична последователност и взаимна обвързаност") << QString()
          << QStringLiteral("{{tablica: tablica.json}}") << QString() << QStringLiteral("{{vkluchi: legenda.md}}");
    o::addTableSection(lines, tables, QStringLiteral("## Таблици на етапите"), o::isStageEntry);
    o::addTableSection(lines, tables, QStringLiteral("## Таблици на целия график и КСС"), o::isWholeEntry);
    lines << QString() << QStringLiteral("## Ресурси") << QString() << QStringLiteral("{{tablica: resursi.json}}");
    if (!diagrams.isEmpty()) {
        lines << QString() << QStringLiteral("## Диаграми");
        for (const QJsonValue &v : diagrams) {
            const QJsonObject d = v.toObject();
            lines << QString()
                  << QStringLiteral("![%1](%2)").arg(d.value(QStringLiteral("nadpis")).toString(),
                                                     d.value(QStringLiteral("file")).toString());
        }
    }
    lines << QString() << QStringLiteral("## Описание на графика") << QString()
          << QStringLiteral("{{vkluchi: opisanie.md}}") << QString() << QStringLiteral("## Позиции за главите")
          << QString()
          << QStringLiteral("Скелетът „Позиция N – …“ с дните и ресурсите е в pozicii.md (%1): моделът го "
                            "чете с read_schedule (vid: pozicii) и го пренася в главите, където под всяка позиция "
                            "пише технологията за обекта.")
                 .arg(bgnum::counted(positions, QStringLiteral("позиция"), QStringLiteral("позиции")));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace tp
