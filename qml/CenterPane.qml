import QtQuick
import ZMOffice

// Stands for the centre pane (header, chat or welcome page, composer).
Rectangle {
    objectName: "centerPane"
    color: AppState.pc.bg
}
