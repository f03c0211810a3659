#include "app/shot.h"

#include "app/fitting.h"
#include "app/log.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QJSValue>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace shot {

namespace {

bool isSet(const char *name) { return qEnvironmentVariableIsSet(name); }
QByteArray env(const char *name) { return qgetenv(name); }
QString text(const char *name) { return QString::fromLocal8Bit(qgetenv(name)); }

// A var property of QML arrives as a QJSValue; plain variants otherwise.
QVariant plain(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QJSValue>())
        return v.value<QJSValue>().toVariant();
    return v;
}

QVariant call(QObject *target, const char *method, const QVariant &arg = QVariant())
{
    QVariant result;
    if (!target)
        return result;
    if (arg.isValid())
        QMetaObject::invokeMethod(target, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, arg));
    else
        QMetaObject::invokeMethod(target, method);
    return result;
}

void set(QObject *target, const char *property, const QVariant &value)
{
    if (target)
        target->setProperty(property, value);
}

QObject *findIn(QQuickItem *item, const QString &name)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QObject *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

void sendMouse(QQuickWindow *window, QEvent::Type type, QPointF p, Qt::MouseButton button,
    Qt::MouseButtons buttons)
{
    QMouseEvent event(type, p, window->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

void click(QQuickWindow *window, QPointF p)
{
    QObject *state = appState(window);
    if (!state || state->property("hubTab").toString() != QLatin1String("obekt")
        || !state->property("openDoc").toString().isEmpty()) {
        qCInfo(lcApp, "ZMO_SHOT_CLICK: пропуснато — разделът не е „Обект“");
        return;
    }
    sendMouse(window, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    sendMouse(window, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

// The view mode and tab of the opened document, and the item to open in it.
void applyMode(QQuickWindow *window)
{
    const QString mode = text("ZMO_SHOT_MODE");
    set(findObject(window, QStringLiteral("kolView")), "dataMode", mode);
    const struct { const char *name; const char *open; } views[] = {
        { "fakView", "openId" }, { "razView", "openKey" }, { "kscView", "sel" } };
    for (const auto &view : views) {
        QObject *target = findObject(window, QString::fromLatin1(view.name));
        if (!target)
            continue;
        target->setProperty("tab", mode);
        if (isSet("ZMO_SHOT_OPEN"))
            target->setProperty(view.open, text("ZMO_SHOT_OPEN"));
    }
}

// Logs "ZMO_SHOT_SKILL: ID — NAME" with the skill the menu previews, or
// "ZMO_SHOT_SKILL: няма меню" when there is no menu.
void logPreview(QObject *menu)
{
    if (!menu) {
        qCInfo(lcApp, "ZMO_SHOT_SKILL: няма меню");
        return;
    }
    const QVariantMap skill = plain(menu->property("previewSkill")).toMap();
    qCInfo(lcApp, "ZMO_SHOT_SKILL: %s — %s", qUtf8Printable(skill.value(QStringLiteral("id")).toString()),
        qUtf8Printable(skill.value(QStringLiteral("name")).toString()));
}

// Sets the menu's previewed skill to the record of shown with that id.
void setPreview(QObject *menu, const QString &id)
{
    const QVariant shown = menu->property("shown");
    if (shown.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue list = shown.value<QJSValue>();
        const int n = list.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < n; ++i)
            if (list.property(i).property(QStringLiteral("id")).toString() == id)
                menu->setProperty("previewSkill", QVariant::fromValue(list.property(i)));
        return;
    }
    for (const QVariant &record : shown.toList())
        if (record.toMap().value(QStringLiteral("id")).toString() == id)
            menu->setProperty("previewSkill", record);
}

// Scrolls the menu's list so that the row of that skill shows whole.
void showRow(QQuickWindow *window, QObject *menu, const QString &id)
{
    QObject *list = findObject(window, QStringLiteral("skillsList"));
    const QVariantList rows = plain(menu->property("rows")).toList();
    for (int i = 0; list && i < rows.size(); ++i)
        if (rows.at(i).toMap().value(QStringLiteral("id")).toString() == id) {
            constexpr int Contain = 4; // ListView.Contain
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, Contain));
            return;
        }
}

void previewSkill(QQuickWindow *window)
{
    QObject *menu = findObject(window, QStringLiteral("skillsMenu"));
    if (menu) {
        setPreview(menu, text("ZMO_SHOT_SKILL"));
        showRow(window, menu, text("ZMO_SHOT_SKILL"));
    }
    logPreview(menu);
}

void branchToggle(QQuickWindow *window)
{
    const int px = readInt(env("ZMO_SHOT_TOGGLE"));
    for (const char *name : { "kscView", "analysesView" }) {
        QObject *view = findObject(window, QString::fromLatin1(name));
        if (!view)
            continue;
        const QString answer = plain(call(view, "shotToggle", px)).toString();
        qCInfo(lcApp, "ZMO_SHOT_TOGGLE %s: %s", name, qUtf8Printable(answer));
    }
}

// Saves the chart at its natural size times the pixel ratio; saved is set
// once the file is written (or failed).
void chartPicture(QQuickWindow *window, const std::shared_ptr<bool> &saved)
{
    auto *chart = qobject_cast<QQuickItem *>(findObject(window, QStringLiteral("skillFlowChart")));
    const QSharedPointer<QQuickItemGrabResult> grab = chart ? chart->grabToImage() : nullptr;
    if (!grab) {
        qCInfo(lcApp, "ZMO_SHOT_CHART: НЕ е записана");
        *saved = true;
        return;
    }
    const QString path = text("ZMO_SHOT_CHART");
    qCInfo(lcApp, "ZMO_SHOT_CHART: схема %g × %g, мащаб на пикселите %g",
        chart->property("chartW").toDouble(), chart->property("chartH").toDouble(),
        window->effectiveDevicePixelRatio());
    QObject::connect(grab.data(), &QQuickItemGrabResult::ready, grab.data(), [grab, path, saved] {
        const bool ok = grab->saveToFile(path);
        qCInfo(lcApp, "ZMO_SHOT_CHART: %s", ok ? "записана" : "НЕ е записана");
        *saved = true;
    });
}

// Types the text of ZMO_SHOT_TYPE into the composer's field key by key and
// presses Return, as the user sends a task.
void typeTask(QQuickWindow *window)
{
    auto *field = qobject_cast<QQuickItem *>(findObject(window, QStringLiteral("composerField")));
    if (!field) {
        qCInfo(lcApp, "ZMO_SHOT_TYPE: няма поле за задачата");
        return;
    }
    field->forceActiveFocus();
    const QString task = text("ZMO_SHOT_TYPE");
    for (const QChar ch : task) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(field, &release);
    }
    qCInfo(lcApp, "ZMO_SHOT_TYPE: в полето „%s“", qUtf8Printable(field->property("text").toString()));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(field, &enter);
    QKeyEvent enterUp(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(field, &enterUp);
    qCInfo(lcApp, "ZMO_SHOT_TYPE: изпратено, в полето остава „%s“",
        qUtf8Printable(field->property("text").toString()));
}

// The scrolling frame of the order hub's section on show: the item of its
// section loader, not a frame of a section left a moment ago that still waits
// for its deletion.
QObject *hubSection(QQuickWindow *window)
{
    QObject *loader = findObject(window, QStringLiteral("sectionLoader"));
    return loader ? loader->property("item").value<QObject *>() : nullptr;
}

// A flickable by its object name; "orderFlick" is the hub's section on show.
QObject *flickable(QQuickWindow *window, const char *name)
{
    if (qstrcmp(name, "orderFlick") == 0)
        return hubSection(window);
    return findObject(window, QString::fromLatin1(name));
}

// The titles of the visible items under item, in tree order.
void collectCaptions(QQuickItem *item, QStringList &out)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        const QString title = child->property("title").toString();
        if (!title.isEmpty())
            out << title;
        collectCaptions(child, out);
    }
}

