import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Qt.labs.settings 1.0 as QC
import ZMOffice

// The main window: a frameless, transparent window that draws its rounded
// shape itself. Title bar, body row (sessions list, centre pane, splitter,
// right pane) and status bar; the skill-flow and usage views over the body;
// then the shortcuts, dialogs and the edge strips that resize the window.
// Start-up creates it hidden, fits it to the screen and sets fitScale, the
// fitted width over the design width, which scales the two stored widths.
// The views and dialogs that the first frame does not show are made after
// it, in the background, so that it waits for none of them; one asked for
// sooner is made at once.
Window {
    id: win
    width: 1517
    height: 820
    minimumWidth: 1040
    minimumHeight: 640
    visible: false
    title: "ZM Office"
    flags: Qt.Window | Qt.FramelessWindowHint

    property real fitScale: 1
    // Set by start-up where no compositor draws translucent windows (bare
    // X11): the window is then opaque with square corners.
    property bool squareCorners: false
    readonly property bool maximized: visibility === Window.Maximized
                                      || visibility === Window.FullScreen
    readonly property real cornerRadius: squareCorners || maximized ? 0 : 12
    // The updater singleton whose updateAvailable() offers an update; reading
    // it here makes it, and its quiet check follows 8 s later.
    property QtObject updater: Updater
    // The application state as the automation reaches it from native code.
    readonly property QtObject appState: AppState
    // Set at the first frame the window has drawn.
    property bool drawn: false
    // The data package is offered once a run.
    property bool dataOffered: false

    color: squareCorners ? Theme.appBg : "transparent"

    function toggleMax() {
        if (maximized)
            showNormal()
        else
            showMaximized()
    }

    function clampRound(v, lo, hi) { return Math.round(Math.min(hi, Math.max(lo, v))) }

    // Shows the stored design-pixel widths scaled to this window.
    function applyPanels() {
        AppState.sessW = clampRound(layout.sessW * fitScale, 180, 420)
        AppState.rW = clampRound(layout.rightW * fitScale, 420, 820)
    }

    // The body row, made once after the first frame has been swapped.
    function makeBody() {
        if (!body.item)
            body.setSource("Body.qml", { win: win, layout: layout })
    }

    function updateNarrow() { AppState.narrow = Math.floor(width) < 1180 }

    // An update closes the settings first; the data package is offered once
    // a run and never over the update dialog.
    function offerUpdate() {
        settingsDialog.close()
        updateDialog.open()
    }

    function offerData() {
        if (dataOffered || (updateDialog.item && updateDialog.item.opened))
            return
        dataOffered = true
        dataDialog.open()
    }

    Connections {
        target: win
        enabled: !win.drawn
        function onFrameSwapped() {
            win.drawn = true
            Qt.callLater(win.makeBody)
        }
    }

    // A member made after the first frame, in the background, or at once
    // when it is wanted sooner. A dialog opened before it is there opens as
    // soon as it is; the dialogs put themselves on the window's overlay.
    // Nothing here imports Qt Quick Controls, so the first frame does not
    // wait for that module to load.
    component Later: Loader {
        property bool wanted: false
        property bool opening: false
        active: win.drawn || wanted
        asynchronous: !wanted
        function open() {
            wanted = true
            if (item)
                item.open()
            else
                opening = true
        }
        function close() {
            opening = false
            if (item)
                item.close()
        }
        onLoaded: {
            if (opening) {
                opening = false
                item.open()
            }
        }
    }

    onWidthChanged: updateNarrow()
    onFitScaleChanged: applyPanels()
    Component.onCompleted: {
        updateNarrow()
        applyPanels()
    }

    QC.Settings {
        id: layout
        objectName: "layout"
        category: "layout"
        property real sessW: 296
        property real rightW: 530
    }

    Rectangle {
        anchors.fill: parent
        radius: win.cornerRadius
        color: Theme.appBg
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            window: win
            cornerRadius: win.cornerRadius
        }

        // The body row is made right after the first frame, so that the
        // window shows its frame without waiting for the panes.
        Loader {
            id: body
            objectName: "bodyLoader"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        StatusBar {
            Layout.fillWidth: true
            cornerRadius: win.cornerRadius
        }
    }

    Later {
        objectName: "skillFlowLater"
        x: 0
        y: body.y
        width: win.width
        height: win.height - body.y
        wanted: AppState.flowsOpen
        source: "SkillFlowView.qml"
        onLoaded: item.cornerRadius = Qt.binding(() => win.cornerRadius)
    }

    Later {
        objectName: "usageLater"
        x: 0
        y: body.y
        width: win.width
        height: win.height - body.y
        wanted: AppState.usageOpen
        source: "UsageView.qml"
        onLoaded: item.cornerRadius = Qt.binding(() => win.cornerRadius)
    }

    Shortcut {
        objectName: "usageEsc"
        sequence: "Esc"
        enabled: AppState.usageOpen
        onActivated: AppState.usageOpen = false
    }

    Shortcut {
        objectName: "flowsKey"
        sequence: "F1"
        onActivated: AppState.flowsOpen = !AppState.flowsOpen
    }

    Shortcut {
        objectName: "flowsEsc"
        sequence: "Esc"
        enabled: AppState.flowsOpen
        onActivated: AppState.flowsOpen = false
    }

    Later {
        id: attachDialog
        objectName: "attachLater"
        source: "AttachDialog.qml"
    }

    Later {
        id: attachFolderDialog
        objectName: "attachFolderLater"
        source: "AttachFolderDialog.qml"
    }

    Connections {
        target: AppState
        function onAttachRequested() { attachDialog.open() }
        function onFolderRequested() { attachFolderDialog.open() }
        function onSettingsOpenChanged() {
            if (AppState.settingsOpen)
                settingsDialog.open()
            else
                settingsDialog.close()
        }
    }

    Later {
        id: settingsDialog
        objectName: "settingsLater"
        source: "SettingsDialog.qml"
    }

    Later {
        id: updateDialog
        objectName: "updateLater"
        source: "UpdateDialog.qml"
    }

    Later {
        id: dataDialog
        objectName: "dataLater"
        source: "DataDialog.qml"
    }

    Connections {
        target: win.updater
        ignoreUnknownSignals: true
        function onUpdateAvailable() { win.offerUpdate() }
    }

    Connections {
        target: Settings
        function onDataNeeded() { win.offerData() }
    }

    Shortcut {
        objectName: "settingsKey"
        sequences: [StandardKey.Preferences, "Ctrl+,"]
        onActivated: AppState.settingsOpen = true
    }

    Shortcut {
        objectName: "fullEsc"
        sequence: "Esc"
        enabled: AppState.full && !AppState.flowsOpen && !AppState.usageOpen
        onActivated: {
            if (AppState.cur !== null && AppState.openDoc !== "")
                AppState.closeDoc()
            else
                AppState.toggleFull()
        }
    }

    // The save dialogs, one for each kind of result.
    Repeater {
        model: win.drawn ? ["SaveDocx.qml", "SaveAnalyses.qml", "SaveSchedule.qml", "SavePrices.qml",
                            "SaveQuantities.qml", "SaveActs.qml", "SaveTpAnalysis.qml", "SaveDrawing.qml",
                            "SaveWorkbook.qml", "SaveMontage.qml", "SaveScanPdf.qml", "SaveInquiry.qml"]
                         : []
        delegate: Loader {
            required property string modelData
            asynchronous: true
            source: modelData
        }
    }

    // The frameless window's edges: a press hands the resize to the window
    // system. Disabled while maximised, so presses reach what lies beneath.
    component Edge: MouseArea {
        property int edges: 0
        hoverEnabled: true
        enabled: !win.maximized
        onPressed: win.startSystemResize(edges)
    }

    Edge { edges: Qt.LeftEdge; cursorShape: Qt.SizeHorCursor
           x: 0; y: 6; width: 4; height: win.height - 12 }
    Edge { edges: Qt.RightEdge; cursorShape: Qt.SizeHorCursor
           x: win.width - 4; y: 6; width: 4; height: win.height - 12 }
    Edge { edges: Qt.TopEdge; cursorShape: Qt.SizeVerCursor
           x: 6; y: 0; width: win.width - 12; height: 4 }
    Edge { edges: Qt.BottomEdge; cursorShape: Qt.SizeVerCursor
           x: 6; y: win.height - 4; width: win.width - 12; height: 4 }
    Edge { edges: Qt.LeftEdge | Qt.TopEdge; cursorShape: Qt.SizeFDiagCursor
           x: 0; y: 0; width: 6; height: 6 }
    Edge { edges: Qt.RightEdge | Qt.BottomEdge; cursorShape: Qt.SizeFDiagCursor
           x: win.width - 6; y: win.height - 6; width: 6; height: 6 }
    Edge { edges: Qt.RightEdge | Qt.TopEdge; cursorShape: Qt.SizeBDiagCursor
           x: win.width - 6; y: 0; width: 6; height: 6 }
    Edge { edges: Qt.LeftEdge | Qt.BottomEdge; cursorShape: Qt.SizeBDiagCursor
           x: 0; y: win.height - 6; width: 6; height: 6 }
}
