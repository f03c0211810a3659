#pragma once
#include <QString>

namespace tp {
// A number rounded to two decimals as Bulgarian text: groups of three digits,
// a decimal comma, no trailing zeros (12.5 → "12,5", 1250 → "1 250").
QString formatNumber(double value);
} // namespace tp
