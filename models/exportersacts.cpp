// The saves of an order's acts: one act or all of them as a Word document,
// and all of them as the acts file for Zamrik with the drawing regions cut
// from the PDF drawings as sketches. Both replace the target only once the
// whole file is written.
#include "models/exporters.h"

#include "core/fileio.h"
#include "domains/akt/actsfile.h"
#include "domains/akt/blocks.h"
#include "domains/akt/docx.h"
#include "domains/akt/documents.h"
#include "domains/an/export.h"
#include "formats/ainotice.h"
#include "orders/orderstore.h"

namespace {

QVariantMap actsSaveError(const QString &message)
{
    return {{QStringLiteral("error"), message}};
}

QString actsNoActs()
{
    return QStringLiteral("Още няма актове.");
}

// Success leaves the message alone; failure puts the reason from writeFileViaTemp into a Bulgarian
// sentence. Both act saves pass their own error string here and return it as it comes back, so the
// text must already be fit for the user.
[[nodiscard]] bool actsWrite(const QString &path, const QByteArray &bytes, QString *message)
{
    QString error;
    if (writeFileViaTemp(path, bytes, &error))
        return true;
    *message = QStringLiteral("Файлът не може да се запише: %1").arg(error);
    return false;
}

} // namespace

QVariantMap ResultExporters::saveActs(const QString &orderId, const QUrl &url, const QString &act)
{
    if (!store() || !store()->hasOrder(orderId))
        return actsSaveError(QStringLiteral("Няма такава поръчка."));
    QList<QList<akt::Block>> acts;
    // An empty act id selects all the acts, any other id only the act with exactly that id. The
    // form is tested first because renderBlocks gets it dereferenced; an act without a form is
    // left out silently.
    for (const akt::LoadedAct &loaded : akt::loadActs(store(), orderId))
        if (loaded.form && (act.isEmpty() || loaded.id == act))
            acts.append(akt::renderBlocks(loaded.act, *loaded.form));
    // An act id that matches nothing also ends here, so the answer "no acts yet" can come from an
    // order that does have acts. The test stands before savePath, so no target is worked out when
    // there is nothing to save.
    if (acts.isEmpty())
        return actsSaveError(actsNoActs());
    QString error;
    const QString path = savePath(url, QStringLiteral(".docx"), &error);
    if (path.isEmpty())
        return actsSaveError(error);
    // An empty array is the sign of failure here, with the reason in error. It has to be tested
    // before the notice is added, because ainotice::docx takes the finished document and its
    // result goes straight to the file.
    const QByteArray docx = akt::writeDocx(acts, akt::orderPictures(store(), orderId), &error);
    if (docx.isEmpty())
        return actsSaveError(error);
    if (!actsWrite(path, ainotice::docx(docx), &error))
        return actsSaveError(error);
    return {{QStringLiteral("ok"), true},
            {QStringLiteral("path"), path},
            {QStringLiteral("note"), QStringLiteral("%1 акта").arg(acts.size())}};
}

QVariantMap ResultExporters::saveActsFile(const QString &orderId, const QUrl &url)
{
    if (!store() || !store()->hasOrder(orderId))
        return actsSaveError(QStringLiteral("Няма такава поръчка."));
    QList<akt::ActEntry> entries;
    // Acts without a form are skipped as in saveActs, so both saves count the same acts. The
    // identifier of each entry is built from the order id and the act id together.
    for (const akt::LoadedAct &loaded : akt::loadActs(store(), orderId))
        if (loaded.form)
            entries.append({akt::actUuid(orderId, loaded.id), loaded.act, loaded.form});
    if (entries.isEmpty())
        return actsSaveError(actsNoActs());
    QString error;
    const QString path = savePath(url, QStringLiteral(".act"), &error);
    if (path.isEmpty())
        return actsSaveError(error);
    // The sketches open each drawing once for the whole file.
    QList<QString> notes;
    const QByteArray bytes = akt::writeActsFile(header(*store(), orderId).object,
                                                akt::loadSiteData(store(), orderId, nullptr), entries,
                                                akt::orderSketches(store(), orderId), &notes);
    if (!actsWrite(path, bytes, &error))
        return actsSaveError(error);
    // The note starts with the number of acts written and takes the writer's remarks after a
    // semicolon: 3 acts with the remarks "A" and "B" give "3 акта; A B".
    QString note = QStringLiteral("%1 акта").arg(entries.size());
    if (!notes.isEmpty())
        note += QStringLiteral("; ") + QStringList(notes).join(QLatin1Char(' '));
    // The remarks are returned twice: joined inside the note for display, and as a list for a
    // caller that wants them one by one.
    return {{QStringLiteral("ok"), true},
            {QStringLiteral("path"), path},
            {QStringLiteral("note"), note},
            {QStringLiteral("notes"), QStringList(notes)}};
}
