import QtQuick

// Stands for the chat transcript until it is built. The centre pane loads
// it for a chat that has transcript items.
Item {
    objectName: "chatView"
}