// The order hub's section and its tabs with their counts, as shown, so that
// a picture's run can be checked by its log.
void logHubTabs(QQuickWindow *window)
{
    QObject *hub = findObject(window, QStringLiteral("orderView"));
    if (!hub) {
        qCInfo(lcApp, "ZMO_SHOT_TAB: няма табло на обекта");
        return;
    }
    QStringList tabs;
    for (const QVariant &entry : plain(hub->property("sections")).toList()) {
        const QVariantMap tab = entry.toMap();
        tabs << QStringLiteral("%1 %2%3").arg(tab.value(QStringLiteral("title")).toString(),
            QString::number(tab.value(QStringLiteral("count")).toInt()),
            tab.value(QStringLiteral("dot")).toBool() ? QStringLiteral("•") : QString());
    }
    qCInfo(lcApp, "ZMO_SHOT_TAB: %s — %s", qUtf8Printable(hub->property("section").toString()),
        qUtf8Printable(tabs.join(QStringLiteral(", "))));
    // The captions the section shows: its group labels, hints and rows.
    QStringList captions;
    if (auto *flick = qobject_cast<QQuickItem *>(hubSection(window)))
        collectCaptions(flick, captions);
    qCInfo(lcApp, "ZMO_SHOT_TAB: %s", qUtf8Printable(captions.join(QStringLiteral(" | "))));
}

// Saves the picture at the next frame the window shows, then quits.
void pictureAtNextFrame(QQuickWindow *window, const QString &path)
{
    auto *once = new QObject(window);
    auto taken = std::make_shared<bool>(false);
    QObject::connect(window, &QQuickWindow::frameSwapped, once, [window, path, once, taken] {
        if (*taken)
            return;
        *taken = true;
        once->deleteLater();
        (void)savePicture(window, path);
        QCoreApplication::quit();
    }, Qt::QueuedConnection);
    window->update();
}

QString itemText(QQuickWindow *window, const char *name)
{
    QObject *item = findObject(window, QString::fromLatin1(name));
    return item ? item->property("text").toString() : QString();
}

// Whether the document is one of the quantity books.
bool quantityPart(const QString &doc)
{
    for (const char *part : {"kol", "kola", "kold", "kolm", "vik"})
        if (doc == QLatin1String(part))
            return true;
    return false;
}

// The view of a schedule document that has a view of its own: the schedule
// ("lkg"), the diagrams ("lkd") or the sequence check ("ptg"); none for
// other documents.
QObject *scheduleView(QQuickWindow *window, const QString &doc)
{
    if (doc == QLatin1String("lkg"))
        return findObject(window, QStringLiteral("scheduleView"));
    if (doc == QLatin1String("lkd"))
        return findObject(window, QStringLiteral("diagramsView"));
    if (doc == QLatin1String("ptg"))
        return findObject(window, QStringLiteral("seqCheckView"));
    // The estimate views have views of their own as well.
    if (doc == QLatin1String("ksa"))
        return findObject(window, QStringLiteral("analysesView"));
    if (doc == QLatin1String("ksc") || doc == QLatin1String("ing"))
        return findObject(window, QStringLiteral("kscView"));
    if (doc == QLatin1String("srv"))
        return findObject(window, QStringLiteral("compareView"));
    // The quantity books share the quantity view.
    if (quantityPart(doc))
        return findObject(window, QStringLiteral("kolView"));
    // The cost and workbook views.
    if (doc == QLatin1String("fak"))
        return findObject(window, QStringLiteral("fakView"));
    if (doc == QLatin1String("raz"))
        return findObject(window, QStringLiteral("razView"));
    if (doc == QLatin1String("tablici") || doc.startsWith(QLatin1String("tablica/")))
        return findObject(window, QStringLiteral("tablicaView"));
    if (doc == QLatin1String("chertezhi") || doc.startsWith(QLatin1String("chertezh/")))
        return findObject(window, QStringLiteral("chertezhView"));
    // The sheet-preview views of acts, montages and scan bundles.
    if (doc == QLatin1String("aktove") || doc == QLatin1String("akt-danni") || doc.startsWith(QLatin1String("akt/")))
        return findObject(window, QStringLiteral("aktView"));
    if (doc == QLatin1String("sglobki") || doc.startsWith(QLatin1String("sglobka/")))
        return findObject(window, QStringLiteral("sglobkaView"));
    if (doc == QLatin1String("skanove") || doc.startsWith(QLatin1String("skanpdf/")))
        return findObject(window, QStringLiteral("scanPdfView"));
    return nullptr;
}

