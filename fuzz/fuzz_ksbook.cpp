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

// One kind of book: read, written and read again, and its own estimate
// calculated over the tables made of it.
template<typename Parse, typename Render>
void readBook(const QString &text, Parse parse, Render render)
{
    QStringList errors;
    const auto book = parse(text, &errors);
    (void)parse(render(book), &errors);
    (void)kol::ks::calculate(book.estimate, kol::ks::tablesFor(book));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    readBook(text, [](const QString &t, QStringList *e) { return kol::parse(t, e); },
             [](const kol::Book &b) { return kol::render(b); });
    readBook(text, [](const QString &t, QStringList *e) { return kol::parseArh(t, e); },
             [](const kol::ArhBook &b) { return kol::renderArh(b); });
    readBook(text, [](const QString &t, QStringList *e) { return kol::parseWood(t, e); },
             [](const kol::WoodBook &b) { return kol::renderWood(b); });
    readBook(text, [](const QString &t, QStringList *e) { return kol::parseSteel(t, e); },
             [](const kol::SteelBook &b) { return kol::renderSteel(b); });
    return 0;
}
