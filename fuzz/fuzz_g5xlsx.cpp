// The schedule reader's workbook reader on any bytes, with the rows-as-values
// reading and the schedule sheets read from what it gives.
#include "domains/tp/schedule/reader/xlsxread.h"
#include "domains/tp/schedule/reader/xlsxbook.h"
#include "domains/tp/schedule/reader/xlsxrows.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const tp::g5::XlsxKniga k = tp::g5::chetiKnigaBajtove(bytes);
    // What the reader promises: a valid active sheet, cells inside the
    // sheet bounds, no sheets after a failed open.
    if (!k.greshka.isEmpty() && !k.listove.isEmpty())
        __builtin_trap();
    if (!k.listove.isEmpty() && (k.aktiven_list < 0 || k.aktiven_list >= k.listove.size()))
        __builtin_trap();
    for (const tp::g5::XlsxList &l : k.listove) {
        if (l.posleden_red > tp::g5::kMaxRed || l.posledna_kolona > tp::g5::kMaxKolona)
            __builtin_trap();
    }
    qint64 values = 0;
    for (const tp::g5::XlsxRedoveList &sheet : tp::g5::xlsxRedoveKniga(k)) {
        for (const QList<QVariant> &row : sheet)
            values += row.size();
    }
    if (values > tp::g5::kMaxStoinostiKniga)
        __builtin_trap();
    const tp::g5::Grafik g = tp::g5::chetiXlsxKniga(k, QStringLiteral("grafik.xlsx"));
    if (!g.greshka.isEmpty() && !g.zadachi.isEmpty())
        __builtin_trap();
    return 0;
}
