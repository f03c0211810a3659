#pragma once
#include <QHash>
#include <QJsonObject>
#include <QString>

// The schedule's machinery as the whole-proposal check compares it with the
// machines that the proposal names.
namespace tp::p5 {

// The name with white space runs made one space, trimmed, in lower case.
[[nodiscard]] QString normalnoIme(const QString &ime);

// Every machine of the schedule's tasks under its normalised name, with the
// greatest count that any one task gives it (0 when none gives a count).
[[nodiscard]] QHash<QString, double> mehanizaciaOtGrafika(const QJsonObject &grafik);

} // namespace tp::p5
