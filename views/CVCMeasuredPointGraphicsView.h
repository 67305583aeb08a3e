#pragma once

#include "CVCGraphicsView.h"

// The captured image of one measured sheet at its real size with a dot on
// every measuring point.
class CVCMeasuredPointGraphicsView : public CVCGraphicsView
{
    Q_OBJECT

public:
    explicit CVCMeasuredPointGraphicsView(QWidget* parent);

    using CVCGraphicsView::SetPatch;
    // Draws a measured sheet: its scan (at the scan's resolution) and its points.
    virtual void SetMeasuredPoint(const tMeasurementData& sheet);
    // Adds one dot per measuring point, measured or not.
    virtual void SetPatch(const tMeasurementData& sheet);

    // True once a sheet has been drawn.
    bool IsMeasuredPoint() const;
};
