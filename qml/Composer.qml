import QtQuick

// Stands for the task composer until it is built. The centre pane places
// it under the welcome page or the transcript, at its own height.
Item {
    objectName: "composer"
    implicitHeight: 0
}
