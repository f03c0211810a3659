.pragma library

// The diagrams view's texts and the painting of its charts. Per-day lists
// hold day n at index n - 1; day ranges are [first, last], both included.
// Every function paints on a cleared context and keeps no state.

function listOf(v) { return Array.isArray(v) ? v : (v && typeof v.length === "number" ? Array.from(v) : []) }
function mapOf(v) { return v && typeof v === "object" && !Array.isArray(v) ? v : ({}) }
function str(v) { return v === undefined || v === null ? "" : String(v) }
function num(v) { const n = Number(v); return isFinite(n) ? n : 0 }

// A number with a decimal comma.
function comma(v) { return String(v).replace(".", ",") }

// The width of one day's bar: one pixel narrower than its slot only when
// the slot is wider than 4 pixels, never below one pixel.
function barWidth(dw) { return dw > 4 ? dw - 1 : Math.max(dw, 1) }

// ---- Texts -------------------------------------------------------------------

function subtitle(d, days) {
    const start = str(d.startDate)
    return days + " дни" + (start !== "" ? " от " + start : "") + " · "
           + (d.fromAnalyses === true ? "ресурсите — от анализите на единичните цени"
                                      : "ресурсите — от колоните на графика")
}

function notes(d) { return listOf(d.notes).map(t => ({ sev: "info", text: str(t) })) }

function tabs(compact) {
    const items = [
        { id: "lab", label: "Работна ръка", icon: "groups" },
        { id: "meh", label: "Механизация", icon: "construction" },
        { id: "mat", label: "Материали", icon: "inventory_2" },
        { id: "pay", label: "Плащания", icon: "request_quote" }
    ]
    return compact ? items.map(t => ({ id: t.id, label: t.label })) : items
}

function meanText(rAvg) { return num(rAvg) === 0 ? "0" : comma(num(rAvg)) }
function meanLabel(rAvg) { return num(rAvg) > 0 ? "R_ср = " + comma(num(rAvg)) : "" }

function machineSummary(m) {
    return "макс. " + num(m.peak) + " бр. · " + num(m.machineDays) + " машинодни"
           + (str(m.msm) !== "" ? " · " + str(m.msm) + " мсм" : "")
}

function machineTip(m) { return str(m.names) !== str(m.group) ? str(m.names) : "" }

function materialSummary(m) {
    return str(m.qty) + (str(m.unit) !== "" ? " " + str(m.unit) : "") + " · поръчка " + num(m.lead)
           + " дни · " + listOf(m.deliveries).length + " доставки"
}

function materialTip(m) {
    return str(m.supplier) + " · " + str(m.delivery) + (str(m.kss) !== "" ? " · КСС поз. " + str(m.kss) : "")
           + " · дни на доставка: " + listOf(m.deliveries).join(", ")
}

// "Месец m (дни a–b)" of month m from 1; the last month ends at the horizon.
function monthLabel(m, monthDays, days) {
    const md = num(monthDays) > 0 ? num(monthDays) : 30
    return "Месец " + m + " (дни " + ((m - 1) * md + 1) + "–" + Math.min(days, m * md) + ")"
}

function vatLabel(vat) { return "С ДДС " + (str(vat) !== "" ? str(vat) : "20") + " %" }

// ---- Painting ----------------------------------------------------------------

// The workforce chart: stacks of the trades per day over guide lines, the
// mean line and the day numbers. The scale follows rMax, not the stacks.
function paintLabour(ctx, w, height, days, labour, colors) {
    ctx.clearRect(0, 0, w, height)
    const h = height - 18
    const n = days
    const peak = Math.max(1, num(labour.rMax))
    const dw = w / n
    const sy = (h - 14) / peak

    ctx.strokeStyle = "#EDF0F5"
    ctx.lineWidth = 1
    for (let lv = 1; lv <= peak; ++lv) {
        if (peak > 12 && lv % 5 !== 0)
            continue
        const y = h - lv * sy + 0.5
        ctx.beginPath()
        ctx.moveTo(0, y)
        ctx.lineTo(w, y)
        ctx.stroke()
    }

    const specs = listOf(labour.specs)
    const bw = barWidth(dw)
    for (let i = 0; i < n; ++i) {
        let base = 0
        for (let k = 0; k < specs.length; ++k) {
            const v = num(listOf(mapOf(specs[k]).daily)[i])
            if (v === 0)
                continue
            ctx.fillStyle = colors[k % colors.length]
            ctx.fillRect(i * dw, h - (base + v) * sy, bw, v * sy)
            base += v
        }
    }

    const a = num(labour.rAvg)
    if (a > 0) {
        const y = h - a * sy
        ctx.strokeStyle = "#C00000"
        ctx.lineWidth = 1.5
        ctx.setLineDash([5, 3])
        ctx.beginPath()
        ctx.moveTo(0, y)
        ctx.lineTo(w, y)
        ctx.stroke()
        ctx.setLineDash([])
        ctx.fillStyle = "#C00000"
        ctx.font = "600 10px Onest"
        ctx.fillText(meanLabel(a), 4, y - 4)
    }

    ctx.fillStyle = "#8A94A6"
    ctx.font = "9px Onest"
    for (let day = 1; day <= n; day += 10)
        ctx.fillText(String(day), (day - 1) * dw, h + 13)
}