// Whether the document view shows ZMO_SHOT_DOC with its data read: the
// document found and, for an order document, its toolbar and path in place;
// a document that is not there shows its notice. A schedule document's own
// view is ready once it holds its data.
bool docShown(QQuickWindow *window)
{
    if (QObject *own = scheduleView(window, text("ZMO_SHOT_DOC"))) {
        auto *item = qobject_cast<QQuickItem *>(own);
        return item && item->width() > 0 && own->property("ready").toBool();
    }
    QObject *view = findObject(window, QStringLiteral("docView"));
    if (!view || view->property("docId").toString() != text("ZMO_SHOT_DOC"))
        return false;
    if (view->property("missing").toBool())
        return true;
    auto *bar = qobject_cast<QQuickItem *>(findObject(window, QStringLiteral("toolbarSlot")));
    if (!bar || bar->height() <= 0)
        return false;
    // The path follows the page's layout a moment later: a page whose top
    // lies in a section waits for it.
    if (view->property("listView").toBool() || view->property("sourceMode").toBool()
        || !plain(view->property("crumb")).toList().isEmpty())
        return true;
    const QVariantList blocks = plain(view->property("blocks")).toList();
    if (blocks.isEmpty())
        return true;
    const QVariantMap first = blocks.first().toMap();
    return first.value(QStringLiteral("k")).toString() != QLatin1String("h")
           && first.value(QStringLiteral("secs")).toList().isEmpty();
}

void collectNamed(QQuickItem *item, const QString &name, QList<QObject *> &out);

// The schedule view's title, its mean label and where the middle of its
// first critical task bar lies in the window, for the picture's checks.
void logSchedule(QQuickItem *view)
{
    auto named = [view](const char *name) { return findIn(view, QString::fromLatin1(name)); };
    QObject *title = named("title");
    QObject *mean = named("meanLabel");
    qCInfo(lcApp, "ZMO_SHOT_DOC: заглавие „%s“, средно „%s“",
        qUtf8Printable(title ? title->property("text").toString() : QString()),
        qUtf8Printable(mean ? mean->property("text").toString() : QString()));
    QList<QObject *> bars;
    collectNamed(view, QStringLiteral("barBody"), bars);
    for (QObject *object : bars) {
        auto *bar = qobject_cast<QQuickItem *>(object);
        if (!bar || !bar->isVisible() || !bar->parentItem() || !bar->parentItem()->isVisible()
            || bar->property("look").toInt() != 1)
            continue;
        const QPointF middle = bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2));
        qCInfo(lcApp, "ZMO_SHOT_DOC: критична лента при %d,%d", qRound(middle.x()), qRound(middle.y()));
        break;
    }
}

// Whether the quantity view's sheet shows its page picture and its markings
// have been triangulated; true when the view shows no sheet.
bool sheetDrawn(QQuickWindow *window)
{
    auto *sheet = qobject_cast<QQuickItem *>(findObject(window, QStringLiteral("sheet")));
    if (!sheet || !sheet->isVisible())
        return true;
    QObject *picture = findIn(sheet, QStringLiteral("sheetPicture"));
    if (!picture || picture->property("status").toInt() != 1) // Image.Ready
        return false;
    QList<QObject *> shapes;
    collectNamed(sheet, QStringLiteral("markShape"), shapes);
    return std::all_of(shapes.cbegin(), shapes.cend(),
        [](const QObject *shape) { return shape->property("status").toInt() == 1; }); // Shape.Ready
}

// The cost views' tab, their open row and the shown texts of its lines
// (the invoice lines of an open material, the lines of an open document).
void logCosts(QQuickWindow *window)
{
    const struct { const char *view; const char *open; const char *line; } views[] = {
        { "fakView", "openId", "lineName" }, { "razView", "openKey", "linkRef" } };
    for (const auto &v : views) {
        auto *view = qobject_cast<QQuickItem *>(findObject(window, QString::fromLatin1(v.view)));
        if (!view)
            continue;
        QList<QObject *> found;
        collectNamed(view, QString::fromLatin1(v.line), found);
        QStringList lines;
        for (QObject *object : found) {
            auto *item = qobject_cast<QQuickItem *>(object);
            if (item && item->isVisible() && item->parentItem() && item->parentItem()->isVisible())
                lines.append(item->property("text").toString());
        }
        qCInfo(lcApp, "ZMO_SHOT_DOC: раздел „%s“, отворен „%s“, редове „%s“",
            qUtf8Printable(view->property("tab").toString()), qUtf8Printable(view->property(v.open).toString()),
            qUtf8Printable(lines.join(QStringLiteral(", "))));
    }
}

// The workbook view's sheet and the cell bar's address and content.
void logCellBar(QQuickWindow *window)
{
    QObject *view = findObject(window, QStringLiteral("tablicaView"));
    if (!view)
        return;
    qCInfo(lcApp, "ZMO_SHOT_SHEET: лист %d, клетка „%s“ „%s“", view->property("sheet").toInt(),
        qUtf8Printable(itemText(window, "cellAddress")), qUtf8Printable(itemText(window, "cellContent")));
}

// The acts view's selection and where the page breaks, the empty sketch
// places and the signers of its page stand in the window (x, y, width,
// height), for the picture's checks.
void logActs(QQuickWindow *window)
{
    auto *view = qobject_cast<QQuickItem *>(findObject(window, QStringLiteral("aktView")));
    if (!view)
        return;
    qCInfo(lcApp, "ZMO_SHOT_DOC: избран „%s“", qUtf8Printable(view->property("sel").toString()));
    for (const char *name : {"pageBreak", "sketchPlace", "signer"}) {
        QList<QObject *> found;
        collectNamed(view, QString::fromLatin1(name), found);
        QStringList boxes;
        for (QObject *object : found) {
            auto *item = qobject_cast<QQuickItem *>(object);
            if (!item || !item->isVisible())
                continue;
            const QPointF p = item->mapToScene(QPointF(0, 0));
            boxes.append(QStringLiteral("%1,%2,%3,%4").arg(qRound(p.x())).arg(qRound(p.y()))
                             .arg(qRound(item->width())).arg(qRound(item->height())));
        }
        qCInfo(lcApp, "ZMO_SHOT_DOC: %s при %s", name, qUtf8Printable(boxes.join(QStringLiteral("; "))));
    }
}

