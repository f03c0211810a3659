/*
 * Works out which libraries an order may take ready text from. The source named in the order's
 * parameters is recognised by word stems and turned into a base::Scope, with one root name per
 * attached folder when the proposal library is allowed. The scope provider repeats this for each
 * order it is asked about.
 */
#include "domains/tp/biblioteka.h"

#include "core/datafolder.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QCryptographicHash>
#include <QRegularExpression>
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
    // The stems below are lower case and matched anywhere in the text, so "Папката" is found
    // through "папк".
    const QString t = value.simplified().toLower();
    const bool folder = bibliotekaContainsAny(
        t, {QStringLiteral("папк"), QStringLiteral("papk"), QStringLiteral("мои"),
            QStringLiteral("наши")});
    const bool templates = bibliotekaContainsAny(
        t, {QStringLiteral("шаблон"), QStringLiteral("shablon"), QStringLiteral("програм"),
            QStringLiteral("баз")});
    // Naming both a folder and the templates means the same as naming a mix: "папка и шаблони"
    // gives Smeseno.
    const bool mixed = bibliotekaContainsAny(
                           t, {QStringLiteral("смес"), QStringLiteral("smes"),
                               QStringLiteral("и двете")})
                       || (folder && templates);
    if (!folder && !templates && !mixed)
        return false;
    // A null out is allowed when the caller only wants to know whether a source is named.
    if (out)
        *out = mixed ? Smeseno : (folder ? Papka : Shabloni);
    return true;
}

QString indexFile()
{
    return indexFileIn(appDataFolder());
}

QString indexFileIn(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/tp-biblioteka.sqlite");
}

QString rootName(const QString &folderId)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,40}$"));
    if (plain.match(folderId).hasMatch())
        return folderId;
    // The digest depends on the id alone, so a folder gets the same name on each call.
    const QByteArray digest =
        QCryptographicHash::hash(folderId.toUtf8(), QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(digest.left(12));
}

base::Scope obhvat(const OrderStore &store, const QString &orderId,
                   const QList<folders::Folder> &folders)
{
    const QMap<QString, QString> params =
        ParamsDocument::parse(store.document(orderId, QStringLiteral("params")));
    Iztochnik source = Shabloni;
    // A missing or unrecognised parameter means the templates only, so the attached folders are
    // read only when the order names them.
    if (!nameriIztochnik(params.value(QStringLiteral("Източник на ТП")), &source))
        source = Shabloni;
    base::Scope scope;
    scope.own = source != Papka;
    scope.library = source != Shabloni;
    // Roots are filled only when the proposal library may be read; for Shabloni they stay empty
    // even if folders are attached.
    if (scope.library) {
        for (const folders::Folder &f : folders)
            scope.roots.append(rootName(f.id));
    }
    return scope;
}

base::ScopeProvider scopeProvider(const OrderStore *store, const folders::Registry *registry)
{
    // The parameters and the folders are read again at each call, so a changed order takes effect
    // without a new provider. Only the two pointers are captured.
    return [store, registry](const QString &orderId) {
        return obhvat(*store, orderId, registry->forOrder(orderId));
    };
}

} // namespace tp::biblioteka
