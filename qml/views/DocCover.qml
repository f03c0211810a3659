import QtQuick
import ZMOffice

// The cover of the sample proposal with the rule under it; its texts are the
// sample's own.
Column {
    id: cover
    property var view: null
    readonly property real fs: view ? view.fs : 13.5

    Column {
        width: cover.width
        spacing: 6
        bottomPadding: 22

        PText {
            objectName: "coverForm"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            size: cover.fs * 0.78
            weight: 600
            color: Theme.muted
            font.capitalization: Font.AllUppercase
            font.letterSpacing: cover.fs * 0.78 * 0.16
            text: "Образец № 3"
        }
        Px {
            objectName: "coverTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            em: 1.55
            weight: 700
            color: Theme.brandDark
            font.letterSpacing: cover.fs * 1.55 * 0.02
            text: "ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ"
        }
        Px {
            objectName: "coverSubject"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            em: 0.95
            lh: 1.3
            color: Theme.ink2
            font.italic: true
            wrapMode: Text.Wrap
            text: "за изпълнение на обществена поръчка с предмет „Изпълнение на СМР за енергийно обновяване на многофамилна жилищна сграда, гр. Тополовград“"
        }
    }

    Rectangle {
        width: cover.width
        height: 1
        color: Theme.line
    }
}
