#include "app/shot.h"

#include "app/fitting.h"
#include "app/log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

// Runs fn ms from now while the window lives.
void at(QQuickWindow *window, int ms, std::function<void(QQuickWindow *)> fn)
{
    QTimer::singleShot(ms, window, [window, fn = std::move(fn)] { fn(window); });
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

void previewSkill(QQuickWindow *window)
{
    QObject *menu = findObject(window, QStringLiteral("skillsMenu"));
    if (menu)
        setPreview(menu, text("ZMO_SHOT_SKILL"));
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

void chartPicture(QQuickWindow *window, int triesLeft = 20)
{
    auto *chart = qobject_cast<QQuickItem *>(findObject(window, QStringLiteral("skillFlowChart")));
    if (!chart)
        return;
    // On a busy machine the layout can come later than the step: wait for it.
    if (chart->property("chartW").toDouble() <= 0 && triesLeft > 0) {
        QTimer::singleShot(250, window, [window, triesLeft] { chartPicture(window, triesLeft - 1); });
        return;
    }
    const QSharedPointer<QQuickItemGrabResult> grab = chart->grabToImage();
    if (!grab)
        return;
    const QString path = text("ZMO_SHOT_CHART");
    // The picture is the chart's natural size times the pixel ratio.
    qCInfo(lcApp, "ZMO_SHOT_CHART: схема %g × %g, мащаб на пикселите %g",
        chart->property("chartW").toDouble(), chart->property("chartH").toDouble(),
        window->effectiveDevicePixelRatio());
    QObject::connect(grab.data(), &QQuickItemGrabResult::ready, grab.data(), [grab, path] {
        const bool saved = grab->saveToFile(path);
        qCInfo(lcApp, "ZMO_SHOT_CHART: %s", saved ? "записана" : "НЕ е записана");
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
    if (auto *flick = qobject_cast<QQuickItem *>(findObject(window, QStringLiteral("orderFlick"))))
        collectCaptions(flick, captions);
    qCInfo(lcApp, "ZMO_SHOT_TAB: %s", qUtf8Printable(captions.join(QStringLiteral(" | "))));
}

// Saves the picture and quits; after a task typed with ZMO_SHOT_TYPE, once
// its chat no longer works (checked every 250 ms, for at most two minutes,
// so that a loaded machine still shows the whole reply) and a second later,
// when the chat engine has saved the chat.
void pictureAfterTask(QQuickWindow *window, const QString &path, int triesLeft = 480)
{
    QObject *state = appState(window);
    if (isSet("ZMO_SHOT_TYPE") && triesLeft > 0) {
        const bool busy = state && state->property("chatBusy").toBool();
        QTimer::singleShot(busy ? 250 : 1000, window, [window, path, busy, triesLeft] {
            pictureAfterTask(window, path, busy ? triesLeft - 1 : 0);
        });
        return;
    }
    (void)savePicture(window, path);
    QCoreApplication::quit();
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

// Whether the document view shows ZMO_SHOT_DOC with its data read: the
// document found and, for an order document, its toolbar and path in place.
bool docShown(QQuickWindow *window)
{
    QObject *view = findObject(window, QStringLiteral("docView"));
    if (!view || view->property("docId").toString() != text("ZMO_SHOT_DOC")
        || view->property("missing").toBool())
        return false;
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

// The picture of an opened document waits for the state it shows, checked
// at every frame and on a short poll (a still window draws no frames): the
// document view showing the document; with ZMO_SHOT_APPROVE its approve
// button pressed once and then the approval in its strip and the toast.
// After 80 s without that state the picture is taken as it is.
void docPicture(QQuickWindow *window, const QString &path)
{
    struct Wait
    {
        bool approved = false;
        bool done = false;
        QElapsedTimer clock;
    };
    auto wait = std::make_shared<Wait>();
    wait->clock.start();
    auto *poll = new QTimer(window);
    poll->setInterval(100);
    const auto check = [window, path, wait, poll] {
        if (wait->done)
            return;
        const bool timedOut = wait->clock.elapsed() > 80000;
        if (!timedOut && !docShown(window))
            return;
        const bool approve = isSet("ZMO_SHOT_APPROVE");
        if (approve && !wait->approved && !timedOut) {
            QObject *button = findObject(window, QStringLiteral("approveButton"));
            if (!button || !button->property("visible").toBool())
                return;
            wait->approved = true;
            QMetaObject::invokeMethod(button, "clicked");
            return;
        }
        const QString strip = itemText(window, "approvalText");
        const QString toast = itemText(window, "toastText");
        if (approve && !timedOut && (toast.isEmpty() || !strip.startsWith(QStringLiteral("Одобрена от"))))
            return;
        wait->done = true;
        poll->stop();
        if (timedOut)
            qCInfo(lcApp, "ZMO_SHOT_DOC: %s не се показа навреме", qUtf8Printable(text("ZMO_SHOT_DOC")));
        else
            qCInfo(lcApp, "ZMO_SHOT_DOC: %s е показан", qUtf8Printable(text("ZMO_SHOT_DOC")));
        if (QObject *view = findObject(window, QStringLiteral("docView"))) {
            const QString chip = itemText(window, "docChipText");
            const QStringList path = plain(view->property("crumb")).toStringList();
            qCInfo(lcApp, "ZMO_SHOT_DOC: знак „%s“, път „%s“", qUtf8Printable(chip),
                qUtf8Printable(path.join(QStringLiteral(" › "))));
        }
        if (!strip.isEmpty())
            qCInfo(lcApp, "ZMO_SHOT_DOC: лента „%s“", qUtf8Printable(strip));
        if (approve)
            qCInfo(lcApp, "ZMO_SHOT_DOC: съобщение „%s“", qUtf8Printable(toast));
        pictureAtNextFrame(window, path);
    };
    QObject::connect(poll, &QTimer::timeout, window, check);
    QObject::connect(window, &QQuickWindow::frameSwapped, poll, check, Qt::QueuedConnection);
    poll->start();
}

// The steps that act on the application state and the views it opens.
void scheduleStateSteps(QQuickWindow *window)
{
    if (readInt(env("ZMO_SHOT_CHAT")) >= 1)
        at(window, 800, [](QQuickWindow *w) {
            if (QObject *state = appState(w))
                selectChat(state, readInt(env("ZMO_SHOT_CHAT")));
        });
    if (isSet("ZMO_SHOT_USAGE"))
        at(window, 1200, [](QQuickWindow *w) {
            if (QObject *state = appState(w))
                state->setProperty("usageOpen", true);
            set(findObject(w, QStringLiteral("usageView")), "period", text("ZMO_SHOT_USAGE"));
        });
    if (isSet("ZMO_SHOT_TYPE"))
        at(window, 1500, typeTask);
    if (isSet("ZMO_SHOT_TAB"))
        at(window, 1300, [](QQuickWindow *w) {
            call(appState(w), "setHubTab", text("ZMO_SHOT_TAB"));
            at(w, 0, logHubTabs);
        });
    if (isSet("ZMO_SHOT_SKILLS")) {
        at(window, 1500, [](QQuickWindow *w) { set(appState(w), "skillsOpen", true); });
        if (isSet("ZMO_SHOT_SKILL"))
            at(window, 2000, previewSkill);
    }
    if (isSet("ZMO_SHOT_DOC"))
        at(window, 1600, [](QQuickWindow *w) {
            call(appState(w), "openOrderDoc", text("ZMO_SHOT_DOC"));
            if (isSet("ZMO_SHOT_FULL"))
                call(appState(w), "toggleFull");
            if (isSet("ZMO_SHOT_MODE"))
                at(w, 600, applyMode);
        });
    if (isSet("ZMO_SHOT_SETTINGS"))
        at(window, 1000, [](QQuickWindow *w) {
            // Opens at once: a fade-in runs frame by frame and may not have
            // ended by the picture on a slow software renderer.
            if (QObject *dialog = findObject(w, QStringLiteral("settingsDialog")))
                dialog->setProperty("enter", QVariant::fromValue<QObject *>(nullptr));
            set(appState(w), "settingsOpen", true);
            // The scroll position, at most the body's end.
            at(w, 400, [](QQuickWindow *w2) {
                QObject *flick = findObject(w2, QStringLiteral("settingsFlick"));
                if (!flick)
                    return;
                const double end = flick->property("contentHeight").toDouble()
                    - flick->property("height").toDouble();
                flick->setProperty("contentY",
                    qBound(0.0, double(readInt(env("ZMO_SHOT_SETTINGS"))), qMax(0.0, end)));
            });
        });
    if (isSet("ZMO_SHOT_PREVIEW"))
        at(window, 1700, [](QQuickWindow *w) { call(appState(w), "openPreview", text("ZMO_SHOT_PREVIEW")); });
    if (isSet("ZMO_SHOT_BACK"))
        at(window, 2100, [](QQuickWindow *w) { call(appState(w), "closeDoc"); });
    if (isSet("ZMO_SHOT_NEW"))
        at(window, 2200, [](QQuickWindow *w) { call(appState(w), "newSession"); });
    if (isSet("ZMO_SHOT_FOLD") || isSet("ZMO_SHOT_ORDER_Y"))
        at(window, 2000, [](QQuickWindow *w) {
            if (isSet("ZMO_SHOT_FOLD"))
                call(appState(w), "toggleFold", text("ZMO_SHOT_FOLD"));
            at(w, 300, [](QQuickWindow *w2) {
                QObject *flick = findObject(w2, QStringLiteral("orderFlick"));
                set(flick, "contentY", readInt(env("ZMO_SHOT_ORDER_Y")));
                if (flick)
                    qCInfo(lcApp, "ZMO_SHOT_ORDER_Y: %g", flick->property("contentY").toDouble());
            });
        });
}

// The skill-flow view, with its chart picture.
void scheduleFlowSteps(QQuickWindow *window)
{
    if (!isSet("ZMO_SHOT_FLOW"))
        return;
    at(window, 1200, [](QQuickWindow *w) {
        if (QObject *state = appState(w)) {
            state->setProperty("flowSkill", text("ZMO_SHOT_FLOW"));
            state->setProperty("flowsOpen", true);
        }
    });
    at(window, 2200, [](QQuickWindow *w) {
        if (QObject *view = findObject(w, QStringLiteral("skillFlowView"))) {
            view->setProperty("hover", false);
            if (isSet("ZMO_SHOT_ZOOM"))
                view->setProperty("zoom", readReal(env("ZMO_SHOT_ZOOM")));
        }
        if (isSet("ZMO_SHOT_Y"))
            set(findObject(w, QStringLiteral("skillFlowFlick")), "contentY", readInt(env("ZMO_SHOT_Y")));
    });
    if (isSet("ZMO_SHOT_CHART"))
        at(window, 2600, [](QQuickWindow *w) { chartPicture(w); });
}

// The menus, document views and the pointer.
void scheduleViewSteps(QQuickWindow *window, int shotMs)
{
    if (isSet("ZMO_SHOT_SHEET") || isSet("ZMO_SHOT_CELL"))
        at(window, 2600, [](QQuickWindow *w) {
            QObject *view = findObject(w, QStringLiteral("tablicaView"));
            if (isSet("ZMO_SHOT_SHEET"))
                set(view, "sheet", readInt(env("ZMO_SHOT_SHEET")));
            if (isSet("ZMO_SHOT_CELL"))
                set(view, "sel", text("ZMO_SHOT_CELL"));
        });
    if (isSet("ZMO_SHOT_TOGGLE"))
        at(window, 2800, branchToggle);
    if (isSet("ZMO_SHOT_MODEL_MENU"))
        at(window, 2600, [](QQuickWindow *w) {
            QObject *menu = findObject(w, QStringLiteral("modelMenu"));
            call(menu, "open");
            if (isSet("ZMO_SHOT_MODEL_GROUP"))
                call(menu, "toggleGroup", text("ZMO_SHOT_MODEL_GROUP"));
        });
    if (isSet("ZMO_SHOT_ADD_MENU"))
        at(window, 2000, [](QQuickWindow *w) { call(findObject(w, QStringLiteral("addMenu")), "open"); });
    if (isSet("ZMO_SHOT_FOLDER_MENU"))
        at(window, 2000, [](QQuickWindow *w) { call(findObject(w, QStringLiteral("folderMenu")), "open"); });
    if (isSet("ZMO_SHOT_NOTES"))
        at(window, 2300, [](QQuickWindow *w) { set(findObject(w, QStringLiteral("previewBar")), "notesOpen", true); });
    if (const auto p = parsePoint(env("ZMO_SHOT_CLICK")))
        at(window, 2200, [p = *p](QQuickWindow *w) { click(w, p); });
    if (const auto p = parsePoint(env("ZMO_SHOT_HOVER")))
        at(window, hoverDelay(shotMs), [p = *p](QQuickWindow *w) {
            sendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        });
    if (isSet("ZMO_SHOT_TOP"))
        at(window, topDelay(shotMs), [](QQuickWindow *w) { set(findObject(w, QStringLiteral("chatFlick")), "contentY", 0); });
}

} // namespace

bool takesPicture(const QByteArray &shotPath, bool probeSend)
{
    return !probeSend && shotPath.toLower().endsWith(".png");
}

int pictureDelay(const QByteArray &shotMs)
{
    const int ms = readInt(shotMs);
    return ms > 0 ? ms : 3000;
}

int hoverDelay(int shotMs)
{
    if (shotMs <= 0)
        return 2500;
    return shotMs <= 2000 ? 1500 : shotMs - 500;
}

int topDelay(int shotMs)
{
    if (shotMs <= 0)
        return 1500;
    return shotMs <= 3000 ? 1500 : shotMs - 1500;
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

void schedule(QQuickWindow *window)
{
    if (!window)
        return;
    if (const auto size = fitting::parseSize(env("ZMO_SHOT_SIZE")))
        window->resize(*size);
    const int shotMs = readInt(env("ZMO_SHOT_MS"));
    scheduleStateSteps(window);
    scheduleFlowSteps(window);
    scheduleViewSteps(window, shotMs);

    const QByteArray path = env("ZMO_SHOT");
    if (!takesPicture(path, isSet("ZMO_PROBE_SEND")))
        return;
    if (isSet("ZMO_SHOT_DOC") && !isSet("ZMO_SHOT_MS")) {
        docPicture(window, QString::fromLocal8Bit(path));
        return;
    }
    at(window, pictureDelay(env("ZMO_SHOT_MS")), [path](QQuickWindow *w) {
        pictureAfterTask(w, QString::fromLocal8Bit(path));
    });
}

} // namespace shot
