// Files dragged from the desktop onto the centre pane: a drop of several
// files attaches them all in one call to the chat's order, and a drop
// without files attaches nothing. Real drag events reach a real window.
#include "support/testmain.h"
#include "testfakes.h"

#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// The module's plugin is imported once for this executable, beside the
// settings test.

namespace {

// Sends drag events to a CenterPane in a real window and reads the result from the calls the
// Orders fake has recorded. The QML text resets the fakes, selects a session that belongs to order
// "o1" and looks up the drop overlay by its object name. PaneWindow loads that text and exposes
// the recorded calls and the overlay's visibility to C++. Each test makes its own PaneWindow,
// waits until the window is exposed, and then drags.
const char *const paneWindow = R"(
import QtQuick
import QtQuick.Window
import ZMOffice
Window {
    width: 800
    height: 600
    visible: true
    property var orders: Orders
    property var overlay: null
    CenterPane {
        id: pane
        anchors.fill: parent
    }
    Component.onCompleted: {
        Orders.reset()
        Chats.reset()
        Chats.sessions = [{ id: "n1", title: "Склад", group: "Днес", status: "idle",
                            orderId: "o1" }]
        AppState.selectSession("n1")
        overlay = findOverlay(pane)
    }
    function findOverlay(item) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === "dropOverlay")
                return child
            const found = findOverlay(child)
            if (found)
                return found
        }
        return null
    }
}
)";

class PaneWindow
{
public:
    PaneWindow()
    {
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&m_engine);
        component.setData(paneWindow, QUrl());
        // The cast gives null both when the QML fails to load and when its root is not a window,
        // so either case stops the run here.
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!m_window)
            qFatal("%s", qPrintable(component.errorString()));
    }

    QQuickWindow *window() const { return m_window.get(); }
    QVariantList calls() const
    {
        // The singleton is reached through the window's orders property. Each entry is itself a
        // list: the name of the call, then its arguments.
        return m_window->property("orders").value<QObject *>()->property("calls").toList();
    }
    bool overlayShown() const
    {
        return m_window->property("overlay").value<QObject *>()->property("visible").toBool();
    }

    // Enters, moves over the pane and, when drop is true, drops there.
    void drag(QMimeData *data, bool drop)
    {
        // A point within the 800 by 600 window, which the pane fills.
        const QPoint at(300, 300);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so the caller's QMimeData needs to live only as
        // long as this call, and the overlay can be checked straight after it.
        QCoreApplication::sendEvent(window(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &move);
        if (!drop)
            return;
        QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &dropped);
    }

private:
    // The engine comes first so that the window, destroyed in reverse order, goes while its engine
    // still exists.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

class CenterDrop : public QObject
{
    Q_OBJECT

private slots:
    // Has no effect when another test class in the same executable has already registered the
    // fakes.
    void initTestCase() { testfakes::registerAll(QStringLiteral(QUICK_TEST_SOURCE_DIR "/fakes")); }

    void severalFilesInOneCall()
    {
        PaneWindow pane;
        QVERIFY(QTest::qWaitForWindowExposed(pane.window()));
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")),
                       QUrl::fromLocalFile(QStringLiteral("/tmp/b.xlsx")) });
        // Stops short of the drop so that the overlay can be seen while the files hover; the
        // second drag enters again and drops.
        pane.drag(&data, false);
        QVERIFY(pane.overlayShown());
        pane.drag(&data, true);
        QVERIFY(!pane.overlayShown());
        const QVariantList calls = pane.calls();
        // Two files must make one call, not one call each.
        QCOMPARE(calls.size(), 1);
        QStringList call;
        for (const QVariant &part : calls.first().toList())
            call << part.toString();
        // The order id comes from the selected session, and the files follow as URLs in the order
        // they were dragged. The test creates neither file.
        QCOMPARE(call, (QStringList{ QStringLiteral("attach"), QStringLiteral("o1"),
                                     QStringLiteral("file:///tmp/a.pdf"),
                                     QStringLiteral("file:///tmp/b.xlsx") }));
    }

    void textOnlyAttachesNothing()
    {
        PaneWindow pane;
        QVERIFY(QTest::qWaitForWindowExposed(pane.window()));
        QMimeData data;
        data.setText(QStringLiteral("просто текст"));
        pane.drag(&data, false);
        // The overlay shows for a drag without files too; it is the drop that must attach nothing.
        QVERIFY(pane.overlayShown());
        pane.drag(&data, true);
        QVERIFY(pane.calls().isEmpty());
    }
};

ZMO_TEST(CenterDrop)

#include "tst_centerdrop.moc"
