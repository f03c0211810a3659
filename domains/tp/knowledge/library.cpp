/*
 * Settles where an order's ready proposal text comes from and turns the choice into a read scope
 * and paths. iztochnikNa reads the choice from the order's parameters, obhvat translates it into
 * two flags and folder keys, and baziZaIzbor turns such a scope into existing library directories
 * and the program's own content folders. klyuchNaPapka names the subfolders throughout, so the
 * keys in a scope match the directories on disk.
 */
#include "domains/tp/knowledge/library.h"

#include "core/datafolder.h"
#include "domains/tp/knowledge/varianttexts.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QCryptographicHash>
#include <QFileInfo>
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

QString parametar()
{
    return QStringLiteral("Източник на ТП");
}

QString iztochnikIme(Iztochnik source)
{
    switch (source) {
    case Papka:
        return QStringLiteral("папката");
    case Smeseno:
        return QStringLiteral("смесено");
    default:
        return QStringLiteral("шаблоните на програмата");
    }
}

bool nameriIztochnik(const QString &value, Iztochnik *out)
{
    // The words below are stems looked up anywhere in the lowered text, so "Папката" and "папки"
    // both hit "папк".
    const QString t = value.simplified().toLower();
    const bool folder = bibliotekaContainsAny(
        t, {QStringLiteral("папк"), QStringLiteral("papk"), QStringLiteral("мои"),
            QStringLiteral("наши")});
    const bool templates = bibliotekaContainsAny(
        t, {QStringLiteral("шаблон"), QStringLiteral("shablon"), QStringLiteral("програм"),
            QStringLiteral("баз")});
    // Naming both sources counts as mixed even without a word for it: "папката и шаблоните" gives
    // Smeseno.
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

Iztochnik iztochnikNa(const OrderStore *store, const QString &orderId)
{
    Iztochnik source = Shabloni;
    if (!store || !store->hasOrder(orderId))
        return source;
    const QMap<QString, QString> params =
        ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
    // A missing parameter arrives here as an empty string, which names no source.
    if (!nameriIztochnik(params.value(parametar()), &source))
        source = Shabloni;
    return source;
}

QString root()
{
    return rootIn(appDataFolder());
}

QString rootIn(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/tp-biblioteka");
}

QString indexFile()
{
    return indexFileIn(appDataFolder());
}

QString indexFileIn(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/tp-biblioteka.sqlite");
}

// The key must stay stable for an id: the library's subfolders and the folder field of its stored
// records are both looked up by it, so another pattern or hash would lose touch with what is
// already on disk.
QString klyuchNaPapka(const QString &folderId)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,40}$"));
    if (plain.match(folderId).hasMatch())
        return folderId;
    const QByteArray digest =
        QCryptographicHash::hash(folderId.toUtf8(), QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(digest.left(12));
}

base::Scope obhvat(const OrderStore *store, const QString &orderId,
                   const QList<folders::Folder> &folders)
{
    const Iztochnik source = iztochnikNa(store, orderId);
    base::Scope scope;
    // Shabloni gives own only, Papka library only, Smeseno both. The roots stay empty unless the
    // library may be read.
    scope.own = source != Papka;
    scope.library = source != Shabloni;
    if (scope.library) {
        for (const folders::Folder &f : folders)
            scope.roots.append(klyuchNaPapka(f.id));
    }
    return scope;
}

base::Scope obhvat(const OrderStore &store, const QString &orderId,
                   const QList<folders::Folder> &folders)
{
    return obhvat(&store, orderId, folders);
}

QStringList baziZaIzbor(const QString &baseRoot, const QString &libraryRoot, const base::Scope &scope)
{
    QStringList folders;
    if (scope.library) {
        for (const QString &key : scope.roots) {
            const QString dir = libraryRoot + QLatin1Char('/') + key;
            // A folder attached but not yet indexed has no directory here and is passed over.
            if (QFileInfo(dir).isDir())
                folders.append(dir);
        }
    }
    if (scope.own)
        folders.append(tp::varianti::baziVKorena(baseRoot));
    return folders;
}

base::ScopeProvider scopeProvider(const OrderStore *store, const folders::Registry *registry)
{
    // The pointers are captured, not the data: parameters and folders are read anew at each call,
    // so a changed source takes effect without a new provider. A null store yields Shabloni, but
    // the registry must not be null.
    return [store, registry](const QString &orderId) {
        return obhvat(store, orderId, registry->forOrder(orderId));
    };
}

} // namespace tp::biblioteka
