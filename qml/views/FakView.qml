import QtQuick

// Stands for the invoice register until that view is built. The document view
// switch creates it; tests and the screenshot run find it by its name.
Item {
    objectName: "fakView"
}
