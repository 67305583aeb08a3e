#pragma once

#include "CVCGraphicsPatch.h"

// A chart patch that, in ID display, draws its ID and marks a duplicate ID
// in yellow.  The highlight flag draws the ID in green (over a scan).
class CVCChartGraphicsPatch : public CVCGraphicsPatch
{
    Q_OBJECT

public:
    CVCChartGraphicsPatch(QPointF position, QSizeF size, const tChartDefinitionData::PatchColor& patch,
                          const QList<tSetting::Channel>& channels, int fontPointSize, bool highlight);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    int GetFontPointSize() const { return m_fontPointSize; }
    bool IsHighlight() const { return m_highlight; }
    bool IsDuplicated() const { return m_duplicated; }

public slots:
    void SetFontPointSize(int fontPointSize);
    void SetDuplicated(int areaNo, int rowNo, int columnNo, bool isDuplicated);
    void SetSelected(int areaNo, int rowNo, int columnNo);
    void ClearSelected();

protected:
    int m_fontPointSize;
    bool m_highlight;
    bool m_duplicated = false;
};
