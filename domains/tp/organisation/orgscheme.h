#pragma once
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>

// Organisation schemes of the technical proposal: a JSON description (boxes,
// connections, groups of boxes on one level, columns) and its drawing.
namespace tp {

// The standard scheme of an order: client, supervision, contractor, the key
// experts (the manager as "e0" when one is recognised) and the units.
[[nodiscard]] QJsonObject orgSpec(const QString &client, const QString &contractor,
    const QList<QString> &experts, const QList<QString> &units);

// Two parties, "a" above "b", joined by one labelled two-way connection.
[[nodiscard]] QJsonObject dvoikaSpec(
    const QString &upper, const QString &lower, const QString &link);

// The scheme drawn into an RGB32 picture; a null picture with `error` set
// (when given) for a description without boxes, with a connection to an
// unknown box, or too large to draw. Painting needs a QGuiApplication.
[[nodiscard]] QImage narisuvaiShema(const QJsonObject &scheme, QString *error = nullptr);

} // namespace tp
