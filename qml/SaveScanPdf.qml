import QtQuick

// Stands for the save dialog that answers its save requests.
Item {
    objectName: "saveScanPdf"
}