// The mean label's width in the font it is painted with; 0 without one.
function meanLabelWidth(ctx, label) {
    if (label === "")
        return 0
    ctx.font = "600 10px Onest"
    return ctx.measureText(label).width
}

// A machine group's strip: the rental periods tinted, then the machines of
// each day as bars on the group's own scale.
function paintMachines(ctx, w, h, days, m) {
    ctx.clearRect(0, 0, w, h)
    const dw = w / days
    ctx.fillStyle = "#FBE9DD"
    for (const p of listOf(m.periods)) {
        const pair = listOf(p)
        ctx.fillRect((num(pair[0]) - 1) * dw, 0, (num(pair[1]) - num(pair[0]) + 1) * dw, h)
    }
    const peak = Math.max(1, num(m.peak))
    const daily = listOf(m.daily)
    const bw = barWidth(dw)
    ctx.fillStyle = "#ED7D31"
    for (let i = 0; i < days; ++i) {
        const v = num(daily[i])
        if (v === 0)
            continue
        const bh = v / peak * (h - 4)
        ctx.fillRect(i * dw, h - bh, bw, bh)
    }
}

// A material's strip: the periods of use as a band, the deliveries as
// triangles pointing down over the middle of their days.
function paintMaterial(ctx, w, h, days, m) {
    ctx.clearRect(0, 0, w, h)
    const dw = w / days
    ctx.fillStyle = "#C6EFCE"
    for (const p of listOf(m.use)) {
        const pair = listOf(p)
        ctx.fillRect((num(pair[0]) - 1) * dw, 0.45 * h, (num(pair[1]) - num(pair[0]) + 1) * dw, 0.45 * h)
    }
    ctx.fillStyle = "#C00000"
    for (const dd of listOf(m.deliveries)) {
        const cx = (num(dd) - 0.5) * dw
        ctx.beginPath()
        ctx.moveTo(cx - 5, 2)
        ctx.lineTo(cx + 5, 2)
        ctx.lineTo(cx, 11)
        ctx.closePath()
        ctx.fill()
    }
}

// The payments chart: a bar per month and the running total as a red curve
// with discs, on one scale in which the total reaches 16 px below the top.
function paintPayments(ctx, w, height, months) {
    ctx.clearRect(0, 0, w, height)
    const n = months.length
    if (n === 0)
        return
    const h = height - 20
    const top = num(mapOf(months[n - 1]).cum) || 1
    const bw = w / n
    for (let m = 0; m < n; ++m) {
        const rec = mapOf(months[m])
        const v = num(rec.value) / top * (h - 16)
        ctx.fillStyle = "#4472C4"
        ctx.fillRect(m * bw + 0.2 * bw, h - v, 0.6 * bw, v)
        ctx.fillStyle = "#1C2433"
        ctx.font = "600 10px Onest"
        ctx.fillText(str(rec.text), m * bw + 0.2 * bw, h - v - 4)
        ctx.fillStyle = "#8A94A6"
        ctx.font = "10px Onest"
        ctx.fillText("М" + (m + 1), m * bw + bw / 2 - 8, h + 14)
    }
    const point = m => [m * bw + bw / 2, h - num(mapOf(months[m]).cum) / top * (h - 16)]
    ctx.strokeStyle = "#C00000"
    ctx.lineWidth = 2
    ctx.beginPath()
    for (let m = 0; m < n; ++m) {
        const p = point(m)
        if (m === 0)
            ctx.moveTo(p[0], p[1])
        else
            ctx.lineTo(p[0], p[1])
    }
    ctx.stroke()
    ctx.fillStyle = "#C00000"
    for (let m = 0; m < n; ++m) {
        const p = point(m)
        ctx.beginPath()
        ctx.arc(p[0], p[1], 3, 0, 2 * Math.PI)
        ctx.fill()
    }
}
