/*
 * Loads one JSON object into a variant map at construction and shares a single such object,
 * created on first request, among all engines.
 */
#include "qml/mockdata.h"

#include "qml/log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>

MockData::MockData(const QString &path, QObject *parent) : QObject(parent)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcUi, "mock.json not found");
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcUi, "mock.json: %s", qUtf8Printable(error.errorString()));
        return;
    }
    // A valid document whose top level is an array yields an empty object here, so the map stays
    // empty without a warning.
    m_data = doc.object().toVariantMap();
}

MockData *MockData::resource(QQmlEngine *)
{
    // Lives for the whole process and is shared by every engine.
    static MockData *const instance = [] {
        auto *mock = new MockData(QStringLiteral(":/qt/qml/ZMOffice/data/mock.json"));
        // A singleton handed to an engine without this would belong to that engine and be deleted
        // with it, while other engines still use it.
        QJSEngine::setObjectOwnership(mock, QJSEngine::CppOwnership);
        return mock;
    }();
    return instance;
}
