.pragma library

// The number texts of the usage view: whole numbers with a no-break space
// between groups of three digits, short forms with a decimal comma, shares
// as percentages.

const nbsp = "\u00A0"

function digitsGrouped(digits) {
    let out = ""
    for (let i = 0; i < digits.length; ++i) {
        if (i > 0 && (digits.length - i) % 3 === 0)
            out += nbsp
        out += digits[i]
    }
    return out
}

// Rounded to a whole number, a half up.
function full(n) {
    const r = Math.round(Number(n) || 0)
    return (r < 0 ? "-" : "") + digitsGrouped(String(Math.abs(r)))
}

function decimals(x, places) {
    return x.toFixed(places).replace(".", ",")
}

// The unit is chosen by the value before rounding, so 999 999 reads
// "1000,0 хил."; below ten thousand the number is written whole.
function compact(n) {
    const x = Number(n) || 0
    if (x >= 1e9)
        return decimals(x / 1e9, 2) + " млрд."
    if (x >= 1e6)
        return decimals(x / 1e6, 2) + " млн."
    if (x >= 1e4)
        return decimals(x / 1e3, 1) + " хил."
    return full(x)
}

// One decimal only strictly between 0 and 0.1.
function percent(share) {
    const x = Number(share) || 0
    return decimals(x * 100, x > 0 && x < 0.1 ? 1 : 0) + " %"
}