void logDoc(QQuickWindow *window)
{
    qCInfo(lcApp, "ZMO_SHOT_DOC: %s е показан", qUtf8Printable(text("ZMO_SHOT_DOC")));
    // Where the quantity view's page lies, for the picture's checks: the
    // window point of the page's origin and the pixels per page point.
    if (QObject *kol = findObject(window, QStringLiteral("kolView"))) {
        if (auto *sheet = qobject_cast<QQuickItem *>(findObject(window, QStringLiteral("sheet")));
            sheet && sheet->isVisible()) {
            const QPointF origin = sheet->mapToScene(QPointF(0, 0));
            qCInfo(lcApp, "ZMO_SHOT_DOC: лист при %.1f,%.1f, %.4f px/pt", origin.x(), origin.y(),
                kol->property("k").toDouble());
        }
    }
    if (QObject *view = findObject(window, QStringLiteral("docView"))) {
        const QString chip = itemText(window, "docChipText");
        const QStringList path = plain(view->property("crumb")).toStringList();
        qCInfo(lcApp, "ZMO_SHOT_DOC: знак „%s“, път „%s“", qUtf8Printable(chip),
            qUtf8Printable(path.join(QStringLiteral(" › "))));
    }
    if (auto *schedule = qobject_cast<QQuickItem *>(findObject(window, QStringLiteral("scheduleView"))))
        logSchedule(schedule);
    const QString strip = itemText(window, "approvalText");
    if (!strip.isEmpty())
        qCInfo(lcApp, "ZMO_SHOT_DOC: лента „%s“", qUtf8Printable(strip));
    if (isSet("ZMO_SHOT_APPROVE"))
        qCInfo(lcApp, "ZMO_SHOT_DOC: съобщение „%s“", qUtf8Printable(itemText(window, "toastText")));
    // The canvas names its font and falls back silently: the width tells.
    if (QObject *chart = findObject(window, QStringLiteral("labCanvas")))
        qCInfo(lcApp, "ZMO_SHOT_DOC: надпис „%s“ %.2f px", qUtf8Printable(chart->property("meanLabel").toString()),
            chart->property("meanLabelWidth").toDouble());
    logCosts(window);
    // The drawings strip and whether the selected sheet is shown.
    if (QObject *drawings = findObject(window, QStringLiteral("chertezhView")))
        qCInfo(lcApp, "ZMO_SHOT_DOC: чертежи %d, избран „%s“, лист %s",
            int(plain(drawings->property("items")).toList().size()),
            qUtf8Printable(drawings->property("sel").toString()),
            drawings->property("sheetShown").toBool() ? "показан" : "няма");
    logActs(window);
}

// An object of the window that is there and, when it is a popup, has
// finished opening (its enter transition ended).
bool shown(QQuickWindow *window, const char *name)
{
    QObject *object = findObject(window, QString::fromLatin1(name));
    if (!object)
        return false;
    const QVariant opened = object->property("opened");
    if (opened.isValid())
        return opened.toBool();
    auto *item = qobject_cast<QQuickItem *>(object);
    return !item || (item->isVisible() && item->width() > 0 && item->height() > 0);
}

// The finding of the check view with that number, as the view read it.
QVariantMap findingOf(QObject *view, int no)
{
    const QVariantList findings = plain(view->property("r")).toMap().value(QStringLiteral("findings")).toList();
    return no >= 1 && no <= findings.size() ? findings.at(no - 1).toMap() : QVariantMap();
}

int firstOpenFinding(QObject *view)
{
    const QVariantList findings = plain(view->property("r")).toMap().value(QStringLiteral("findings")).toList();
    for (const QVariant &f : findings)
        if (f.toMap().value(QStringLiteral("status")).toString().isEmpty())
            return f.toMap().value(QStringLiteral("no")).toInt();
    return 0;
}

// ZMO_SHOT_ACCEPT: the first open finding of the sequence check marked "не
// е проблем" with that reason through its editor, under the filter "all";
// with ZMO_SHOT_ACCEPT_WAIT the save waits, editor open, until that file
// exists, so that a test may change the check meanwhile.
void addAcceptSteps(QQuickWindow *w, QList<Step> &steps)
{
    auto no = std::make_shared<int>(0);
    const auto view = [w] { return findObject(w, QStringLiteral("seqCheckView")); };
    steps.append({ QStringLiteral("ZMO_SHOT_ACCEPT"),
        [view] { return view() && firstOpenFinding(view()) > 0; },
        [view, no] {
            *no = firstOpenFinding(view());
            view()->setProperty("filter", QStringLiteral("all"));
            QMetaObject::invokeMethod(view(), "openEditor", Q_ARG(QVariant, *no));
        },
        [w] { return shown(w, "reasonField"); } });
    steps.append({ QStringLiteral("ZMO_SHOT_ACCEPT"), {},
        [w, view, no] {
            set(findObject(w, QStringLiteral("reasonField")), "text", text("ZMO_SHOT_ACCEPT"));
            qCInfo(lcApp, "ZMO_SHOT_ACCEPT: редакторът е отворен на констатация %d, версия %d", *no,
                plain(view()->property("r")).toMap().value(QStringLiteral("version")).toInt());
        },
        [] { return !isSet("ZMO_SHOT_ACCEPT_WAIT") || QFileInfo::exists(text("ZMO_SHOT_ACCEPT_WAIT")); } });
    steps.append({ QStringLiteral("ZMO_SHOT_ACCEPT"), {},
        [w] { QMetaObject::invokeMethod(findObject(w, QStringLiteral("saveButton")), "clicked"); },
        [w, view, no] {
            const QString toast = plain(appState(w)->property("toast")).toString();
            if (toast.isEmpty() || view()->property("editing").toInt() != 0)
                return false;
            return toast != QLatin1String("Отбелязано: не е проблем")
                   || !findingOf(view(), *no).value(QStringLiteral("status")).toString().isEmpty();
        } });
    steps.append({ QStringLiteral("ZMO_SHOT_ACCEPT"), {},
        [w, view, no] {
            const QVariantMap r = plain(view()->property("r")).toMap();
            qCInfo(lcApp, "ZMO_SHOT_ACCEPT: съобщение „%s“, версия %d, статус „%s“, редактор %d",
                qUtf8Printable(plain(appState(w)->property("toast")).toString()),
                r.value(QStringLiteral("version")).toInt(),
                qUtf8Printable(findingOf(view(), *no).value(QStringLiteral("status")).toString()),
                view()->property("editing").toInt());
        },
        {} });
}

