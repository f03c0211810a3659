#pragma once
#include <QString>
#include <QVariantMap>

class ResultExporters;

// Saves a result of an order for the agent's save_file tool: maps the result
// id (and, where a result has several, the format) to the exporter that the
// document views' save buttons use, and passes its answer on unchanged. The
// dispatch itself refuses only an unknown result id and a format the result
// is not saved as, each with {"error": …}. The proposal is always exported
// with its confirmation flag off.
QVariantMap exportResult(ResultExporters &exporters, const QString &orderId,
                         const QString &resultId, const QString &format, const QString &path);
