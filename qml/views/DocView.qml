import QtQuick

// Stands for the text document viewer until that view is built. The document
// view switch creates it; tests and the screenshot run find it by its name.
Item {
    objectName: "docView"
    property string orderId: ""
    property string docId: ""
}
