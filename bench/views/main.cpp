// Benchmark of the workbook and cost distribution views under the offscreen
// platform, with stand-ins for the chat engine and the orders model that
// hand out ready maps (the views' own work, not the model's).
// - tablica_refresh_4000x80: a new revision of a workbook whose sheet is a
//   grid of 4 000 rows and 80 columns: the grid read again, the rows in
//   sight rebuilt and the next frame rendered (ms).
// - tablica_scroll_4000x80: one screen of scrolling down the same grid to
//   the next frame (ms).
// - raz_refresh_2000: a new revision of a distribution of 2 000 positions
//   in 100 groups and 200 materials, on the works tab, to the next frame.
// - raz_scroll_2000: one screen of scrolling down the works list.
// - raz_materials_200: the materials tab shown to the next frame.
// Baseline, measured in the same run: the same rows in a bare ListView of
// one Text per cell (per grid cell; per position's number, name, detail and
// cost; per material's id, name and value), in a window of the same size.
// Prints one line per figure: name value unit baseline ratio; times are
// medians.
#include "app/startup.h"
#include "bench/benchstats.h"
#include "bench/viewbench.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

// Links the module's static plugin in, so that "import ZMOffice" resolves in the QML below. It
// stands outside the namespace because the macro declares a function of the global one.
Q_IMPORT_QML_PLUGIN(ZMOfficePlugin)

namespace {

using benchqml::make;

const int kRows = 4000;
const int kCols = 80;
const int kPositions = 2000;
const int kMaterials = 200;
const int kReps = 15;

const char *const kOrdersQml = R"QML(
import QtQml
QtObject {
    property int revision: 0
    // Two versions of each map, made into script values once: a revision
    // picks the other one, so the figures hold the views' work alone.
    property var grids: [{}, {}]
    property var dists: [{}, {}]
    function workbooks(orderId, revision) {
        return { exists: true, books: [{ name: "b1", docId: "tablica/b1", title: "Сметка", base: "",
                                          sheets: [{ name: "Лист1", changed: false }], cells: 320000,
                                          formulas: 80000, errors: [], warnings: [] }] }
    }
    function workbookSheet(orderId, name, sheet, revision) { return grids[revision % 2] }
    function distribution(orderId, revision) { return dists[revision % 2] }
    function documentTitle(id) { return id }
}
)QML";

// Stays null until the engine first creates the Orders singleton; registerStandins only stores the
// address to fill.
QObject *g_orders = nullptr;

// Column letters as in a spreadsheet, from a zero-based index: 0 is A, 25 is Z, 26 is AA and 79 is
// CB. There is no digit for zero in this numbering, hence the n - 1 in both steps.
QString letters(int i)
{
    QString out;
    for (int n = i + 1; n > 0; n = (n - 1) / 26)
        out.prepend(QChar(u'A' + (n - 1) % 26));
    return out;
}

// A sheet of numbers, texts and formulas; `turn` changes one value.
QVariantMap grid(int turn)
{
    // The second column holds the long texts and is wider; the others have the 76 pixels that the
    // bare baseline gives each cell.
    QVariantList cols;
    for (int c = 0; c < kCols; ++c)
        cols.append(QVariantMap{ { "l", letters(c) }, { "w", c == 1 ? 220 : 76 } });
    QVariantList rows;
    rows.reserve(kRows);
    for (int r = 1; r <= kRows; ++r) {
        QVariantList cells;
        cells.reserve(kCols);
        for (int c = 0; c < kCols; ++c) {
            const QString a = letters(c) + QString::number(r);
            const bool text = c == 1;
            // Every fourth column, D, H and so on: 20 of the 80. The text column is B, so no cell
            // is both.
            const bool formula = c % 4 == 3;
            // A number is row times column index with the column index as decimals: D7 has r = 7
            // and c = 3 and shows 21,03. It is not worked out from the formula in "f". Only A1
            // depends on turn, 0,00 or 1,00, which makes the two grids differ in a single cell.
            cells.append(QVariantMap{ { "a", a },
                { "t", text ? QStringLiteral("Бетон C25/30 по позиция %1").arg(r)
                            : QStringLiteral("%1,%2").arg(r * c + (r == 1 && c == 0 ? turn : 0)).arg(c % 100, 2, 10, QChar(u'0')) },
                { "f", formula ? QStringLiteral("ROUND(C%1*D%1,2)").arg(r) : QString() },
                { "k", text ? "t" : "n" }, { "b", r == 1 }, { "i", false }, { "bg", "" }, { "fg", "" },
                { "al", "" }, { "ch", false } });
        }
        rows.append(QVariantMap{ { "n", r }, { "c", cells } });
    }
    return QVariantMap{ { "cols", cols }, { "rows", rows }, { "note", QString() } };
}

