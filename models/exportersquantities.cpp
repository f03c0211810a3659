// The saves of a take-off part: its quantities as Zamrik's quantities file
// (the part's book is loaded and refused while it holds nothing to export,
// the order's inputs give the drawings, and the book's writer streams the
// file into a save file that replaces the target only once it is whole) and
// its estimate as a workbook; the water and sewer book is computed and
// refused while it has errors or unfinished work.
#include "models/exporters.h"

#include "core/bgcount.h"
#include "core/safepath.h"
#include "domains/an/export.h"
#include "domains/kol/documents.h"
#include "domains/kol/layers.h"
#include "domains/kol/estimatexlsx.h"
#include "domains/kol/ks/booktables.h"
#include "domains/kol/ks/calculate.h"
#include "domains/kol/plainbook.h"
#include "domains/kol/steelschedule.h"
#include "domains/kol/woodbook.h"
#include "domains/kol/woodschedule.h"
#include "domains/kol/zmq.h"
#include "domains/vik/compute.h"
#include "domains/vik/document.h"
#include "domains/vik/plantable.h"
#include "domains/vik/xlsx.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <optional>

namespace {
namespace quantitysaves {

QVariantMap refusal(const QString &message)
{
    return {{QStringLiteral("error"), message}};
}

// Input name → stored file, from the order's input records; a later record
// of the same name replaces an earlier one, and a record whose file would
// lie outside the order's folder is left out.
QHash<QString, QString> inputPaths(const OrderStore &store, const QString &orderId)
{
    QHash<QString, QString> paths;
    const QString dir = store.orderDir(orderId);
    for (const QJsonValue &v : store.inputs(orderId)) {
        const QJsonObject input = v.toObject();
        const QString path = safepath::join(dir, input.value(QLatin1String("file")).toString());
        if (!path.isEmpty())
            paths.insert(input.value(QLatin1String("name")).toString(), path);
    }
    return paths;
}

QString pagesNote(qsizetype pages)
{
    return QStringLiteral("Чертежите с маркировките: %1.")
        .arg(bgnum::counted(qint64(pages), QStringLiteral("страница"), QStringLiteral("страници")));
}

// The water and sewer book and its computation, or the refusal of a book
// that is missing or not finished (its first error, else its first pending
// text).
bool vikReady(const OrderStore *store, const QString &orderId, vik::Book *book, vik::Result *result,
              QString *refused)
{
    int version = 0;
    *book = vik::load(store, orderId, &version);
    if (version < 1) {
        *refused = QStringLiteral("Още няма количества за външните ВиК мрежи.");
        return false;
    }
    *result = vik::compute(*book);
    if (!result->errors.isEmpty() || !result->unfinished.isEmpty()) {
        *refused = QStringLiteral("Количествата не са завършени: %1")
                       .arg(!result->errors.isEmpty() ? result->errors.first() : result->unfinished.first());
        return false;
    }
    return true;
}

kol::PlainBook vikPlan(const OrderStore *store, const QString &orderId, QString *refused)
{
    vik::Book book;
    vik::Result result;
    if (!vikReady(store, orderId, &book, &result, refused))
        return {};
    return vik::plan(book, result);
}

// "Липсва: …" for every scope entry that is not the set itself.
QStringList scopeNotes(const QList<kol::ScopeEntry> &scope)
{
    QStringList notes;
    for (const kol::ScopeEntry &e : scope)
        if (e.kind != kol::ScopeKind::Set)
            notes << kol::scopeKindName(e.kind) + QStringLiteral(": ") + e.text;
    return notes;
}

// A part's estimate calculated over its book's tables and written as a
// workbook; the book is loaded without its version (a missing book has no
// template and is refused with the rest).
QVariantMap saveBookEstimate(const OrderStore &store, const QString &orderId, const QUrl &url, const QString &part)
{
    kol::ks::Estimate estimate;
    kol::ks::Tables tables;
    std::optional<kol::TimberSchedule> timber;
    std::optional<kol::SteelSchedule> steel;
    QStringList notes;
    if (part == u"kolm") {
        const kol::SteelBook book = kol::loadSteel(&store, orderId);
        estimate = book.estimate;
        tables = kol::ks::tablesFor(book);
        steel = kol::steelSchedule(book);
        notes = scopeNotes(book.scope);
    } else if (part == u"kold") {
        const kol::WoodBook book = kol::loadWood(&store, orderId);
        estimate = book.estimate;
        tables = kol::ks::tablesFor(book);
        timber = kol::timberSchedule(book);
        notes = scopeNotes(book.scope);
    } else if (part == u"kola") {
        const kol::ArhBook book = kol::loadArh(&store, orderId);
        estimate = book.estimate;
        tables = kol::ks::tablesFor(book);
    } else {
        const kol::Book book = kol::loadBook(&store, orderId);
        estimate = book.estimate;
        tables = kol::ks::tablesFor(book);
    }
    if (estimate.sections.isEmpty() || estimate.rowCount() == 0)
        return refusal(QStringLiteral("Сметката на частта още не е съставена."));
    const kol::ks::Result result = kol::ks::calculate(estimate, tables);
    QString error;
    const QString path = ResultExporters::savePath(url, QStringLiteral(".xlsx"), &error);
    if (path.isEmpty())
        return refusal(error);
    if (!kol::writeEstimateXlsx(result, ResultExporters::header(store, orderId).object, path, &error,
                                timber ? &*timber : nullptr, notes, steel ? &*steel : nullptr))
        return refusal(error);
    const int rows = estimate.rowCount();
    const int errors = result.errors();
    return {{QStringLiteral("ok"), true},
            {QStringLiteral("path"), path},
            {QStringLiteral("note"), errors > 0 ? QStringLiteral("%1 реда, грешки %2").arg(rows).arg(errors)
                                                : QStringLiteral("%1 реда").arg(rows)}};
}

// Writes the loaded book to a path: (input paths, title, path, note out,
// error out) -> true when the file was written.
using Write = std::function<bool(const QHash<QString, QString> &, const QString &, const QString &, QString *,
                                 QString *)>;

// A part's book ready to write, or the answer that refuses it.
struct Zmq
{
    QVariantMap refused;
    Write write;
};

// One dispatch by part id, compared exactly; any other text is the
// structural book.
Zmq zmqOf(const OrderStore *store, const QString &orderId, const QString &part)
{
    int version = 0;
    if (part == u"vik") {
        QString refused;
        auto plan = std::make_shared<const kol::PlainBook>(vikPlan(store, orderId, &refused));
        if (!refused.isEmpty())
            return {refusal(refused), {}};
        return {{}, [plan](const auto &files, const auto &title, const auto &path, QString *note, QString *error) {
                    *note = QStringLiteral("%1, маркировки: %2.")
                                .arg(pagesNote(kol::plainPages(*plan).size()).chopped(1))
                                .arg(plan->markups.size());
                    return kol::writeZmqPlain(*plan, files, title, path, error);
                }};
    }
    if (part == u"kolm") {
        auto book = std::make_shared<const kol::SteelBook>(kol::loadSteel(store, orderId, &version));
        if (version < 1 || book->items.isEmpty())
            return {refusal(QStringLiteral("Още няма маркировки на металните конструкции.")), {}};
        return {{}, [book](const auto &files, const auto &title, const auto &path, QString *note, QString *error) {
                    *note = pagesNote(kol::steelPages(*book).size());
                    return kol::writeZmqSteel(*book, files, title, path, error);
                }};
    }
    if (part == u"kold") {
        auto book = std::make_shared<const kol::WoodBook>(kol::loadWood(store, orderId, &version));
        if (version < 1 || book->items.isEmpty())
            return {refusal(QStringLiteral("Още няма маркировки на дървените конструкции.")), {}};
        return {{}, [book](const auto &files, const auto &title, const auto &path, QString *note, QString *error) {
                    *note = pagesNote(kol::woodPages(*book).size());
                    return kol::writeZmqWood(*book, files, title, path, error);
                }};
    }
    if (part == u"kola") {
        auto book = std::make_shared<const kol::ArhBook>(kol::loadArh(store, orderId, &version));
        if (version < 1 || book->items.isEmpty())
            return {refusal(QStringLiteral("Още няма маркировки на архитектурата.")), {}};
        return {{}, [book](const auto &files, const auto &title, const auto &path, QString *note, QString *error) {
                    *note = pagesNote(kol::arhPages(*book).size());
                    return kol::writeZmqArh(*book, files, title, path, error);
                }};
    }
    auto book = std::make_shared<const kol::Book>(kol::loadBook(store, orderId, &version));
    if (version < 1 || (book->elements.isEmpty() && book->rebars.isEmpty()))
        return {refusal(QStringLiteral("Още няма очертани елементи и армировка.")), {}};
    return {{}, [book](const auto &files, const auto &title, const auto &path, QString *note, QString *error) {
                *note = pagesNote(kol::zmqPages(*book).size());
                return kol::writeZmq(*book, files, title, path, error);
            }};
}

} // namespace quantitysaves
} // namespace

