#pragma once
#include "domains/lkg/plan.h"

// The fixed frame of a schedule built from the bill of quantities: stage
// headings, the preparation of the site, the activities that accompany the
// whole construction and the acceptance in one of two framings. The texts are
// binding and come out word for word; the build and the method text that
// describes the frame both read them from the one table here.
namespace lkg {

// Where a frame row stands; the build inserts the bill's rows between blocks.
enum class FrameBlock { Design, Preparation, Accompanying, Works, Closing };

// Which framing a frame row belongs to.
enum class Framing { Any, Letter, Act2 };

// How a frame row's days follow from the construction days C.
enum class FrameDays { Zero, One, D3, D4, D5, D6, Closing };

// The part a row plays in the end links of the build: the accompanying rows
// end with the last closing activity (EndsWithClosing) or with the final
// milestone (EndsWithMilestone).
enum class FrameRole { None, EndsWithClosing, EndsWithMilestone, LastClosing, FinalMilestone };

struct FrameRow
{
    FrameBlock block = FrameBlock::Preparation;
    Framing framing = Framing::Any;
    QString description {};
    RowKind kind = RowKind::Activity;
    int level = 2;
    bool framework = true;
    bool itr = false;
    bool wholeTerm = false;
    QString resources {};
    QString specialists {};
    QString basis {};
    int workers = 0;
    FrameDays days = FrameDays::Zero;
    // The predecessor's number among the block's rows that are not branches
    // (in the row's framing), 0 for none; the lag is 0.
    int link = 0;
    LinkType linkType = LinkType::FS;
    FrameRole role = FrameRole::None;
};

// Every frame row in the order the build emits them, both framings included.
[[nodiscard]] const QList<FrameRow> &frameRows();

// d(k): C × k ÷ 365 rounded half away from zero, at least 1.
[[nodiscard]] int framedDays(int constructionDays, int k);
// 2 % of C rounded half away from zero, between 1 and 5.
[[nodiscard]] int closingDays(int constructionDays);
[[nodiscard]] int frameDays(FrameDays days, int constructionDays);

// The occupation code (НКПД) of a trade name, or an empty text.
[[nodiscard]] QString nkpdFor(const QString &trade);

} // namespace lkg
