#pragma once
#include "domains/tp/checks/checkreport.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

// Regime B, the last review of a finished proposal against the lessons
// register: its state in the order ("документи/тп/rezhim-b.json") and the
// six lessons whose outcome the program computes itself.
namespace tp {

// The automatic outcome of one lesson.
struct AvtoRezultat
{
    QString status;        // "ok" or "проблем"
    QStringList belezhki;  // detail lines
};

// The lessons with an automatic check, in the order they are evaluated.
[[nodiscard]] const QStringList &avtoUroci();

// The current version of every chapter of the order, by chapter id.
[[nodiscard]] QJsonObject versiiNaGlavite(const OrderStore *store, const QString &orderId);

// What regime B still demands of the order, in one sentence; empty when the
// register is missing from `roots` or the last review passed and no chapter
// changed since.
[[nodiscard]] QString rezhimBSastoyanie(const OrderStore *store, const QString &orderId,
                                        const QList<QString> &roots);

// The six automatic results from the findings of a whole-proposal check, the
// chapters' text (all chapters, each followed by a line feed) and the names
// of the bill's positions (each followed by a line feed; empty without a
// bill).
[[nodiscard]] QHash<QString, AvtoRezultat> avtoRezultati(const QList<CheckIssue> &issues,
                                                         const QString &chaptersText,
                                                         const QString &kssNames);

// The automatic results of the order: its whole-proposal check, run without
// recording it, its chapters and its bill.
[[nodiscard]] QHash<QString, AvtoRezultat> avtomatichni(const OrderStore *store, const QString &orderId,
                                                        const QList<QString> &roots);

} // namespace tp
