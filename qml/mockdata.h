#pragma once
#include <QObject>
#include <QVariantMap>

class QQmlEngine;

// The object behind the QML singleton MockData (registered with the other
// native singletons): the demonstration data of the dormant sample sessions,
// read once from a JSON resource and offered as a read-only map.
class MockData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap data READ data CONSTANT)

public:
    // Reads the JSON object at path; the map stays empty when the file is
    // missing or not valid JSON (with a warning).
    explicit MockData(const QString &path, QObject *parent = nullptr);

    // The one instance of the process, over the module's mock.json; owned by
    // native code and shared by every engine.
    static MockData *resource(QQmlEngine *);

    QVariantMap data() const { return m_data; }

private:
    QVariantMap m_data;
};
