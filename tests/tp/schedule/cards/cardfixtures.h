#pragma once
#include "domains/kss/schedule.h"
#include "domains/tp/schedule/techcards.h"

#include <QString>

// Small schedules and card items written in code for the card tests.
namespace cardfix {

// A task of `level`; the tree is built by `finish`.
tp::ScheduleTask task(int n, int level, const QString &name, int firstDay = 0, int lastDay = 0,
                      double days = 0, const QString &basis = QString());

// Parents, children and group flags from the levels.
tp::Schedule finish(QList<tp::ScheduleTask> tasks);

tp::CardItem item(const QString &number, const QString &name, const QString &group, double quantity,
                  const QString &unit = QStringLiteral("м3"), int task = -1);

// The lines of a text, for checks of whole lines.
QStringList lines(const QString &text);

} // namespace cardfix
