import QtQuick
import ZMOffice

// Takes the place of the page when the document cannot be shown, with the
// way back to the view below or to the order's sections.
Item {
    id: root
    // The document view: missing and docId.
    property Item view: null

    visible: view !== null && view.missing

    Column {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 24)
        spacing: 8

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "description"
            size: 34
            color: Theme.ring
        }
        PText {
            objectName: "missingText"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width - 24)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            // The whole proposal exists once the order has a chapter.
            text: root.view && root.view.docId === "tp"
                  ? "Техническото предложение още няма глави — те се пишат от чата."
                  : "Документът не е намерен в тази поръчка."
            size: 13
            color: Theme.muted
        }
        PButton {
            objectName: "backToOrder"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Към обекта"
            icon: "arrow_back"
            onClicked: AppState.closeDoc()
        }
    }
}