// Builds the map of the distribution with its rows nested inside. The amounts are fixed texts that
// do not add up to the totals; turn changes only the version and the cost of the first position.
QVariantMap distribution(int turn)
{
    QVariantList positions;
    for (int p = 0; p < kPositions; ++p) {
        // A group row goes in front of each twenty positions, which adds 100 rows to the list.
        // Position p = 45 lands in group 3 as number 6, with the id 3.6.
        if (p % 20 == 0)
            positions.append(QVariantMap{ { "group", QStringLiteral("Раздел %1").arg(p / 20 + 1) } });
        const QString id = QStringLiteral("%1.%2").arg(p / 20 + 1).arg(p % 20 + 1);
        QVariantList parts;
        // Three neighbouring materials per position, wrapping at the end of the list: p = 199 gets
        // М200, М1 and М2, so each reference names a material that exists below.
        for (int m = 0; m < 3; ++m)
            parts.append(QVariantMap{ { "mat", QStringLiteral("М%1").arg((p + m) % kMaterials + 1) },
                { "name", "Бетон" }, { "unit", "м3" }, { "norm", "0,1" }, { "share", "2,5" }, { "qty", "1,25" },
                { "value", "125,00" }, { "key", "норма" }, { "basis", "" } });
        positions.append(QVariantMap{ { "id", id },
            { "name", QStringLiteral("Полагане на бетон по позиция %1").arg(id) }, { "unit", "м3" },
            { "qty", "10" }, { "kssValue", "1 800,00" }, { "cost", p == 0 ? QString::number(turn) + ",00" : "375,00" },
            { "hasCost", true }, { "perUnit", "37,5" }, { "pct", "20,8" }, { "planned", "360,00" },
            { "dev", "15,00" }, { "devSign", 1 }, { "parts", parts } });
    }
    QVariantList materials;
    // Each material carries four invoice rows, 800 in all, and none of them depends on turn.
    for (int m = 0; m < kMaterials; ++m) {
        QVariantList links;
        for (int l = 0; l < 4; ++l)
            links.append(QVariantMap{ { "ref", QStringLiteral("Ф%1.%2").arg(m + 1).arg(l + 1) }, { "name", "Бетон" },
                { "unit", "м3" }, { "qty", "2" }, { "coef", "" }, { "value", "100,00" }, { "supplier", "Доставчик" } });
        materials.append(QVariantMap{ { "id", QStringLiteral("М%1").arg(m + 1) },
            { "name", QStringLiteral("Материал %1").arg(m + 1) }, { "unit", "м3" }, { "key", "норма" },
            { "qty", "8" }, { "value", "400,00" }, { "uses", 10 }, { "allocated", true }, { "plannedQty", "8" },
            { "plannedValue", "380,00" }, { "dev", "20,00" }, { "verdict", "преразход" },
            { "invoices", QStringLiteral("Ф%1").arg(m + 1) }, { "source", "" }, { "links", links } });
    }
    return QVariantMap{ { "exists", true }, { "version", turn }, { "currency", "€" }, { "kssFile", "КСС.xlsx" },
        { "invoiced", "80 000,00" }, { "allocated", "75 000,00" }, { "unallocated", "5 000,00" },
        { "unmapped", "0,00" }, { "unmappedCount", 0 }, { "anyPlanned", true }, { "planned", "72 000,00" },
        { "plannedCost", "75 000,00" }, { "deviation", "3 000,00" }, { "errors", QVariantList{} },
        { "warnings", QVariantList{} }, { "positions", positions }, { "materials", materials },
        { "unallocatedRows", QVariantList{} } };
}

// The rows of the bare baseline: one list of texts per row.
QVariantList gridTexts(const QVariantMap &g)
{
    QVariantList out;
    for (const QVariant &row : g.value("rows").toList()) {
        QStringList texts;
        for (const QVariant &c : row.toMap().value("c").toList())
            texts.append(c.toMap().value("t").toString());
        // The QStringList goes in as one QVariant, so a grid row stays one element of the model
        // and its texts become the cells.
        out.append(texts);
    }
    return out;
}

// Group rows are told apart by their "group" key and give one text; a position gives four, with
// quantity, unit and value joined into the detail text.
QVariantList positionTexts(const QVariantMap &d)
{
    QVariantList out;
    for (const QVariant &v : d.value("positions").toList()) {
        const QVariantMap p = v.toMap();
        if (p.contains("group"))
            out.append(QStringList{ p.value("group").toString() });
        else
            out.append(QStringList{ p.value("id").toString(), p.value("name").toString(),
                p.value("qty").toString() + " " + p.value("unit").toString() + " · по КСС "
                    + p.value("kssValue").toString(),
                p.value("cost").toString() });
    }
    return out;
}

