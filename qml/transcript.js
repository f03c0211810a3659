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
// HTML tags show as text, since an HTML tag could also load a picture.
// Fenced code and code spans stay as written.
function safeMarkdown(text) {
    const lines = String(text === undefined || text === null ? "" : text).split("\n")
    let fence = ""
    for (let n = 0; n < lines.length; ++n) {
        const m = /^ {0,3}(`{3,}|~{3,})/.exec(lines[n])
        if (m !== null) {
            if (fence === "")
                fence = m[1]
            else if (m[1].charAt(0) === fence.charAt(0) && m[1].length >= fence.length)
                fence = ""
            continue
        }
        if (fence === "" && !/^( {4}|\t)/.test(lines[n]))
            lines[n] = guardLine(lines[n])
    }
    return lines.join("\n")
}

const autolink = /^<(?:[A-Za-z][A-Za-z0-9+.-]{1,31}:[^<>\s]*|[^<>\s@]+@[^<>\s@]+)>/

function guardLine(line) {
    // Odd pieces of the split are code spans.
    const pieces = line.split(/(`+[^`]*`+)/)
    for (let p = 0; p < pieces.length; p += 2)
        pieces[p] = guardProse(pieces[p])
    return pieces.join("")
}

function guardProse(s) {
    let out = ""
    for (let i = 0; i < s.length; ++i) {
        const c = s.charAt(i)
        if (c === "!" && s.charAt(i + 1) === "[" && (i === 0 || s.charAt(i - 1) !== "\\"))
            continue
        if (c === "<" && /[A-Za-z\/!?]/.test(s.charAt(i + 1))) {
            const link = autolink.exec(s.slice(i))
            if (link !== null) {
                out += link[0]
                i += link[0].length - 1
                continue
            }
            out += "&lt;"
            continue
        }
        out += c
    }
    return out
}