bool near(double a, double b) { return qAbs(a - b) < 0.5; }

void collectNamed(QQuickItem *item, const QString &name, QList<QObject *> &out)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            out << child;
        collectNamed(child, name, out);
    }
}

// Whether every button of that name has ended its colour change: a fill
// animates briefly towards the colour its state asks for.
bool coloursSettled(QQuickWindow *window, const QString &name)
{
    QList<QObject *> buttons;
    if (QObject *menu = findObject(window, QStringLiteral("skillsMenu")))
        if (auto *content = qobject_cast<QQuickItem *>(menu->property("contentItem").value<QObject *>()))
            collectNamed(content, name, buttons);
    collectNamed(window->contentItem(), name, buttons);
    for (QObject *button : buttons) {
        const bool hover = button->property("hovered").toBool() && button->property("interactive").toBool();
        const QColor want = (hover ? button->property("hoverColor") : button->property("baseColor")).value<QColor>();
        if (button->property("color").value<QColor>() != want)
            return false;
    }
    return true;
}

// Sets a flickable's contentY, at most its end; reached once it holds.
Step scrollStep(QQuickWindow *window, const QString &name, const char *flickName, double y)
{
    auto wanted = std::make_shared<double>(y);
    return { name,
        [window, flickName] {
            QObject *flick = flickable(window, flickName);
            return flick && flick->property("contentHeight").toDouble() > 0;
        },
        [window, flickName, wanted] {
            QObject *flick = flickable(window, flickName);
            const double end = flick->property("contentHeight").toDouble() - flick->property("height").toDouble();
            *wanted = qBound(0.0, *wanted, qMax(0.0, end));
            flick->setProperty("contentY", *wanted);
        },
        [window, flickName, wanted] {
            QObject *flick = flickable(window, flickName);
            return flick && near(flick->property("contentY").toDouble(), *wanted);
        } };
}

// The object name of the prototype view that the right pane shows for rv.
QString demoViewName(const QString &rv)
{
    static const QHash<QString, QString> names = { { QStringLiteral("kss"), QStringLiteral("kssView") },
        { QStringLiteral("gantt"), QStringLiteral("ganttView") }, { QStringLiteral("doc"), QStringLiteral("docView") },
        { QStringLiteral("drw"), QStringLiteral("drawingView") }, { QStringLiteral("acts"), QStringLiteral("actsView") },
        { QStringLiteral("inv"), QStringLiteral("invoicesView") }, { QStringLiteral("plan"), QStringLiteral("planView") } };
    return names.value(rv);
}

// ZMO_SHOT_DEMO=bN: the prototype switch on and the demonstration session bN
// open; reached once its right-pane view is shown and, when the view has a
// `ready` property, says it is laid out.
void addDemoStep(QQuickWindow *w, QList<Step> &steps)
{
    if (!isSet("ZMO_SHOT_DEMO"))
        return;
    steps.append({ QStringLiteral("ZMO_SHOT_DEMO"), [w] { return appState(w) != nullptr; },
        [w] {
            QObject *state = appState(w);
            set(state, "prototypeSwitch", true);
            call(state, "selectSession", text("ZMO_SHOT_DEMO"));
            set(state, "rOpen", true);
        },
        [w] {
            QObject *state = appState(w);
            if (!state || state->property("mode").toString() != text("ZMO_SHOT_DEMO"))
                return false;
            const QString name = demoViewName(state->property("rv").toString());
            auto *view = qobject_cast<QQuickItem *>(findObject(w, name));
            if (!view || !view->isVisible() || view->width() <= 0 || view->height() <= 0)
                return false;
            const QVariant ready = view->property("ready");
            return !ready.isValid() || ready.toBool();
        } });
    steps.append({ QStringLiteral("ZMO_SHOT_DEMO"), {},
        [w] {
            QObject *state = appState(w);
            qCInfo(lcApp, "ZMO_SHOT_DEMO: %s — %s", qUtf8Printable(state->property("mode").toString()),
                qUtf8Printable(state->property("rv").toString()));
            // The panel's position and a point of its empty body near its
            // bottom right corner, for a check of the picture's pixels.
            auto *panel = qobject_cast<QQuickItem *>(findObject(w, QStringLiteral("analysisPanel")));
            if (panel && panel->isVisible()) {
                const QPointF body = panel->mapToScene(QPointF(panel->width() - 40, panel->height() - 12));
                qCInfo(lcApp, "ZMO_SHOT_DEMO: анализ на „%s“, тяло при %d,%d",
                    qUtf8Printable(plain(panel->property("item")).toMap().value(QStringLiteral("id")).toString()),
                    qRound(body.x()), qRound(body.y()));
            }
        },
        {} });
}

