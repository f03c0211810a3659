#pragma once
#include <QDate>
#include <QVariantMap>

namespace dg {
struct Diagrams;
}

// The map of the diagrams view for computed diagrams: `settingsVersion` is
// the version of the order's diagram settings (0 for none), `start` the
// schedule's start date (invalid for none).
[[nodiscard]] QVariantMap diagramsViewMap(const dg::Diagrams &d, int settingsVersion, const QDate &start);
