#pragma once

#include "CVCChartGraphicsView.h"

// The chart layout of a density chart: the page with its patches and the
// marks printed on density charts, three arrows pointing up along the top
// edge and a bar across the patch areas near the bottom edge.
class CVCDensityChartGraphicsView : public CVCChartGraphicsView
{
    Q_OBJECT

public:
    explicit CVCDensityChartGraphicsView(QWidget* parent);

    void SetMark(const tChartDefinitionData& page) override;
};