QVariantList materialTexts(const QVariantMap &d)
{
    QVariantList out;
    for (const QVariant &v : d.value("materials").toList()) {
        const QVariantMap m = v.toMap();
        out.append(QStringList{ m.value("id").toString(), m.value("name").toString(), m.value("value").toString() });
    }
    return out;
}

// Layout done and the next frame rendered.
void frame(QQuickWindow *window, QQuickItem *list)
{
    // A ListView otherwise puts its layout off until the next polish; forcing it here creates the
    // rows in sight within the measured time.
    if (list)
        QMetaObject::invokeMethod(list, "forceLayout");
    // Delivers queued events first, so that bindings and deferred work triggered by the change are
    // in the picture. grabWindow then renders before it returns, without waiting for the screen.
    // The image is dropped, but reading it back is part of the view's time and of the baseline's
    // alike.
    QCoreApplication::processEvents();
    (void)window->grabWindow();
}

void print(const char *name, double ms, double base)
{
    std::printf("%s %.3f ms %.3f %.1f\n", name, ms, base, ms / base);
}

// The window's model alias lets main set the list's rows as a property of the root object. The
// Repeater takes the row's modelData, while each Text declares its own for a single cell. All 80
// cells of a grid row are created, although only 1200 of their 6080 pixels are in sight.
const char *const kBare = R"QML(
import QtQuick
Window {
    width: 1200; height: 800; visible: true
    property alias model: list.model
    ListView {
        id: list
        objectName: "bare"
        anchors.fill: parent
        clip: true
        delegate: Row {
            required property var modelData
            height: 26
            Repeater {
                model: parent.modelData
                Text { required property var modelData; width: 76; height: 26; text: modelData; elide: Text.ElideRight }
            }
        }
    }
}
)QML";

// qFatal ends the program, so callers never get a null window.
QQuickWindow *window(QObject *object)
{
    auto *win = qobject_cast<QQuickWindow *>(object);
    if (!win)
        qFatal("no window");
    return win;
}

// Searches the whole tree of QObject children by objectName and ends the program when nothing
// matches, so a renamed item in a view stops the benchmark instead of giving an empty measurement.
QQuickItem *named(QObject *root, const char *name)
{
    auto *item = root->findChild<QQuickItem *>(QString::fromLatin1(name));
    if (!item)
        qFatal("no %s", name);
    return item;
}

// One screen further down, back to the top at the end.
void scrollScreen(QQuickItem *list)
{
    const double page = list->height();
    const double y = list->property("contentY").toDouble() + page;
    // The furthest position that still shows a full screen. With 800 pixels of height and 4000
    // rows of 26 it is 104000 - 800 = 103200; a step beyond it goes back to 0, as does any step in
    // a list shorter than the screen.
    const double end = list->property("contentHeight").toDouble() - page;
    list->setProperty("contentY", y > end ? 0.0 : y);
}

} // namespace

