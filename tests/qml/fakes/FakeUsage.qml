import QtQuick

// Stands in for the token-usage summary: tests set the summary it answers
// (an empty log of the asked period when none) and read the clearings.
QtObject {
    property int revision: 0
    property var answer: null
    property int clears: 0

    function reset() { answer = null; clears = 0; revision++ }
    function setAnswer(a) { answer = a; revision++ }
    function clear() { clears++; answer = null; revision++ }

    // Zero counters, as the real summary gives them.
    function zero() {
        return { requests: 0, input: 0, output: 0, cacheRead: 0, cacheWrite: 0, total: 0, cacheShare: 0 }
    }

    // An empty log: 14 day entries at least, or one a day of the period.
    function emptySummary(days) {
        const n = days > 0 ? Math.max(days, 14) : 14
        const list = []
        for (let i = 0; i < n; ++i) {
            const d = zero()
            d.label = String(i + 1).padStart(2, "0") + ".03"
            d.tip = i === n - 1 ? "днес, " + d.label : d.label + ".2025"
            d.inPeriod = days <= 0 || i >= n - days
            list.push(d)
        }
        return { total: zero(), days: list, tasks: [], models: [], empty: true, since: "" }
    }

    function summary(days, rev) { return answer || emptySummary(days) }
}
