#pragma once
#include "domains/tp/assembly/templatepackage.h"
#include "domains/tp/assembly/v5state.h"

// The pieces of the template-V5 frame (tp::assembleDocxV5).
namespace tp::v5 {

// "<w:p>…<w:br w:type="page"/>…</w:p>"
QString pageBreak();
// The contents field instruction, headings of levels 1 to 3.
QString tocInstruction();

// Style ids, section properties, page size and margins from the template.
void setUpState(V5State &state, const QString &documentXml, const QString &stylesXml);
// The cover block, ending with a page break.
void writeCover(V5State &state, const Cover &cover);
// The introduction or conclusion: display lines centred and bold, the rest
// as paragraphs with inline markup.
void freeTextParagraphs(V5State &state, const QString &text);
// The contents heading, the field and its page break; sets tocIndex.
void writeContents(V5State &state);
// The field's paragraph replaced by one paragraph per contents entry.
void prefillContents(V5State &state);

// The finished parts of the package.
QString documentXml(const V5State &state, const QString &templateDocument, AssembleResult &result);
QString settingsXml(const QString &templateSettings);
QString relationshipsXml(const V5State &state, const QString &templateRels);
QString contentTypesXml(const V5State &state, const QString &templateTypes);
QString coreXml(const Cover &cover);
QString appXml();
// The package: content types first, the template's parts in their order
// (the changed ones replaced), then the media; false when a template part
// cannot be read or the package outgrows the ZIP limits.
[[nodiscard]] bool writePackage(const V5State &state, const TemplatePackage &pkg,
                                const QHash<QString, QString> &changed, QByteArray *out);

} // namespace tp::v5
