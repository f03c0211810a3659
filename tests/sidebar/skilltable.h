#pragma once
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

// The program's skill table and flow charts as the chat engine hands them to
// QML, for the fake chat engine of these tests.
class SkillTable : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList all READ all CONSTANT)

public:
    using QObject::QObject;
    QVariantList all() const;
    Q_INVOKABLE QVariantMap flow(const QString &id) const;
};
