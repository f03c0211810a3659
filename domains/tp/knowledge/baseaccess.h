#pragma once
#include "domains/tp/knowledge/basesuggestion.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace base {
class BaseIndex;
}

// The proposal code reads the technical-solutions index only through these
// hooks. A caller whose hook is empty gives a neutral answer, so that every
// proposal function still runs, with less help, where no base is installed.
namespace tp {

// One variant, or one numbered section of it.
struct BaseSection
{
    QString text;
    QString label; // "база: <id> „<title>“ (<file name>)"
    QString dir; // folder of the file relative to root; empty in the root
    QString root;
    QString file; // as the index stores it ("@папка/…" for the library)
    int ord = 0;
    QString source;
};

// One picture found in the texts of the base.
struct BaseImageHit
{
    QString caption;
    QString path;
    qint64 variantId = 0;
};

using BaseVariantTextHook = std::function<QString(qint64 id)>;
using BaseVariantSectionHook
    = std::function<bool(qint64 id, const QString &section, BaseSection *out, QString *error)>;
using BaseVariantFileHook = std::function<QString(qint64 id)>;
using BaseHasFileHook = std::function<bool(const QString &prefix)>;
using BaseTechnologySearchHook = std::function<QList<QString>(const QString &text)>;
using BasePartSearchHook
    = std::function<QList<QString>(const QString &query, const QString &filePattern, int limit)>;
using BaseImageSearchHook = std::function<QList<BaseImageHit>(const QString &query, int limit)>;
using BaseNormKeysHook = std::function<QSet<QString>()>;
using BaseFamilyMedianHook = std::function<int(const QString &file)>;
using BaseVariantCharsHook = std::function<int(qint64 id)>;
using BaseSuggestionsHook = std::function<QList<BaseSuggestion>(
    const QString &query, const QString &themeFile, const QList<QString> &orderKinds)>;

// Setters: an empty callable empties the hook. Installation happens on the
// GUI thread before any reader runs; the hooks are not replaced while in use.
void setBaseVariantText(BaseVariantTextHook hook);
void setBaseVariantSection(BaseVariantSectionHook hook);
void setBaseVariantFile(BaseVariantFileHook hook);
void setBaseHasFile(BaseHasFileHook hook);
void setBaseTechnologySearch(BaseTechnologySearchHook hook);
void setBasePartSearch(BasePartSearchHook hook);
void setBaseImageSearch(BaseImageSearchHook hook);
void setBaseNormKeys(BaseNormKeysHook hook);
void setBaseFamilyMedian(BaseFamilyMedianHook hook);
void setBaseVariantChars(BaseVariantCharsHook hook);
void setBaseSuggestions(BaseSuggestionsHook hook);

// Callers.
QString baseVariantText(qint64 id);
bool haveBaseVariantText();
// The whole variant (empty section) or one numbered section; `out` is
// written only on success, `error` may be null.
[[nodiscard]] bool baseVariantSection(
    qint64 id, const QString &section, BaseSection *out, QString *error);
QString baseVariantFile(qint64 id);
bool baseHasFile(const QString &prefix);
// True only when both the has-file and the variant-file hooks are set.
bool haveBaseFiles();
QList<QString> baseTechnologySearch(const QString &text);
QList<QString> basePartSearch(const QString &query, const QString &filePattern, int limit);
QList<BaseImageHit> baseImageSearch(const QString &query, int limit);
QSet<QString> baseNormKeys();
bool haveBaseNormKeys();
int baseFamilyMedian(const QString &file);
int baseVariantChars(qint64 id);
QList<BaseSuggestion> baseSuggestions(
    const QString &query, const QString &themeFile, const QList<QString> &orderKinds);
// Closes the calling pool thread's connection of the index.
void releaseBaseThread();

// The object kinds recognised in a text, as the index names them.
QList<QString> objectKindsOf(const QString &text);

// "<root>|<updated>|<records>" of the bound index; empty before binding or
// when its statistics are not valid. Recomputed when the index finishes a
// rebuild, so that caches keyed by it follow the base.
QString baseStamp();

// Binds every hook to the index (null: empties them). Called once by the
// composition root; the index outlives every reader.
void installBaseAccess(base::BaseIndex *index);
// The bound index; null before installBaseAccess.
base::BaseIndex *baseAccess();

} // namespace tp

Q_DECLARE_TYPEINFO(tp::BaseImageHit, Q_RELOCATABLE_TYPE);
