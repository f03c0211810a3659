.pragma library

// The transcript's pure rules: where a page of blocks begins, where a reply
// ends and what it copies, the live phase line and the thinking title, and
// the Markdown guard for model texts. The views pass their data in; nothing
// here reads a singleton.

function kindOf(block) {
    return block && typeof block.k === "string" ? block.k : ""
}

function isStart(block) {
    const k = kindOf(block)
    return k === "user" || k === "head"
}

// The start of the page that ends before index end: the kPage-th message
// start counted back from end, but never more than kMaxBlocks blocks back.
function pageStart(blocks, end, kPage, kMaxBlocks) {
    let j = end
    let n = 0
    while (j > 0 && end - j < kMaxBlocks) {
        j -= 1
        if (isStart(blocks[j])) {
            n += 1
            if (n >= kPage)
                break
        }
    }
    return j
}

// Whether the text block at i is the last text of its reply. At the end of
// the list the reply is still growing while the chat's agent runs.
function replyEnds(blocks, i, busy) {
    for (let j = i + 1; j < blocks.length; ++j) {
        const k = kindOf(blocks[j])
        if (k === "text")
            return false
        if (k === "user" || k === "head")
            return true
    }
    return !busy
}

// The reply's texts from its start up to and including block i, joined by
// a blank line; empty texts are skipped.
function replyText(blocks, i) {
    let start = i
    while (start > 0 && !isStart(blocks[start - 1]))
        start -= 1
    const parts = []
    for (let j = start; j <= i && j < blocks.length; ++j) {
        const b = blocks[j]
        if (kindOf(b) !== "text")
            continue
        const t = b.text === undefined || b.text === null ? "" : String(b.text)
        if (t !== "")
            parts.push(t)
    }
    return parts.join("\n\n")
}

function phaseShown(phase, running) {
    return phase === "waiting" || phase === "tool" || phase === "retry"
        || (phase === "job" && running === true)
}

function phaseLine(phase, liveTool) {
    const tool = liveTool === undefined || liveTool === null ? "" : String(liveTool)
    if (phase === "tool")
        return "Подготвя: " + tool + "…"
    if (phase === "job")
        return tool
    if (phase === "retry")
        return "Временна грешка на модела — " + tool + "…"
    return "Свързване с модела…"
}

function thinkingTitle(live, secs) {
    if (live)
        return "Обмисля…"
    return secs > 0 ? "Обмисляне · " + secs + " сек." : "Обмисляне"
}

// Model Markdown made safe to show: no picture is ever loaded (an image
// becomes a link to its address, which opens only by the link rules) and raw
// HTML tags show as text, since a tag or its attributes could also load a
// picture; only a few formatting tags without attributes (line breaks in
// tables, sub- and superscripts) stay inside a line. Fenced code stays as
// written; code spans are guarded like the rest, as telling them apart from
// text is where a renderer and a guard could disagree.
function safeMarkdown(text) {
    const lines = String(text === undefined || text === null ? "" : text).split("\n")
    let fence = ""
    for (let n = 0; n < lines.length; ++n) {
        if (fence === "") {
            fence = fenceOpened(lines[n], n > 0 ? lines[n - 1] : "")
            if (fence === "")
                lines[n] = guardProse(lines[n])
            continue
        }
        // Any line that may close the fence closes it.
        const close = /^ {0,3}(`{3,}|~{3,})/.exec(lines[n])
        if (close !== null && close[1].charAt(0) === fence.charAt(0) && close[1].length >= fence.length)
            fence = ""
    }
    return lines.join("\n")
}

// The fence that the line surely opens, or "". Only a fence at the line's
// start counts (an indented one may belong to a list item that ends before
// it does), not one that could be a table row or a link's address.
function fenceOpened(line, before) {
    const open = /^(?:(`{3,})[^`|]*|(~{3,})[^|]*)$/.exec(line)
    if (open === null || /\]:\s*$/.test(before))
        return ""
    return open[1] || open[2]
}

const autolink = /^<(?:[A-Za-z][A-Za-z0-9+.-]{1,31}:[^<>\s]*|[^<>\s@]+@[^<>\s@]+)>/
const plainTag = /^<\/?(?:br|b|i|u|s|em|strong|sub|sup|code)\s*\/?>/i

function guardProse(s) {
    let out = ""
    for (let i = 0; i < s.length; ++i) {
        const c = s.charAt(i)
        // Also after a backslash: an escaped backslash would leave the image.
        if (c === "!" && s.charAt(i + 1) === "[")
            continue
        if (c === "<" && /[A-Za-z\/!?]/.test(s.charAt(i + 1))) {
            // A formatting tag opening a line could start an HTML block.
            const kept = autolink.exec(s.slice(i))
                         || (s.slice(0, i).trim() !== "" ? plainTag.exec(s.slice(i)) : null)
            if (kept !== null) {
                out += kept[0]
                i += kept[0].length - 1
                continue
            }
            out += "&lt;"
            continue
        }
        out += c
    }
    return out
}

