// Speed of add_steel_items writing one markup into a steel book of 1 000
// markups in a real order store with its drawing attached: loading, reading
// the item on its page, the check, the text, the store's validation and the
// write. The baseline, measured in the same run, is reading and writing the
// same book's text alone (parseSteel and renderSteel). Prints "name value
// unit baseline-value ratio" and a comment line with the sizes.
#include "bench/benchstats.h"
#include "domains/kol/documents.h"
#include "domains/kol/steeltools.h"
#include "formats/pdfium.h"
#include "kol/planfixture.h"
#include "orders/orderstore.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Markups = 1000;
constexpr int Runs = 5;

kol::SteelBook makeBook()
{
    kol::SteelBook book;
    kol::Sheet sheet;
    sheet.id = QStringLiteral("М1");
    sheet.file = QStringLiteral("a.pdf");
    sheet.page = 1;
    sheet.mpp = 0.02;
    book.sheets << sheet;
    book.scope = {{kol::ScopeKind::Set, QStringLiteral("листове 1–6 от 14")}};
    // Hollow sections, which the section formulas give without the catalogue.
    const QString profiles[] = {QStringLiteral("RHS 120x60x4.4"), QStringLiteral("RHS 100x50x4"),
                                QStringLiteral("SHS 100x100x5"), QStringLiteral("RHS 200x100x6")};
    const QString groups[] = {QStringLiteral("columns"), QStringLiteral("beams"),
                              QStringLiteral("bracing")};
    for (int i = 0; i < Markups; ++i) {
        kol::SteelItem it;
        it.no = i + 1;
        it.group = groups[i % 3];
        it.level = QStringLiteral("+0,00");
        it.kind = QStringLiteral("Колона");
        it.element = QStringLiteral("ос %1").arg(i % 40 + 1);
        it.sheet = sheet.id;
        it.profile = profiles[i % 4];
        it.grade = QStringLiteral("S235");
        const double y = 100 + 10 * (i % 21);
        it.points = QPolygonF({{100.0 + i % 7, y}, {600.0 + i % 11, y}});
        book.items << it;
    }
    return book;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    kol::Pdfium::addSearchDir(QStringLiteral(ZMO_PDFIUM_BUILD_DIR));
    QTemporaryDir dir;
    OrderStore store(dir.path() + QStringLiteral("/orders"));
    store.setInputReader([](const QString &) { return InputReading(); });
    kol::addDocumentKinds(store);
    const QString order = store.create(QStringLiteral("Хале"));
    QString error;
    if (store.putGeneratedInput(order, QStringLiteral("a.pdf"), kolfix::steelPlan(),
                                QStringLiteral("bench"), &error)
            .isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString text = kol::renderSteel(makeBook());
    if (!store.write(order, QStringLiteral("kolm"), text, QStringLiteral("bench"), QString(), 0,
                     &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.left(400)));
        return 1;
    }
    ToolContext context;
    context.orderId = order;
    context.store = &store;
    context.by = QStringLiteral("bench");
    const QJsonObject input = QJsonDocument::fromJson(R"({"items":[{"group":"columns",
        "type":"Колона","level":"+0,00","sheet":"М1","method":"member",
        "profile":"RHS 120x60x4.4","grade":"S355","points":[[150,102],[650,102]]}]})")
                                  .object();
    AddSteelItemsTool tool;
    ToolResult last;
    const double addMs = bench::medianMs(Runs, [&] { last = tool.run(input, context); });
    if (last.isError) {
        std::fprintf(stderr, "%s\n", qPrintable(last.text.left(400)));
        return 1;
    }
    qsizetype chars = 0;
    const double textMs = bench::medianMs(Runs, [&] {
        chars = kol::renderSteel(kol::parseSteel(text)).size();
    });
    std::printf("# steel book: %d markups on one sheet of a %d-line plan, %lld characters of "
                "text; one markup added per run\n",
                Markups, 21, static_cast<long long>(chars));
    std::printf("add_steel_items_ms %.2f ms %.2f %.2f\n", addMs, textMs,
                textMs > 0 ? addMs / textMs : 0.0);
    return 0;
}
