#pragma once
#include "domains/tp/chapters/chapters.h"
#include "domains/kss/schedule.h"

#include <QLatin1String>
#include <QList>
#include <QSet>
#include <QString>

// Helpers of the check of "Позиция N" headings against the schedule and of
// the schedule's description. Pure functions; none fails.
namespace tp {

// Appends a warning (severity 1) with the line, code and message.
void positionWarning(QList<Issue> &issues, int line, QLatin1String code, const QString &message);

// The stems of the words of four letters or more, each cut to five letters,
// of the normalised text: "Кофраж на стени (монолитни)" → кофра, стени, монол.
[[nodiscard]] QSet<QString> wordStems(const QString &text);

// "дейност № N „name“" of the first task numbered N, or "дейност № N".
[[nodiscard]] QString activityRef(const Schedule &schedule, int number);

} // namespace tp
