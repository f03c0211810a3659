import QtQuick

// Stands for the demonstration drawing until that view is built. The document
// view switch creates it; tests and the screenshot run find it by its name.
Item {
    objectName: "drawingView"
}
