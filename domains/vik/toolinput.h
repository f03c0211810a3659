#pragma once
// What several water and sewer tools read from their input the same way:
// the check of a scale against a length written on the drawing, and the
// length of a measured polyline, and the schema of a point list.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace vik {

// A written length checked against the one measured on a sheet.
struct ScaleCheck
{
    double measured = 0; // m
    double written = 0; // m
    double deviation = 0; // percent, (measured − written) ÷ written × 100
    // The deviation as the answer shows it: one decimal at most.
    QString deviationText() const;
    // Off when that shown deviation is above 2 % either way: the judgement
    // and the figure the model reads never disagree.
    bool off() const;
};

ScaleCheck scaleCheck(double measured, double written);

// The length in m of a polyline given as [[x, y], …] in pt at that many
// metres per point. *ok is false when it has fewer than two points or an
// element is not a pair (then 0); a coordinate that is not a number reads
// as 0. With a list, each piece's length is appended with two decimals.
double measureSegments(const QJsonValue &points, QStringList *pieces, bool *ok, double mpp);

// The schema of [[x, y], …]: pairs of numbers, at least minPoints of them
// (no bound when 0).
QJsonObject pointsField(const char *description, int minPoints = 0);

// The schema of a scale check: points (given as a points schema) along a
// section with a written length, and meters, that length.
QJsonObject scaleCheckField(const char *description, const QJsonObject &points);

} // namespace vik
