// The acts of an order as the acts view and the order hub show them: the
// site data, every act of a known form laid out by its form, the checks of
// all acts, and the pictures of the drawing regions the acts attach.
#include "models/ordersmodel.h"

#include "core/fileio.h"
#include "domains/akt/blocks.h"
#include "domains/akt/crosscheck.h"
#include "domains/akt/documents.h"
#include "domains/akt/forms.h"
#include "domains/akt/identity.h"
#include "domains/akt/skeleton.h"
#include "models/actpictures.h"
#include "models/log.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QLocale>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The size is not part of cacheKey(), so pictures saved under another value stay in use after a
// change here.
constexpr unsigned kActPictureSide = 1600;

// The shortest text that reads back as the same double: 0.1 gives "0.1", while two regions that
// differ only in the last bits still get different cache keys.
QString actsNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QVariantMap actsNote(const akt::Finding &finding)
{
    return {{QStringLiteral("sev"), finding.error ? QStringLiteral("error") : QStringLiteral("warn")},
            {QStringLiteral("text"), finding.message}};
}

// Every kind of block gets the same keys, whichever of them it fills; only "file" and "img" depend
// on the block having an image.
QVariantMap actsBlockEntry(const OrderStore *store, const QString &orderId, const akt::Block &block)
{
    QVariantList runs;
    for (const akt::Run &run : block.runs)
        runs.append(QVariantMap{{QStringLiteral("t"), run.text},
                                {QStringLiteral("v"), run.value},
                                {QStringLiteral("e"), run.blank}});
    QVariantList rows;
    // Each row goes in as one nested list, so the view gets a list of rows and not one flat list
    // of cells.
    for (const QStringList &row : block.rows)
        rows.append(row);
    QVariantList signers;
    for (const akt::Signer &signer : block.signers)
        signers.append(QVariantMap{{QStringLiteral("l"), signer.mark}, {QStringLiteral("n"), signer.name}});
    QVariantMap entry{{QStringLiteral("k"), akt::blockKindName(block.kind)},
                      {QStringLiteral("runs"), runs},
                      {QStringLiteral("cols"), block.columns},
                      {QStringLiteral("rows"), rows},
                      {QStringLiteral("caption"), block.caption},
                      {QStringLiteral("label"), block.label},
                      {QStringLiteral("signers"), signers}};
    if (block.hasImage) {
        entry.insert(QStringLiteral("file"),
                     QStringLiteral("%1, стр. %2").arg(block.image.file).arg(block.image.page));
        // The address is empty when the picture cannot be made; "file" still tells the reader
        // which page was meant.
        entry.insert(QStringLiteral("img"), actpictures::pictureUrl(store, orderId, block.image));
    }
    return entry;
}

// The act's state: any error makes it "error", else any warning "warn".
QString actsState(const QVariantList &notes)
{
    QString state = QStringLiteral("ok");
    for (const QVariant &note : notes) {
        const QString sev = note.toMap().value(QStringLiteral("sev")).toString();
        if (sev == u"error")
            return QStringLiteral("error");
        // The loop goes on after a warning, because an error further down still has to win.
        state = QStringLiteral("warn");
    }
    return state;
}

} // namespace

namespace actpictures {

// Names everything the picture depends on: the order, the attached file, the page, the region, and
// the input's size and write time. A replaced input therefore gets a new key and a new picture.
// For a missing input the last two parts stay empty. All nine texts go into one arg() call, so a
// "%1" within a file name is not taken for a placeholder.
QString cacheKey(const QString &orderId, const akt::Attachment &a, const QFileInfo &input)
{
    const bool known = input.exists();
    return QStringLiteral("%1|%2|%3|%4,%5,%6,%7|%8|%9")
        .arg(orderId, a.file, QString::number(a.page), actsNumber(a.region.x()), actsNumber(a.region.y()),
             actsNumber(a.region.width()), actsNumber(a.region.height()),
             known ? QString::number(input.size()) : QString(),
             known ? QString::number(input.lastModified().toMSecsSinceEpoch()) : QString());
}

// Returns the file URL of a PNG in the cache folder, rendering it only when no file of that name
// is there yet. Every failure gives an empty string, which the block entry passes on as an empty
// "img".
QString pictureUrl(const OrderStore *store, const QString &orderId, const akt::Attachment &a)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/akt");
    if (!QDir().mkpath(folder)) {
        qCWarning(lcModels, "The acts' picture folder %s cannot be made.", qPrintable(folder));
        return QString();
    }
    // The attachment names its input in its own way; the path on disk is built from the "file"
    // value of the store's record. With no record the path is empty and the key counts the input
    // as missing.
    const QJsonObject input = store->findInput(orderId, a.file);
    const QString pdfPath = input.isEmpty() ? QString()
                                            : store->orderDir(orderId) + QLatin1Char('/')
                                                  + input.value(QLatin1String("file")).toString();
    // The name holds hex digits only after the order id, whatever the file
    // name of the attachment says.
    const QByteArray hash =
        QCryptographicHash::hash(cacheKey(orderId, a, QFileInfo(pdfPath)).toUtf8(), QCryptographicHash::Sha1);
    // Twenty hex digits are the first 80 bits of the hash, enough to keep one order's pictures
    // apart while the name stays short.
    const QString path =
        QStringLiteral("%1/%2-%3.png").arg(folder, orderId, QString::fromLatin1(hash.toHex().left(20)));
    if (QFileInfo::exists(path))
        return QUrl::fromLocalFile(path).toString();

