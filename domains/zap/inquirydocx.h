#pragma once
// The inquiry as a Word letter to the subcontractor. It is not written as
// Word XML here: its chapters are written in the proposal assembler's
// Markdown, with the pictures of its figures, and assembled into the given
// Word template.
#include "domains/tp/assembly/assembly.h"
#include "domains/zap/inquiry.h"

#include <QByteArray>
#include <QString>

class OrderStore;

namespace zap {

// The assembler's input for the inquiry: the order's cover made the
// inquiry's, its chapters in their fixed order, and a resolver of the figure
// pictures, which are drawn and written as PNG files into `pictureDir`.
// False, with the reason in `error`, at the first figure that cannot be
// drawn or written; `figureCount` then stays as it was.
[[nodiscard]] bool docxInput(const OrderStore *store, const QString &orderId, const Zapitvane &zapitvane,
                             const QByteArray &templateDocx, const QString &pictureDir,
                             tp::AssembleInput *input, QString *error, int *figureCount);

// The DOCX of the order's inquiry `name` in the template (the assembler of
// the newer template when it fits). Empty on failure, with the reason in
// `error`; no partial document is returned. The caller adds the notice on
// machine-generated content and writes the file.
[[nodiscard]] QByteArray docx(const OrderStore *store, const QString &orderId, const QString &name,
                              const QByteArray &templateDocx, QString *error, int *figureCount);

} // namespace zap
