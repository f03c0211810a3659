#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/text.h"

// The proposal's form: coloured text pasted in from elsewhere, headings
// without text, and a missing table-of-contents field.
namespace tp::p5 {

void proveriFormat(Kontekst &k)
{
    int cvetni = 0;
    const Abzac *parvi = nullptr;
    for (const int i : std::as_const(k.skanirani)) {
        const Abzac &a = k.docx.abzaci.at(i);
        if (!a.cvetno || a.tekst.trimmed().isEmpty())
            continue;
        if (!parvi)
            parvi = &a;
        ++cvetni;
    }
    if (parvi)
        dobavi(k, QStringLiteral("Цвят на текста"), QString::fromUtf16(kVnimanie), parvi->mesto,
            QStringLiteral("%1 абзаца с цветен текст (поставен отвън?), напр.: %2")
                .arg(QString::number(cvetni), parvi->tekst.left(80)));

    // Narrower than the heading rules of the extraction and of the outline:
    // "heading" and a digit at the start of the style id only.
    const QRegularExpression zaglavie = izraz(QStringLiteral("(?i)heading\\d"));
    for (const int i : std::as_const(k.skanirani)) {
        const Abzac &a = k.docx.abzaci.at(i);
        if (zaglavie
                .match(a.stil, 0, QRegularExpression::NormalMatch,
                    QRegularExpression::AnchorAtOffsetMatchOption)
                .hasMatch()
            && a.tekst.trimmed().isEmpty())
            dobavi(k, QStringLiteral("Празно заглавие"), QString::fromUtf16(kVnimanie), a.mesto,
                QStringLiteral("заглавие без текст"));
    }

    if (!k.docx.imaToc)
        dobavi(k, QStringLiteral("Съдържание"), QString::fromUtf16(kVnimanie),
            QStringLiteral("документ"), QStringLiteral("няма поле „Съдържание“ (TOC)"));
}

} // namespace tp::p5