// The steps that act on the application state and the views it opens, in
// the order a user would take them.
void addStateSteps(QQuickWindow *w, QList<Step> &steps)
{
    addDemoStep(w, steps);
    if (readInt(env("ZMO_SHOT_CHAT")) >= 1) {
        auto chosen = std::make_shared<QString>();
        steps.append({ QStringLiteral("ZMO_SHOT_CHAT"), [w] { return appState(w) != nullptr; },
            [w, chosen] {
                QObject *state = appState(w);
                if (selectChat(state, readInt(env("ZMO_SHOT_CHAT"))) >= readInt(env("ZMO_SHOT_CHAT")))
                    *chosen = state->property("sid").toString();
            },
            [w, chosen] {
                QObject *state = appState(w);
                return chosen->isEmpty() || (state && !plain(state->property("cur")).isNull());
            } });
    }
    if (isSet("ZMO_SHOT_SETTINGS")) {
        steps.append({ QStringLiteral("ZMO_SHOT_SETTINGS"), {},
            [w] {
                // Opens at once: a fade-in runs frame by frame.
                if (QObject *dialog = findObject(w, QStringLiteral("settingsDialog")))
                    dialog->setProperty("enter", QVariant::fromValue<QObject *>(nullptr));
                set(appState(w), "settingsOpen", true);
            },
            [w] { return shown(w, "settingsDialog"); } });
        steps.append(scrollStep(w, QStringLiteral("ZMO_SHOT_SETTINGS"), "settingsFlick",
            readInt(env("ZMO_SHOT_SETTINGS"))));
    }
    if (isSet("ZMO_SHOT_USAGE"))
        steps.append({ QStringLiteral("ZMO_SHOT_USAGE"), {},
            [w] { set(appState(w), "usageOpen", true); },
            [w] {
                QObject *view = findObject(w, QStringLiteral("usageView"));
                if (!view || !shown(w, "usageView"))
                    return false;
                view->setProperty("period", text("ZMO_SHOT_USAGE"));
                return true;
            } });
    if (isSet("ZMO_SHOT_TAB")) {
        steps.append({ QStringLiteral("ZMO_SHOT_TAB"), {},
            [w] { call(appState(w), "setHubTab", text("ZMO_SHOT_TAB")); },
            [w] {
                QObject *state = appState(w);
                return state && state->property("hubTab").toString() == text("ZMO_SHOT_TAB")
                       && shown(w, "orderView");
            } });
        steps.append({ QStringLiteral("ZMO_SHOT_TAB"), {}, [w] { logHubTabs(w); }, {} });
    }
    if (isSet("ZMO_SHOT_TYPE")) {
        // The reply is awaited whole: the chat works until it has ended.
        steps.append({ QStringLiteral("ZMO_SHOT_TYPE"),
            [w] {
                auto *field = qobject_cast<QQuickItem *>(findObject(w, QStringLiteral("composerField")));
                return field && field->isVisible() && field->isEnabled();
            },
            [w] { typeTask(w); },
            [w] {
                QObject *state = appState(w);
                return state && !state->property("chatBusy").toBool();
            } });
    }
    if (isSet("ZMO_SHOT_SKILLS")) {
        steps.append({ QStringLiteral("ZMO_SHOT_SKILLS"), {},
            [w] { set(appState(w), "skillsOpen", true); }, [w] { return shown(w, "skillsMenu"); } });
        if (isSet("ZMO_SHOT_SKILL"))
            steps.append({ QStringLiteral("ZMO_SHOT_SKILL"), {}, [w] { previewSkill(w); },
                [w] {
                    QObject *menu = findObject(w, QStringLiteral("skillsMenu"));
                    return menu
                           && plain(menu->property("previewSkill")).toMap().value(QStringLiteral("id")).toString()
                                  == text("ZMO_SHOT_SKILL")
                           && coloursSettled(w, QStringLiteral("skillButton"));
                } });
    }
    if (isSet("ZMO_SHOT_DOC")) {
        steps.append({ QStringLiteral("ZMO_SHOT_DOC"), {},
            [w] {
                call(appState(w), "openOrderDoc", text("ZMO_SHOT_DOC"));
                if (isSet("ZMO_SHOT_FULL"))
                    call(appState(w), "toggleFull");
            },
            [w] { return docShown(w); } });
        if (isSet("ZMO_SHOT_MODE"))
            steps.append({ QStringLiteral("ZMO_SHOT_MODE"), {}, [w] { applyMode(w); }, {} });
        // The quantity view at a zoom about the page's top-left corner, and
        // its sheet drawn before the picture.
        const bool quantities = quantityPart(text("ZMO_SHOT_DOC"));
        // A page of the quantity view by its number; turning the page sets
        // the zoom back, so the page comes first.
        if (quantities && isSet("ZMO_SHOT_PAGE"))
            steps.append({ QStringLiteral("ZMO_SHOT_PAGE"), {},
                [w] { set(findObject(w, QStringLiteral("kolView")), "pageNo", readInt(env("ZMO_SHOT_PAGE"))); },
                {} });
        if (quantities && isSet("ZMO_SHOT_ZOOM"))
            steps.append({ QStringLiteral("ZMO_SHOT_ZOOM"), {},
                [w] { set(findObject(w, QStringLiteral("kolView")), "zoom", readReal(env("ZMO_SHOT_ZOOM"))); },
                {} });
        if (quantities)
            steps.append({ QStringLiteral("ZMO_SHOT_DOC"), {}, {}, [w] { return sheetDrawn(w); } });
        if (isSet("ZMO_SHOT_APPROVE")) {
            steps.append({ QStringLiteral("ZMO_SHOT_APPROVE"),
                [w] {
                    QObject *button = findObject(w, QStringLiteral("approveButton"));
                    return button && button->property("visible").toBool();
                },
                [w] { QMetaObject::invokeMethod(findObject(w, QStringLiteral("approveButton")), "clicked"); },
                [w] {
                    return !itemText(w, "toastText").isEmpty()
                           && itemText(w, "approvalText").startsWith(QStringLiteral("Одобрена от"));
                } });
        }
        // The labour chart is painted before its mean label is measured.
        if (text("ZMO_SHOT_DOC") == QLatin1String("lkd"))
            steps.append({ QStringLiteral("ZMO_SHOT_DOC"), {}, {},
                [w] {
                    QObject *chart = findObject(w, QStringLiteral("labCanvas"));
                    return chart && (chart->property("meanLabel").toString().isEmpty()
                                     || chart->property("meanLabelWidth").toDouble() > 0);
                } });
        if (isSet("ZMO_SHOT_ACCEPT"))
            addAcceptSteps(w, steps);
        steps.append({ QStringLiteral("ZMO_SHOT_DOC"), {}, [w] { logDoc(w); }, {} });
    }
    if (isSet("ZMO_SHOT_PREVIEW"))
        steps.append({ QStringLiteral("ZMO_SHOT_PREVIEW"), {},
            [w] { call(appState(w), "openPreview", text("ZMO_SHOT_PREVIEW")); }, {} });
    if (isSet("ZMO_SHOT_FOLD"))
        steps.append({ QStringLiteral("ZMO_SHOT_FOLD"), {},
            [w] { call(appState(w), "toggleFold", text("ZMO_SHOT_FOLD")); }, {} });
    if (isSet("ZMO_SHOT_ORDER_Y")) {
        steps.append(scrollStep(w, QStringLiteral("ZMO_SHOT_ORDER_Y"), "orderFlick", readInt(env("ZMO_SHOT_ORDER_Y"))));
        steps.append({ QStringLiteral("ZMO_SHOT_ORDER_Y"), {},
            [w] {
                qCInfo(lcApp, "ZMO_SHOT_ORDER_Y: %g",
                    flickable(w, "orderFlick")->property("contentY").toDouble());
            },
            {} });
    }
    if (isSet("ZMO_SHOT_BACK"))
        steps.append({ QStringLiteral("ZMO_SHOT_BACK"), {}, [w] { call(appState(w), "closeDoc"); },
            [w] { return appState(w) && appState(w)->property("openDoc").toString().isEmpty(); } });
    if (isSet("ZMO_SHOT_NEW"))
        steps.append({ QStringLiteral("ZMO_SHOT_NEW"), {}, [w] { call(appState(w), "newSession"); }, {} });
}

