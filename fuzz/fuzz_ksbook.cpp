// The quantity books' texts on any text, as the estimate language reads
// them: each kind of book read and written, its tables made and its own
// estimate calculated over them.
#include "domains/kol/books.h"
#include "domains/kol/ks/booktables.h"
#include "domains/kol/ks/calculate.h"
#include "fuzzinput.h"

#include <cstddef>
#include <cstdint>

namespace {

template<typename Book>
void calculateOver(const Book &book)
{
    (void)kol::ks::calculate(book.estimate, kol::ks::tablesFor(book));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    QStringList errors;
    const kol::Book book = kol::parse(text, &errors);
    (void)kol::parse(kol::render(book), &errors);
    calculateOver(book);
    const kol::ArhBook arh = kol::parseArh(text, &errors);
    (void)kol::parseArh(kol::renderArh(arh), &errors);
    calculateOver(arh);
    const kol::WoodBook wood = kol::parseWood(text, &errors);
    (void)kol::parseWood(kol::renderWood(wood), &errors);
    calculateOver(wood);
    const kol::SteelBook steel = kol::parseSteel(text, &errors);
    (void)kol::parseSteel(kol::renderSteel(steel), &errors);
    calculateOver(steel);
    return 0;
}
