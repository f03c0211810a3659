/*
 * Plugs the domain's text recognisers and its chapter parser into the two hook structures that the
 * order code works with. Both factory functions fill a structure with callables that hold no
 * captured state, so the result can outlive the call. For a chapter, the text is parsed once and
 * its headings and the one requested section are copied into plain values.
 */
#include "domains/tp/orderhooks.h"

#include "domains/tp/knowledge/library.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/documents/modes.h"
#include "domains/tp/documents/tpkinds.h"

namespace tp {

ParamsRecognisers paramsRecognisers()
{
    ParamsRecognisers r;
    r.tpSource = [](const QString &text) {
        // The finder writes into a local that is dropped; the caller gets its return value alone.
        biblioteka::Iztochnik source = biblioteka::Shabloni;
        return biblioteka::nameriIztochnik(text, &source);
    };
    r.tpKind = [](const QString &text) { return nameriVid(text, nullptr); };
    r.tpApprovals = [](const QString &text) { return nameriOdobrenia(text, nullptr); };
    r.tpStyle = [](const QString &text) { return nameriStil(text, nullptr); };
    return r;
}

namespace {

// The chapter number of a proposal document id; 1 for the start of a base
// and for ids without a number.
int readChapterNumber(const QString &docId)
{
    const int n = tpDocNumber(docId);
    return n >= 2 ? n : 1;
}

ordertools::ProposalReading::Chapter readChapter(const QString &docId, const QString &text,
                                                 const QString &section)
{
    const Chapter chapter = parseChapter(text, readChapterNumber(docId));
    ordertools::ProposalReading::Chapter read;
    for (const OutlineEntry &e : chapter.outline) {
        // A heading without a matching section ends on its own line.
        const Section *s = chapter.section(e.number);
        read.headings.append({e.level, e.depth, e.number, e.title, e.line, s ? s->endLine : e.line});
    }
    if (section.isEmpty())
        return read;
    const Section *s = chapter.section(section);
    // An unknown section, or one without a block, still returns the headings collected above.
    if (!s || s->blockIndex < 0)
        return read;
    const QStringList lines = textLines(text);
    const qsizetype first = qMax(1, s->line);
    const qsizetype last = qMin<qsizetype>(s->endLine, lines.size());
    read.section = ordertools::ProposalReading::Section{
        s->number, s->title, s->line, s->endLine,
        last >= first ? lines.mid(first - 1, last - first + 1).join(QLatin1Char('\n')) : QString()};
    return read;
}

} // namespace

ordertools::ProposalReading proposalReading()
{
    ordertools::ProposalReading r;
    r.chapter = &readChapter;
    r.kind = [](const QString &text, bool *variantB) { return nameriVid(text, variantB); };
    r.style = [](const QString &text, bool *unified) { return nameriStil(text, unified); };
    return r;
}

} // namespace tp