// The skill-flow view, with its chart picture.
void addFlowSteps(QQuickWindow *w, QList<Step> &steps)
{
    if (!isSet("ZMO_SHOT_FLOW"))
        return;
    steps.append({ QStringLiteral("ZMO_SHOT_FLOW"), {},
        [w] {
            if (QObject *state = appState(w)) {
                state->setProperty("flowSkill", text("ZMO_SHOT_FLOW"));
                state->setProperty("flowsOpen", true);
            }
        },
        [w] { return shown(w, "skillFlowView"); } });
    steps.append({ QStringLiteral("ZMO_SHOT_FLOW"), {},
        [w] {
            QObject *view = findObject(w, QStringLiteral("skillFlowView"));
            view->setProperty("hover", false);
            if (isSet("ZMO_SHOT_ZOOM"))
                view->setProperty("zoom", readReal(env("ZMO_SHOT_ZOOM")));
        },
        {} });
    if (isSet("ZMO_SHOT_Y"))
        steps.append(scrollStep(w, QStringLiteral("ZMO_SHOT_Y"), "skillFlowFlick", readInt(env("ZMO_SHOT_Y"))));
    if (isSet("ZMO_SHOT_CHART")) {
        auto saved = std::make_shared<bool>(false);
        steps.append({ QStringLiteral("ZMO_SHOT_CHART"),
            [w] {
                QObject *chart = findObject(w, QStringLiteral("skillFlowChart"));
                return chart && chart->property("chartW").toDouble() > 0;
            },
            [w, saved] { chartPicture(w, saved); }, [saved] { return *saved; } });
    }
}

// The menus, document views and the pointer.
void addViewSteps(QQuickWindow *w, QList<Step> &steps)
{
    if (isSet("ZMO_SHOT_ADD_MENU"))
        steps.append({ QStringLiteral("ZMO_SHOT_ADD_MENU"), [w] { return findObject(w, QStringLiteral("addMenu")); },
            [w] { call(findObject(w, QStringLiteral("addMenu")), "open"); }, [w] { return shown(w, "addMenu"); } });
    if (isSet("ZMO_SHOT_FOLDER_MENU"))
        steps.append({ QStringLiteral("ZMO_SHOT_FOLDER_MENU"),
            [w] { return findObject(w, QStringLiteral("folderMenu")); },
            [w] { call(findObject(w, QStringLiteral("folderMenu")), "open"); },
            [w] { return shown(w, "folderMenu"); } });
    if (isSet("ZMO_SHOT_NOTES"))
        steps.append({ QStringLiteral("ZMO_SHOT_NOTES"), [w] { return findObject(w, QStringLiteral("previewBar")); },
            [w] { set(findObject(w, QStringLiteral("previewBar")), "notesOpen", true); }, {} });
    if (const auto p = parsePoint(env("ZMO_SHOT_CLICK")))
        steps.append({ QStringLiteral("ZMO_SHOT_CLICK"), {}, [w, p = *p] { click(w, p); }, {} });
    if (isSet("ZMO_SHOT_SHEET") || isSet("ZMO_SHOT_CELL"))
        steps.append({ QStringLiteral("ZMO_SHOT_SHEET"), [w] { return shown(w, "tablicaView"); },
            [w] {
                QObject *view = findObject(w, QStringLiteral("tablicaView"));
                if (isSet("ZMO_SHOT_SHEET"))
                    set(view, "sheet", readInt(env("ZMO_SHOT_SHEET")));
                if (isSet("ZMO_SHOT_CELL"))
                    set(view, "sel", text("ZMO_SHOT_CELL"));
            },
            {} });
    if (isSet("ZMO_SHOT_SHEET") || isSet("ZMO_SHOT_CELL"))
        steps.append({ QStringLiteral("ZMO_SHOT_SHEET"), {}, [w] { logCellBar(w); }, {} });
    if (isSet("ZMO_SHOT_MODEL_MENU"))
        steps.append({ QStringLiteral("ZMO_SHOT_MODEL_MENU"), [w] { return findObject(w, QStringLiteral("modelMenu")); },
            [w] {
                QObject *menu = findObject(w, QStringLiteral("modelMenu"));
                call(menu, "open");
                if (isSet("ZMO_SHOT_MODEL_GROUP"))
                    call(menu, "toggleGroup", text("ZMO_SHOT_MODEL_GROUP"));
            },
            [w] { return shown(w, "modelMenu"); } });
    if (isSet("ZMO_SHOT_TOGGLE"))
        steps.append({ QStringLiteral("ZMO_SHOT_TOGGLE"),
            [w] { return findObject(w, QStringLiteral("kscView")) || findObject(w, QStringLiteral("analysesView")); },
            [w] { branchToggle(w); }, {} });
    if (isSet("ZMO_SHOT_TOP"))
        steps.append(scrollStep(w, QStringLiteral("ZMO_SHOT_TOP"), "chatFlick", 0));
    // The update dialog, opened by the updater's quiet check.
    if (isSet("ZMO_SHOT_UPDATE"))
        steps.append({ QStringLiteral("ZMO_SHOT_UPDATE"), {}, {}, [w] { return shown(w, "updateDialog"); } });
    if (const auto p = parsePoint(env("ZMO_SHOT_HOVER")))
        steps.append({ QStringLiteral("ZMO_SHOT_HOVER"), {},
            [w, p = *p] { sendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }, {} });
}

} // namespace

