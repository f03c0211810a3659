#pragma once
#include "domains/lkg/plan.h"

#include <QDate>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

class OrderStore;
struct ToolContext;
namespace an {
struct Book;
}

// What the schedule tools share: schema property builders, the order's
// parameters, the start-date reader, the analyses, and the answer about a
// schedule with its save buttons.

// {"type": "integer", "minimum": minimum}, with the description when not empty.
[[nodiscard]] QJsonObject lkgIntProp(const QString &description, int minimum);
// {"type": "string"}, with the description when not empty.
[[nodiscard]] QJsonObject lkgStringProp(const QString &description);

// The order's parameters by label ("Срок за изпълнение, дни", "Обект" …),
// only those with a value; empty without the document.
[[nodiscard]] QMap<QString, QString> lkgOrderParams(const OrderStore *store, const QString &orderId);

// A date written dd.mm.yyyy, else yyyy-mm-dd; invalid when neither reads.
[[nodiscard]] QDate lkgParseDate(const QString &text);

// The order's analyses into out; true when the book holds at least one analysis.
[[nodiscard]] bool lkgLoadAnalyses(const OrderStore *store, const QString &orderId, an::Book &out);

// "Версия N." with the schedule's report and, for a schedule whose check
// finds no errors, the note on the save buttons; *clean tells which.
[[nodiscard]] QString lkgAnswer(const lkg::Plan &plan, const ToolContext &context, bool *clean);

// The chat actions of a clean schedule: open it, save it for MS Project,
// as a workbook and for Zamrik.
[[nodiscard]] QStringList lkgSaveActions();

namespace lkg {

// A coefficient of a step detail: two decimals, halves away from zero,
// shortest form with a decimal comma.
[[nodiscard]] QString coefficientText(double value);

// The lock key of the order's schedule.
[[nodiscard]] QString scheduleLockKey(const ToolContext &context);

} // namespace lkg
