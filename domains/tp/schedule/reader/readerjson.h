#pragma once
#include "domains/resources/schedulereadermodel.h"

#include <QJsonObject>

// The JSON form of a Grafik, stored as grafik.json beside the proposal's
// schedule. Every key is written in every object (null for an empty date or
// links title and for an unset optional); reading never fails, a missing or
// mistyped key gives its default. The warnings and the error of a read are
// not carried.
namespace tp::g5 {

[[nodiscard]] QJsonObject toJson(const Grafik &grafik);

[[nodiscard]] Grafik fromJson(const QJsonObject &object);

} // namespace tp::g5
