// What the engineering-estimate tools share: their skill section, the
// summary line that ends their answers, and their rows in the tool table.
#include "domains/ing/tools.h"

#include "agent/tools/tooltable.h"
#include "domains/ing/arrange.h"
#include "domains/ing/plan.h"
#include "domains/ing/log.h"
#include "domains/kc/priced.h"
#include "domains/kol/num.h"
#include "orders/documenttype.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

QString IngTool::sections() const
{
    return QStringLiteral("01");
}

// While the bill has no positions, the line ends after the counts, so an answer never shows a
// total of zero for an estimate that is still unpriced.
QString engineeringSummary(const ing::Plan &plan, const kc::Priced &priced)
{
    const ing::Counts c = ing::counts(plan, priced);
    QString text = QStringLiteral("Точки: %1 — неразгледани %2, работа %3 (без позиция и без причина %4), без работа %5.")
                       .arg(c.points)
                       .arg(c.open)
                       .arg(c.work)
                       .arg(c.gaps)
                       .arg(c.noWork);
    if (priced.positions.isEmpty())
        return text;
    const double sum = priced.sum();
    text += QStringLiteral(" Общо без ДДС: %1 €").arg(kc::money(sum));
    // The value must be above zero because the sum is divided by it. Multiplying by 1000, rounding
    // and dividing by 10 keeps one decimal of the percentage: 45000 of 48000 is 0.9375, which
    // becomes 937.5, then 938, then 93.8.
    if (plan.hasEstimatedValue && plan.estimatedValue > 0)
        text += QStringLiteral(" (%1 % от прогнозната)")
                    .arg(kc::num(std::round(sum / plan.estimatedValue * 1000) / 10, -1));
    return text + QLatin1Char('.');
}

// A null, boolean, array or object gives false; a text counts only if kol::parseNum accepts it.
bool jsonNumber(const QJsonValue &value, double *out)
{
    if (value.isDouble()) {
        *out = value.toDouble();
        return true;
    }
    return value.isString() && kol::parseNum(value.toString(), out);
}

// Turning ">" into "›" first lets one split handle both signs, even mixed in one path. Spacing is
// then made uniform, so "A>B" and "A  ›  B" both give "A › B". The spaces matter: the workbook
// splits a position's group at exactly " › ".
QString groupPath(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('>'), QChar(0x203A));
    QStringList pieces = t.split(QChar(0x203A), Qt::SkipEmptyParts);
    for (QString &p : pieces)
        p = p.simplified();
    return pieces.join(QStringLiteral(" › "));
}

QStringList pointIds(const QJsonValue &value)
{
    // Takes its argument by value because replace() changes the string in place.
    const auto cyrillic = [](QString id) { return id.replace(QLatin1Char('T'), QChar(0x0422)); };
    QStringList ids;
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            ids << cyrillic(v.toString().trimmed());
    } else if (value.isString()) {
        // Commas, semicolons and whitespace in a row count as one separator, so "T12, T13;T14"
        // gives three ids. Elements of a JSON array are only trimmed, not split.
        static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
        for (const QString &piece : value.toString().split(separators, Qt::SkipEmptyParts))
            ids << cyrillic(piece);
    }
    return ids;
}

namespace ing {

bool writeDocuments(const ToolContext &context, const QList<DocWrite> &writes, QString *error)
{
    OrderStore *store = context.store;
    for (const DocWrite &w : writes) {
        // A document id without a registered type skips this check. The loop finishes before any
        // write, so a refused text leaves the store untouched.
        const DocumentType *kind = store->type(w.docId);
        QStringList messages;
        if (kind && !kind->validate(w.text, &messages)) {
            *error = QStringLiteral("„%1“ не е записан — %2")
                         .arg(kind->titleFor(w.docId), messages.join(QStringLiteral("; ")));
            return false;
        }
    }
    struct Written
    {
        QString docId;
        QString previous;
        int previousVersion = 0;
    };
    QList<Written> done;
    for (const DocWrite &w : writes) {
        int current = 0;
        // The old text and version have to be read before the write replaces them, since the undo
        // below needs both.
        const QString previous = store->document(context.orderId, w.docId, &current);
        if (store->write(context.orderId, w.docId, w.text, context.by, w.summary, w.version, error)) {
            done.append({w.docId, previous, current});
            continue;
        }
        // Put back what this call changed, newest first, so that the order
        // never keeps half of the change.
        for (qsizetype i = done.size() - 1; i >= 0; --i) {
            const Written &d = done.at(i);
            QString undoError;
            // The undo passes the version the document has now, because the write made by this
            // call came after previousVersion was read.
            const int now = store->version(context.orderId, d.docId);
            // A previous version below 1 means there was no document to go back to, so the new one
            // is removed instead of being overwritten with an empty text.
            const bool undone = d.previousVersion < 1
                ? store->remove(context.orderId, d.docId, context.by, &undoError)
                : store->write(context.orderId, d.docId, d.previous, context.by,
                               QStringLiteral("върната предишната версия"), now, &undoError);
            // A failed undo is only logged. It has its own undoError, so that the caller still
            // gets the message of the write that was refused.
            if (!undone)
                qCWarning(lcIng) << "could not restore" << d.docId << undoError;
        }
        return false;
    }
    return true;
}

void addToolRows(ToolTable &table)
{
    // Reading a DOCX and loading the priced bill with its analyses can take
    // longer than a frame; everything the runs reach is safe off the GUI
    // thread (the order store, the file readers, plain values).
    table.add({
        {59, [] { return new EngineeringSpecTool; }, ToolThread::Worker},
        {60, [] { return new ClassifySpecPointsTool; }, ToolThread::Worker},
        {61, [] { return new SetEngineeringScopeTool; }, ToolThread::Worker},
        {62, [] { return new SetEngineeringItemsTool; }, ToolThread::Worker},
        {63, [] { return new CheckEngineeringTool; }, ToolThread::Worker},
    });
}

} // namespace ing
