import QtQuick

// Stands in for the application settings; its name is the one that the
// persisted QML settings must not be confused with.
QtObject {
    property string fake: "Settings"
    property string defaultProvider: "anthropic"
    property int subagents: 6
    readonly property QtObject anthropic: FakeProvider {}
    readonly property QtObject deepseek: FakeProvider { name: "DeepSeek" }

    signal dataNeeded()
}
