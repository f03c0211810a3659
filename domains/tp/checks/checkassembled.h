#pragma once
#include "domains/tp/checks/checkreport.h"
#include "domains/tp/assembly/assembly.h"
#include "domains/tp/checks/ruleset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class OrderStore;

// The check of the proposal as the client receives it: the DOCX assembled
// from the chapters (or the finished DOCX imported for the order) goes
// through the whole-document check with what the order knows, and its
// findings replace the rule set's findings of the rules it covers.
namespace tp {

// Assembles (or takes the imported DOCX), checks it and changes `report`:
// removes the covered rule-set issues, appends the document's findings as
// "docx" issues placed at the chapter headings they follow, sets `docx` and
// `acts`, and warns of missing quality and safety sections. The files go to
// "документи/тп/proverka". `roots` are the extra folders of included files
// and pictures. `assembled`, when given, is the assembly of the same order,
// template and roots made just before, used instead of assembling again.
void checkAssembled(const OrderStore *store, const QString &orderId,
                    const QByteArray &templateBytes, const QStringList &roots,
                    const CheckInput &input, CheckReport &report,
                    const AssembleResult *assembled = nullptr);

} // namespace tp
