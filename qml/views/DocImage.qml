import QtQuick
import ZMOffice

// A picture of the chapter with its caption. The picture keeps its aspect
// ratio within the column and is never taller than 0.85 of the width; a
// picture that was not found leaves a hatched placeholder with its path.
Column {
    id: im
    property var view: null
    readonly property var b: parent && parent.b ? parent.b : ({})
    readonly property bool flagged: b.flags !== undefined && b.flags !== null
    readonly property bool missing: b.missing === true
    readonly property string caption: b.caption === undefined || b.caption === null ? "" : String(b.caption)

    // Only pictures of the resources and local files are shown.
    function safeUrl(u) {
        const s = u === undefined || u === null ? "" : String(u)
        return /^(qrc:|file:)/i.test(s) ? s : ""
    }

    topPadding: 12
    bottomPadding: 16
    spacing: 7

    Item {
        id: area
        objectName: "imgArea"
        width: im.width
        height: im.missing ? 0.42 * width
                           : img.implicitWidth > 0 ? Math.min(0.85 * width, img.implicitHeight * width / img.implicitWidth)
                                                   : 0.5 * width

        Image {
            id: img
            objectName: "img"
            anchors.fill: parent
            visible: !im.missing
            source: im.missing ? "" : im.safeUrl(im.b.url)
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            sourceSize.width: 1600
        }

        // The placeholder with its hatching is made only for a missing
        // picture.
        Loader {
            objectName: "placeholder"
            anchors.fill: parent
            active: im.missing
            visible: active
            sourceComponent: Rectangle {
                radius: 4
                color: "transparent"
                border.color: Theme.line
                clip: true

                Canvas {
                    id: hatch
                    x: 1
                    y: 1
                    width: parent.width - 2
                    height: parent.height - 2
                    onWidthChanged: requestPaint()
                    onHeightChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d")
                        const W = width
                        const H = height
                        ctx.fillStyle = "#F3F6FA"
                        ctx.fillRect(0, 0, W, H)
                        const d = 10 * Math.SQRT2
                        const step = 20 * Math.SQRT2
                        ctx.fillStyle = "#EAF0F8"
                        for (let c = 0; c < W + H; c += step) {
                            ctx.beginPath()
                            ctx.moveTo(c, 0)
                            ctx.lineTo(c + d, 0)
                            ctx.lineTo(c + d - H, H)
                            ctx.lineTo(c - H, H)
                            ctx.closePath()
                            ctx.fill()
                        }
                    }
                }

                Column {
                    anchors.centerIn: parent
                    width: parent.width - 40
                    spacing: 6

                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "hide_image"
                        size: 32
                        color: "#6F8CAD"
                    }
                    PText {
                        objectName: "missingText"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        size: 12
                        weight: 600
                        color: Theme.muted
                        text: "Снимката не е намерена"
                    }
                    PText {
                        objectName: "missingPath"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        mono: true
                        size: 11
                        color: Theme.faint
                        elide: Text.ElideMiddle
                        text: im.b.path === undefined || im.b.path === null ? "" : String(im.b.path)
                    }
                }
            }
        }
    }

    Px {
        id: cap
        objectName: "caption"
        width: im.width
        em: 0.86
        font.italic: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.StyledText
        color: im.flagged && im.view ? im.view.amber : Theme.muted
        text: im.caption !== "" && im.view ? im.view.rich(im.caption) : "(без надпис)"

        HoverHandler { id: capHover; enabled: im.flagged }
        Loader {
            objectName: "capTip"
            active: im.flagged && capHover.hovered
            sourceComponent: DocTip {
                delay: 300
                visible: true
                text: im.b.tip === undefined || im.b.tip === null ? "" : String(im.b.tip)
            }
        }
    }
}
