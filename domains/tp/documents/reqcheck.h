#pragma once
#include "domains/tp/documents/requirements.h"

#include <QList>
#include <QString>

// The check that keeps items of another kind out of the lists of the
// requirements, and the key by which a check error is recognised again.
namespace tp {

// One message for every risk that is a ground for removing an offer, every
// attribute that is a condition on the document's form or scope, and every
// aspect that is an instruction for the procurement platform, judged by the
// item's own words and by the words before it in the tender texts. The
// messages come requirement by requirement, each before its sub-points, and
// within one: risks, attributes, aspects.
[[nodiscard]] QList<QString> proveriIziskvaniata(const Requirements &requirements,
                                                 const QList<QString> &tenderTexts);

// "code|document|message" with the message cut to 110 characters, every run
// of digits made "#" and its white space simplified, so that the key stays
// when only numbers change.
[[nodiscard]] QString greshkaKluch(const QString &code, const QString &document,
                                   const QString &message);

} // namespace tp
