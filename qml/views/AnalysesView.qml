import QtQuick

// Stands for the bill of quantities with analyses until that view is built.
// The document view switch creates it; tests and the screenshot run find it
// by its name.
Item {
    objectName: "analysesView"
}
