import QtQuick

// Stands for the quantity viewer until that view is built. The document view
// switch creates it; tests and the screenshot run find it by its name.
Item {
    objectName: "kolView"
    // The quantities document shown: "kol", "kola", "kold", "kolm" or "vik".
    property string part: "kol"
}
