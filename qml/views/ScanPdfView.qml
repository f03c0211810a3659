import QtQuick

// Stands for the scans bound into PDF until that view is built. The document
// view switch creates it; tests and the screenshot run find it by its name.
Item {
    objectName: "scanPdfView"
}
