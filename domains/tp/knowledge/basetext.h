#pragma once
#include <QList>
#include <QString>

// A base text written for another order, adapted line by line for the
// current proposal: facts of the earlier object flagged "⟦ПРОВЕРИ⟧", picture
// paths resolved from the base root and captions cleaned ("⟦НАДПИС⟧" where a
// caption says nothing), heading numbers dropped.
namespace tp {

// `dir`: the folder of the text's file relative to `root` (empty or "." in
// the root). `names` receives the names of places, firms, persons and
// objects found; `flagged` and `images` the counts of flagged lines and of
// rewritten picture lines. `headingCaptions`: an empty caption takes the last
// heading. `imagesOnly`: only captioned picture lines are tested for facts.
QString prepareBaseText(const QString &text, const QString &dir, QList<QString> *names = nullptr,
    int *flagged = nullptr, int *images = nullptr, const QString &root = {},
    bool headingCaptions = false, bool imagesOnly = false);

} // namespace tp
