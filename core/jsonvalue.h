#pragma once
#include <QJsonValue>

// A JSON number cut toward zero to a 64-bit integer (held at the type's
// limits); 0 when the value is absent, not a number or not finite.
qint64 jsonInt64(const QJsonValue &v);