    // A picture that cannot be rendered leaves no file behind, so the next call tries again.
    const QImage picture = OrdersModel::inputPageImage(store, orderId, a, kActPictureSide);
    if (picture.isNull())
        return QString();
    QByteArray png;
    QBuffer buffer(&png);
    QString error;
    // The PNG is encoded in memory before the file is written. A failed encoding thus leaves
    // nothing at the path, where the exists check above would take it for a finished picture.
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")
        || !writeFileViaTemp(path, png, &error)) {
        qCWarning(lcModels, "The acts' picture %s was not saved: %s", qPrintable(path), qPrintable(error));
        return QString();
    }
    return QUrl::fromLocalFile(path).toString();
}

} // namespace actpictures

// Loads the site data and the acts anew on each call and keeps nothing between calls. An order
// that is not held gives an empty map, which differs from a held order without acts: that one has
// "exists" set to false.
QVariantMap OrdersModel::acts(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    const OrderStore *s = store();
    int siteVersion = 0;
    const akt::SiteData site = akt::loadSiteData(s, orderId, &siteVersion);
    QVariantList fields;
    for (const QString &key : akt::siteKeys(site))
        fields.append(QVariantMap{{QStringLiteral("k"), key}, {QStringLiteral("v"), site.fields.value(key)}});
    QVariantList persons;
    for (const akt::Person &p : site.persons)
        persons.append(QVariantMap{
            {QStringLiteral("role"), p.role}, {QStringLiteral("name"), p.name}, {QStringLiteral("note"), p.note}});

    // The checks run once over all the acts, and their findings are then handed out by document
    // id: those without an id belong to the order, the others to the act of the same id.
    const QList<akt::Finding> findings = akt::checkActs(s, orderId);
    int errors = 0;
    QVariantList orderNotes;
    for (const akt::Finding &f : findings) {
        if (f.error)
            ++errors;
        if (f.docId.isEmpty())
            orderNotes.append(actsNote(f));
    }

    QVariantList entries;
    for (const akt::LoadedAct &loaded : akt::loadActs(s, orderId)) {
        // An act without a known form has nothing to lay it out by, so it is left out before the
        // form is dereferenced.
        if (!loaded.form)
            continue;
        const akt::Form &form = *loaded.form;
        QVariantList blocks;
        for (const akt::Block &block : akt::renderBlocks(loaded.act, form))
            blocks.append(actsBlockEntry(s, orderId, block));
        QVariantList notes;
        for (const akt::Finding &f : findings)
            if (f.docId == loaded.id)
                notes.append(actsNote(f));
        entries.append(QVariantMap{{QStringLiteral("id"), loaded.id},
                                   {QStringLiteral("form"), form.id},
                                   {QStringLiteral("no"), loaded.act.number},
                                   {QStringLiteral("title"), akt::actTitle(form, loaded.act.number)},
                                   {QStringLiteral("name"), loaded.act.name},
                                   {QStringLiteral("short"), form.shortName},
                                   {QStringLiteral("date"), akt::actDate(loaded.act, form)},
                                   {QStringLiteral("annex"), form.annex},
                                   {QStringLiteral("blocks"), blocks},
                                   {QStringLiteral("issues"), notes},
                                   {QStringLiteral("st"), actsState(notes)},
                                   {QStringLiteral("version"), loaded.version}});
    }

    // This "exists" speaks of the site data alone; the outer one is also true when there are acts
    // but no site data yet.
    const QVariantMap data{{QStringLiteral("exists"), siteVersion > 0},
                           {QStringLiteral("fields"), fields},
                           {QStringLiteral("persons"), persons}};
    return {{QStringLiteral("exists"), siteVersion > 0 || !entries.isEmpty()},
            {QStringLiteral("data"), data},
            {QStringLiteral("acts"), entries},
            {QStringLiteral("issues"), orderNotes},
            {QStringLiteral("errors"), errors},
            {QStringLiteral("warnings"), int(findings.size()) - errors}};
}

// The short form of acts(): the same loading and checks, but no blocks laid out and no pictures
// rendered. Only acts of a known form are counted, as in the list that acts() returns.
QVariantMap OrdersModel::actsSummary(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    if (!holds(orderId))
        return {};
    const OrderStore *s = store();
    int siteVersion = 0;
    (void)akt::loadSiteData(s, orderId, &siteVersion);
    int count = 0;
    for (const akt::LoadedAct &loaded : akt::loadActs(s, orderId))
        if (loaded.form)
            ++count;
    // An order with neither site data nor countable acts leaves here, before the checks run, so it
    // shows no complaints about acts nobody has started.
    if (siteVersion < 1 && count == 0)
        return {{QStringLiteral("exists"), false}};
    QStringList errors;
    QStringList warnings;
    // The severity picks the list the message goes to. Findings about the order and about single
    // acts are mixed here, without their document ids.
    for (const akt::Finding &f : akt::checkActs(s, orderId))
        (f.error ? errors : warnings).append(f.message);
    return {{QStringLiteral("exists"), true},
            {QStringLiteral("count"), count},
            {QStringLiteral("data"), siteVersion > 0},
            {QStringLiteral("errors"), errors},
            {QStringLiteral("warnings"), warnings}};
}
