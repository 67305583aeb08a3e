#pragma once

// Limits and tree positions that the designer's layout editors and canvas gestures share.

namespace DesignerLimits {
// Children of an area item in the layout tree.
enum AreaChild { ChildLeftTop = 0, ChildPatchCount = 1, ChildPatchSize = 2, ChildPatchGap = 3 };

// Patch size and step (origin to origin), in 0.01 mm.
constexpr int kPatchSizeMin = 600;
constexpr int kPatchSizeMax = 3000;
constexpr int kPatchGapMin = 600;
constexpr int kPatchGapMax = 3200;
}  // namespace DesignerLimits