int main(int argc, char **argv)
{
    // Settings and runtime files go to a folder that is deleted afterwards, so the user's own are
    // neither read nor changed. The variables are set before the application object, which picks
    // the platform plugin when it is constructed.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("ZM"));
    QGuiApplication::setApplicationName(QStringLiteral("ZM Office bench"));
    startup::registerFonts(QStringLiteral(":/qt/qml/ZMOffice/fonts"));
    benchqml::registerStandins(benchqml::chatsWithSession(QStringLiteral("Разходи")), kOrdersQml, &g_orders);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Reading Orders.revision makes the engine create the singleton, which fills g_orders; without
    // it the setProperty calls below would work on a null pointer. Selecting the session makes
    // order "o1" the current one for the views.
    make(&engine, "import QtQml\nimport ZMOffice\n"
                  "QtObject { Component.onCompleted: { AppState.selectSession(\"n1\"); Orders.revision } }")
        ->deleteLater();

    const QVariantMap grids[2] = { grid(0), grid(1) };
    const QVariantMap dists[2] = { distribution(0), distribution(1) };
    g_orders->setProperty("grids", QVariantList{ grids[0], grids[1] });
    g_orders->setProperty("dists", QVariantList{ dists[0], dists[1] });
    std::printf("# grid %d x %d, %d positions, %d materials\n", kRows, kCols, kPositions, kMaterials);

    int revision = 0;
    // Each call flips the revision between odd and even, so the view gets the other map and has a
    // real change to show. The counter runs on through both views.
    auto bump = [&] { g_orders->setProperty("revision", ++revision); };

    // The workbook view.
    std::unique_ptr<QObject> tw(make(&engine, "import QtQuick\nimport ZMOffice\n"
        "Window { width: 1200; height: 800; visible: true\n"
        "  TablicaView { anchors.fill: parent } }"));
    QQuickWindow *tablica = window(tw.get());
    QQuickItem *gridRows = named(tw.get(), "gridRows");
    // Creating the view and its first rows is kept out of the figures.
    frame(tablica, gridRows);
    // A view that found no data would render quickly and give a good but worthless time, so the
    // row count is checked before anything is measured.
    if (gridRows->property("count").toInt() != kRows)
        qFatal("the grid shows %d rows", gridRows->property("count").toInt());
    const double tRefresh = bench::medianMs(kReps, [&] {
        bump();
        frame(tablica, gridRows);
    });
    const double tScroll = bench::medianMs(kReps, [&] {
        scrollScreen(gridRows);
        frame(tablica, gridRows);
    });
    // The workbook window goes away before the next view is measured; left alive, it would also
    // react to each new revision and add its work to the raz figures.
    tw.reset();

    // The cost distribution view.
    std::unique_ptr<QObject> rw(make(&engine, "import QtQuick\nimport ZMOffice\n"
        "Window { width: 1200; height: 800; visible: true\n"
        "  RazView { objectName: \"raz\"; anchors.fill: parent } }"));
    QQuickWindow *raz = window(rw.get());
    QQuickItem *razView = named(rw.get(), "raz");
    QQuickItem *works = named(rw.get(), "worksList");
    QQuickItem *mats = named(rw.get(), "materialList");
    frame(raz, works);
    const int worksRows = works->property("count").toInt();
    // 2000 positions and 100 group rows: 2100.
    if (worksRows != kPositions + kPositions / 20)
        qFatal("the works list shows %d rows", worksRows);
    const double rRefresh = bench::medianMs(kReps, [&] {
        bump();
        frame(raz, works);
    });
    const double rScroll = bench::medianMs(kReps, [&] {
        scrollScreen(works);
        frame(raz, works);
    });
    // Each run needs the works tab shown again first, and that must not be timed. So each switch
    // is measured alone with one repetition, and the median is taken over the collected times when
    // printing.
    QList<double> matTimes;
    for (int r = 0; r < kReps; ++r) {
        razView->setProperty("tab", QStringLiteral("smr"));
        frame(raz, works);
        matTimes.append(bench::medianMs(1, [&] {
            razView->setProperty("tab", QStringLiteral("mat"));
            frame(raz, mats);
        }));
    }
    rw.reset();

    // The bare lists of texts.
    std::unique_ptr<QObject> bw(make(&engine, kBare));
    QQuickWindow *bare = window(bw.get());
    QQuickItem *list = named(bw.get(), "bare");
    // The texts are taken out of the maps before the timing, so the baseline holds only the list's
    // own work.
    const QVariantList gridRowsText[2] = { gridTexts(grids[0]), gridTexts(grids[1]) };
    const QVariantList posText[2] = { positionTexts(dists[0]), positionTexts(dists[1]) };
    const QVariantList matText = materialTexts(dists[0]);
    int turn = 0;
    bw->setProperty("model", gridRowsText[0]);
    frame(bare, list);
    const double tRefreshBase = bench::medianMs(kReps, [&] {
        // turn grows before it is used: version 0 is already on show, so the first timed run sets
        // version 1.
        bw->setProperty("model", gridRowsText[++turn % 2]);
        frame(bare, list);
    });
    const double tScrollBase = bench::medianMs(kReps, [&] {
        scrollScreen(list);
        frame(bare, list);
    });
    bw->setProperty("model", posText[0]);
    // The scroll runs above leave the list further down; the positions start from the top again.
    list->setProperty("contentY", 0);
    frame(bare, list);
    const double rRefreshBase = bench::medianMs(kReps, [&] {
        bw->setProperty("model", posText[++turn % 2]);
        frame(bare, list);
    });
    const double rScrollBase = bench::medianMs(kReps, [&] {
        scrollScreen(list);
        frame(bare, list);
    });
    // The same pattern as for the materials tab: the positions are put back untimed, and only the
    // change to the materials is measured.
    QList<double> matBase;
    for (int r = 0; r < kReps; ++r) {
        bw->setProperty("model", posText[0]);
        frame(bare, list);
        matBase.append(bench::medianMs(1, [&] {
            bw->setProperty("model", matText);
            frame(bare, list);
        }));
    }

    print("tablica_refresh_4000x80", tRefresh, tRefreshBase);
    print("tablica_scroll_4000x80", tScroll, tScrollBase);
    print("raz_refresh_2000", rRefresh, rRefreshBase);
    print("raz_scroll_2000", rScroll, rScrollBase);
    print("raz_materials_200", bench::median(matTimes), bench::median(matBase));
    return 0;
}
