#pragma once

#include "common/ChartRecords.h"
#include "common/SettingRecords.h"

#include <QColor>
#include <QGraphicsObject>
#include <QList>

class CVCGraphicsView;

// One rectangular patch of a chart page: its place in the chart (area, row,
// column), its ID, a design colour, a measured colour and a display mode:
//   0 design colour;                 1 awaiting measurement (white corner);
//   2 measured (corner in the measured colour);
//   3 ID display (subclasses fill);  4 print-like, no visible border;
//   5 red outline only, over a scanned image.
class CVCGraphicsPatch : public QGraphicsObject
{
    Q_OBJECT

public:
    enum Display {
        DisplayColor = 0,
        DisplayWaiting = 1,
        DisplayMeasured = 2,
        DisplayID = 3,
        DisplayPrint = 4,
        DisplayOutline = 5,
    };

    CVCGraphicsPatch(QPointF position, QSizeF size, const tChartDefinitionData::PatchColor& patch,
                     const QList<tSetting::Channel>& channels);
    // A position-only item: both colours invalid; it draws itself.
    CVCGraphicsPatch(QPointF position, QSizeF size, int area, int row, int column);
    ~CVCGraphicsPatch() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    int GetDisplay() const { return m_display; }
    void GetPosition(int& area, int& row, int& column) const;
    int GetID() const { return m_id; }
    QColor GetDesignColor() const { return m_designColor; }
    QColor GetMeasuredColor() const { return m_measuredColor; }

public slots:
    void SetPatchColor(ChartDefinitionData::PatchColor patchColor);
    void ClearPatchColor();
    void SetDisplay(int display);

signals:
    void SelectPatch(int area, int row, int column);
    void ClearPatch();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

    QRectF m_rect;
    int m_area;
    int m_row;
    int m_column;
    int m_id;
    QList<tSetting::Channel> m_channels;
    QColor m_designColor;
    QColor m_measuredColor;
    int m_display;

private:
    friend class CVCGraphicsView;
    // The canvas that relays this item's signals, set when it connects it.
    CVCGraphicsView* m_indexOwner = nullptr;
    // Its place in the canvas's index: the next item at the same chart
    // position, and its slot in the canvas's list of items.
    CVCGraphicsPatch* m_nextAtPlace = nullptr;
    int m_indexSlot = -1;
};
