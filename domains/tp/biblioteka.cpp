#include "domains/tp/biblioteka.h"

#include <QStringList>

namespace tp::biblioteka {

namespace {
bool bibliotekaContainsAny(const QString &text, const QStringList &words)
{
    for (const QString &w : words) {
        if (text.contains(w))
            return true;
    }
    return false;
}
} // namespace

bool nameriIztochnik(const QString &value, Iztochnik *out)
{
    const QString t = value.simplified().toLower();
    const bool folder = bibliotekaContainsAny(
        t, {QStringLiteral("папк"), QStringLiteral("papk"), QStringLiteral("мои"),
            QStringLiteral("наши")});
    const bool templates = bibliotekaContainsAny(
        t, {QStringLiteral("шаблон"), QStringLiteral("shablon"), QStringLiteral("програм"),
            QStringLiteral("баз")});
    const bool mixed = bibliotekaContainsAny(
                           t, {QStringLiteral("смес"), QStringLiteral("smes"),
                               QStringLiteral("и двете")})
                       || (folder && templates);
    if (!folder && !templates && !mixed)
        return false;
    if (out)
        *out = mixed ? Smeseno : (folder ? Papka : Shabloni);
    return true;
}

} // namespace tp::biblioteka
