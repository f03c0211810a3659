import QtQuick
import ZMOffice

// The document's text: the serif face at the document's base size (13.5 px
// at 100 % zoom) times em, so that the zoom scales every text of a page.
PText {
    property real em: 1
    readonly property real fs: 13.5 * AppState.docZ / 100

    size: fs * em
    font.family: Theme.serif
}