bool takesPicture(const QByteArray &shotPath, bool probeSend)
{
    return !probeSend && shotPath.toLower().endsWith(".png");
}

int stateBound(const QByteArray &shotMs)
{
    const int ms = readInt(shotMs);
    return ms > 0 ? ms : 60000;
}

StepRunner::StepRunner(QQuickWindow *window, QList<Step> steps, int boundMs)
    : QObject(window)
    , m_window(window)
    , m_steps(std::move(steps))
    , m_boundMs(boundMs)
{
    m_poll.setInterval(50);
    connect(&m_poll, &QTimer::timeout, this, &StepRunner::check);
    connect(window, &QQuickWindow::frameSwapped, this, [this] {
        m_framed = true;
        check();
    }, Qt::QueuedConnection);
}

void StepRunner::start()
{
    m_clock.start();
    m_poll.start();
    m_window->update();
}

void StepRunner::check()
{
    if (m_over)
        return;
    while (m_framed && m_next < m_steps.size()) {
        const Step &step = m_steps.at(m_next);
        if (!m_acted) {
            if (step.ready && !step.ready())
                break;
            m_acted = true;
            if (step.act)
                step.act();
        }
        if (step.reached && !step.reached())
            break;
        ++m_next;
        m_acted = false;
        // The bound is for each state in turn, not for the whole run.
        m_clock.restart();
    }
    if (m_framed && m_next == m_steps.size()) {
        m_over = true;
        m_poll.stop();
        emit finished(true);
        return;
    }
    if (m_clock.elapsed() <= m_boundMs)
        return;
    m_over = true;
    m_poll.stop();
    const QString what = !m_framed ? QStringLiteral("първи кадър") : m_steps.at(m_next).name;
    qCWarning(lcApp, "ZMO_SHOT: състоянието „%s“ не настъпи за %d ms", qUtf8Printable(what), m_boundMs);
    emit finished(false);
}

int readInt(const QByteArray &value)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? n : 0;
}

double readReal(const QByteArray &value)
{
    bool ok = false;
    const double x = value.toDouble(&ok);
    return ok ? x : 0;
}

std::optional<QPointF> parsePoint(const QByteArray &value)
{
    const QList<QByteArray> parts = value.split(',');
    if (parts.size() != 2)
        return std::nullopt;
    return QPointF(readReal(parts.at(0)), readReal(parts.at(1)));
}

bool savePicture(QQuickWindow *window, const QString &path)
{
    const QImage image = window->grabWindow();
    const bool saved = !image.isNull() && image.save(path);
    qCInfo(lcApp, "ZMO_SHOT: %s %s", saved ? "записана" : "НЕ е записана", qUtf8Printable(path));
    return saved;
}

// Qt 6.4 does not give a singleton of a QML file by its type id here; the
// main window names it, and the type id remains the fallback.
QObject *appState(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    if (auto *state = window->property("appState").value<QObject *>())
        return state;
    QQmlEngine *engine = qmlEngine(window);
    const int id = qmlTypeId("ZMOffice", 1, 0, "AppState");
    return engine && id >= 0 ? engine->singletonInstance<QObject *>(id) : nullptr;
}

QObject *findObject(QQuickWindow *window, const QString &name)
{
    if (!window)
        return nullptr;
    if (auto *found = window->findChild<QObject *>(name))
        return found;
    return findIn(window->contentItem(), name);
}

int selectChat(QObject *state, int n)
{
    const QVariantList rows = plain(state->property("sessions")).toList();
    int count = 0;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        const QString id = map.value(QStringLiteral("id")).toString();
        if (map.value(QStringLiteral("header")).toBool() || !id.startsWith(QLatin1Char('n'))
            || id == QLatin1String("new"))
            continue;
        if (++count == n) {
            call(state, "selectSession", id);
            break;
        }
    }
    qCInfo(lcApp, "ZMO_SHOT_CHAT: %d от %d чата", n, count);
    return count;
}

QList<Step> steps(QQuickWindow *window)
{
    QList<Step> all;
    addStateSteps(window, all);
    addFlowSteps(window, all);
    addViewSteps(window, all);
    return all;
}

void schedule(QQuickWindow *window)
{
    if (!window)
        return;
    if (const auto size = fitting::parseSize(env("ZMO_SHOT_SIZE")))
        window->resize(*size);
    const QByteArray path = env("ZMO_SHOT");
    const bool picture = takesPicture(path, isSet("ZMO_PROBE_SEND"));
    auto *runner = new StepRunner(window, steps(window), stateBound(env("ZMO_SHOT_MS")));
    QObject::connect(runner, &StepRunner::finished, window, [window, path, picture](bool reached) {
        if (!picture)
            return;
        if (reached)
            pictureAtNextFrame(window, QString::fromLocal8Bit(path));
        else
            QCoreApplication::exit(1);
    });
    runner->start();
}

} // namespace shot
