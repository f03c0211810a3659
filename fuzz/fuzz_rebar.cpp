// The rebar call-out notation on any text: read, written, read again and
// repeated over elements, with the bars, lengths and weights derived.
#include "domains/kol/rebar.h"
#include "fuzzinput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<kol::RebarItem> items;
    if (!kol::parseRebar(fuzzText(data, size), &items))
        return 0;
    for (const kol::RebarItem &item : std::as_const(items)) {
        // The parser refuses counts past its limit.
        if (item.count > kol::kRebarMaxCount || item.multiplier > kol::kRebarMaxCount)
            __builtin_trap();
        (void)item.weight();
    }
    QList<kol::RebarItem> again;
    (void)kol::parseRebar(kol::formatRebar(items), &again);
    for (const int elements : {2, 1000, 1000000000})
        (void)kol::formatRebar(kol::withElements(items, elements));
    kol::Rebar note;
    note.text = kol::formatRebar(items);
    note.elements = 7;
    (void)note.items();
    (void)note.zm7Text();
    (void)note.hasSketch();
    return 0;
}
