/*
 * Turns measured points into metres and compares lengths with those written on a drawing.
 * measureSegments gives a length that can go into scaleCheck as the measured one, and the
 * resulting ScaleCheck yields both the text and the verdict. The two schema builders describe the
 * same point lists that measureSegments accepts.
 */
#include "domains/vik/toolinput.h"

#include "agent/tools/jsonschema.h"
#include "domains/vik/numbers.h"

#include <QJsonArray>
#include <QLineF>
#include <QPointF>

#include <cmath>

namespace vik {

QString ScaleCheck::deviationText() const
{
    return num(deviation, 1);
}

bool ScaleCheck::off() const
{
    // Judges the rounded figure: 10.204 m against 10 m deviates by 2.04, is shown with one decimal
    // as 2 and passes, while 10.206 m gives 2.06, shown as 2.1, and is off.
    double shown = deviation;
    (void)parseNum(deviationText(), &shown);
    return std::abs(shown) > 2;
}

ScaleCheck scaleCheck(double measured, double written)
{
    ScaleCheck check;
    check.measured = measured;
    check.written = written;
    // A written length of 0 or less gives deviation 0, which avoids the division and reads as not
    // off.
    check.deviation = written > 0 ? (measured - written) / written * 100 : 0;
    return check;
}

// Example: [[0, 0], [30, 40]] at mpp 0.1 is 50 pt long, so 5 m. A value that is not an array reads
// as an empty list and fails.
double measureSegments(const QJsonValue &points, QStringList *pieces, bool *ok, double mpp)
{
    const QJsonArray list = points.toArray();
    *ok = list.size() > 1;
    if (list.isEmpty())
        return 0;
    const auto pointAt = [&](int i, QPointF *p) {
        const QJsonValue element = list.at(i);
        const QJsonArray pair = element.toArray();
        if (!element.isArray() || pair.size() != 2)
            return false;
        *p = QPointF(pair.at(0).toDouble(0), pair.at(1).toDouble(0));
        return true;
    };
    QPointF previous;
    if (!pointAt(0, &previous)) {
        *ok = false;
        return 0;
    }
    double sum = 0;
    // Collected apart, so *pieces stays untouched when a later element proves bad.
    QStringList texts;
    for (int i = 1; i < list.size(); ++i) {
        QPointF p;
        if (!pointAt(i, &p)) {
            *ok = false;
            return 0;
        }
        const double piece = QLineF(previous, p).length() * mpp;
        texts << num(piece, 2);
        // Sums the unrounded pieces, so the total may differ slightly from the sum of the listed
        // texts.
        sum += piece;
        previous = p;
    }
    if (pieces)
        *pieces << texts;
    return sum;
}

QJsonObject pointsField(const char *description, int minPoints)
{
    QJsonObject pair = JsonSchema::typed("array");
    // The exact size of two matches the pair test in measureSegments, which rejects an element of
    // any other length.
    pair.insert(QStringLiteral("items"), JsonSchema::typed("number"));
    pair.insert(QStringLiteral("minItems"), 2);
    pair.insert(QStringLiteral("maxItems"), 2);
    QJsonObject points = JsonSchema::typed("array", description);
    points.insert(QStringLiteral("items"), pair);
    if (minPoints > 0)
        points.insert(QStringLiteral("minItems"), minPoints);
    return points;
}

QJsonObject scaleCheckField(const char *description, const QJsonObject &points)
{
    QJsonObject check = JsonSchema::typed("object", description);
    check.insert(QStringLiteral("properties"),
                 QJsonObject {
                     {QStringLiteral("points"), points},
                     {QStringLiteral("meters"),
                      JsonSchema::typed("number", "Надписаната дължина, m")},
                 });
    // Both are required, since a check needs the measured and the written length.
    check.insert(QStringLiteral("required"),
                 QJsonArray {QStringLiteral("points"), QStringLiteral("meters")});
    check.insert(QStringLiteral("additionalProperties"), false);
    return check;
}

} // namespace vik
