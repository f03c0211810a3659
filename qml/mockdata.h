#pragma once
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The QML singleton MockData: the demonstration data of the dormant sample
// sessions, read once from a JSON resource and offered as a read-only map.
class MockData : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap data READ data CONSTANT)

public:
    // Reads the JSON object at path; the map stays empty when the file is
    // missing or not valid JSON (with a warning).
    explicit MockData(const QString &path, QObject *parent = nullptr);

    // The one instance of the process, over the module's mock.json.
    static MockData *create(QQmlEngine *, QJSEngine *);

    QVariantMap data() const { return m_data; }

private:
    QVariantMap m_data;
};
