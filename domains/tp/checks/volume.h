#pragma once
#include <QString>

// The volume rules that the proposal checks share: which issues are about
// volume, the sentence that explains the rule in variant B, and the page
// estimate of a character count.
namespace tp {

// True for the codes of volume issues ("chapter-volume-map", "topic-missing",
// "topic-volume", "tech-card", "card-depth"), compared exactly.
[[nodiscard]] bool zaObem(const QString &code);

// The explanation appended to a volume issue in variant B; it begins with a
// space.
[[nodiscard]] QString obemPoyasnenie();

// Pages of 2050 characters, a half page counting as a whole; at least 1.
[[nodiscard]] int straniciPoZnaci(int characters);

} // namespace tp