QVariantMap ResultExporters::saveQuantities(const QString &orderId, const QUrl &url, const QString &part)
{
    if (!store() || !store()->hasOrder(orderId))
        return forOrder(orderId);
    const quantitysaves::Zmq zmq = quantitysaves::zmqOf(store(), orderId, part);
    if (!zmq.write)
        return zmq.refused;
    QString error;
    const QString path = savePath(url, QStringLiteral(".zmq"), &error);
    if (path.isEmpty())
        return quantitysaves::refusal(error);
    QString note;
    if (!zmq.write(quantitysaves::inputPaths(*store(), orderId), header(*store(), orderId).object, path, &note,
                   &error))
        return quantitysaves::refusal(error);
    return {{QStringLiteral("ok"), true}, {QStringLiteral("path"), path}, {QStringLiteral("note"), note}};
}

QVariantMap ResultExporters::saveEstimate(const QString &orderId, const QUrl &url, const QString &part)
{
    if (!store() || !store()->hasOrder(orderId))
        return forOrder(orderId);
    if (part != u"vik")
        return quantitysaves::saveBookEstimate(*store(), orderId, url, part);
    vik::Book book;
    vik::Result result;
    QString error;
    if (!quantitysaves::vikReady(store(), orderId, &book, &result, &error))
        return quantitysaves::refusal(error);
    const QString path = savePath(url, QStringLiteral(".xlsx"), &error);
    if (path.isEmpty())
        return quantitysaves::refusal(error);
    if (!vik::writeXlsx(book, result, store()->orderName(orderId), path, &error))
        return quantitysaves::refusal(error);
    return {{QStringLiteral("ok"), true},
            {QStringLiteral("path"), path},
            {QStringLiteral("note"), QStringLiteral("%1 реда").arg(result.rows.size())}};
}
