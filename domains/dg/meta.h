#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The diagram settings of an order (the document "lkd"): the price basis of
// the payments, the length of a payment month, the machine groups and the
// per-material supply data, with their text form.
namespace dg {

enum class Delivery : int { Auto = 0, Daily = 1, Weekly = 2, Once = 3 };

struct Group
{
    QString name; // "—" or "-": its machines are no machinery
    QStringList names;

    friend bool operator==(const Group &, const Group &) = default;
};

struct Material
{
    QString name;
    QString supplier; // empty: the computation chooses
    int leadDays = -1; // negative: the computation chooses
    Delivery delivery = Delivery::Auto;

    friend bool operator==(const Material &, const Material &) = default;
};

struct Meta
{
    QString payments = QStringLiteral("auto"); // "auto", "ksc", "ksa", "none"
    int monthDays = 30;
    QList<Group> groups;
    QList<Material> materials;
    QStringList errors; // messages of the parse, in line order

    friend bool operator==(const Meta &, const Meta &) = default;
};

// "в деня на влагането", "през 7 дни", "еднократно"; empty for Auto and
// any other value.
[[nodiscard]] QString deliveryName(Delivery d);
// Reads a delivery mode written by a person or the agent; *out is written
// only on success.
[[nodiscard]] bool deliveryFromName(const QString &text, Delivery *out);

// Name key of trades, machines, groups and materials: white space runs
// collapsed, trimmed, lower case.
[[nodiscard]] QString nameKey(const QString &name);

// Reads the text form; never fails, the two kinds of fault become messages.
[[nodiscard]] Meta parse(const QString &text);
[[nodiscard]] QString render(const Meta &meta);

} // namespace dg
