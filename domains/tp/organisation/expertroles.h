#pragma once
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The roles of the key experts that the proposal cares about: the manager of
// the works, the person answering for quality and the one answering for
// health and safety.
namespace tp {

struct EkspertnaRolya
{
    QString grupa;              // "ръководство", "качество", "безопасност"
    QString kluch;              // "ruk", "kach", "bez"
    QRegularExpression shablon; // case-insensitive, Unicode properties, not anchored
};

// The three roles in the order above; built once, read-only afterwards.
const QList<EkspertnaRolya> &ekspertniRoli();

// The first expert of the list in whose text the pattern of the role named
// `group` finds a match; empty when none does or `group` names no role
// (compared exactly).
QString ekspertPoGrupa(const QStringList &experts, const QString &group);

} // namespace tp
