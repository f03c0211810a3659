import QtQuick

// Stands in for the settings of one model provider: what the settings
// dialog's card reads, without a key and with one built-in model.
QtObject {
    property string name: "Claude"
    property bool hasKey: false
    property string keyHint: ""
    property string keyStatus: ""
    property string keyStatusText: ""
    property var models: [{ id: "m1", name: "Модел 1" }]
    property bool modelsLoading: false
    property string modelsUpdatedText: ""
    property string model: "m1"
    property string modelName: "Модел 1"
    property bool modelMissing: false
    property var effortOptions: []
    property string effectiveEffort: ""
    property string effort: ""
    property int refreshes: 0

    signal keyChanged()

    function refreshIfStale() { ++refreshes }
    function saveKey(key) {}
    function clearKey() {}
    function refreshModels() {}
}
