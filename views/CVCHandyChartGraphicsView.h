#pragma once

#include "CVCGraphicsPatch.h"
#include "CVCSingleGraphicsView.h"

#include <QGraphicsObject>
#include <QList>

struct tVRSDK_PatchPosition;
typedef tVRSDK_PatchPosition VRSDK_PatchPosition;
class CVCHandyChartGraphicsView;
class QGraphicsRectItem;

// One patch of the handheld canvas.  Selecting it asks for a spot reading of
// this patch; after the reading the selection moves on to its next item.
class CVCHandyChartGraphicsPatch : public CVCGraphicsPatch
{
    Q_OBJECT

public:
    CVCHandyChartGraphicsPatch(QPointF position, QSizeF size, const tChartDefinitionData::PatchColor& patch,
                               const QList<tSetting::Channel>& channels);

    // A new record with the patch's area, row and column; the caller frees it.
    tVRSDK_PatchPosition* GetPatchPosition() const;
    QGraphicsItem* GetNextItem() const { return m_next; }

public slots:
    void SetNextItem(QGraphicsItem* item) { m_next = item; }
    // When this patch is one of `items`, it hands the selection to its next item.
    void SelectNextItem(QList<QGraphicsItem*> items);

signals:
    // The records live only for the emission: receivers copy what they keep.
    void SetPatchPosition(QList<VRSDK_PatchPosition*>& positions);
    void SetScanMode(bool scanMode);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    QGraphicsItem* m_next = nullptr;
};

// The black header of one column (strip) of an area, with its letter.
// Selecting it frames the column in red and asks for a strip reading of all
// its patches.
class CVCHandyChartGraphicsColumn : public QGraphicsObject
{
    Q_OBJECT

public:
    CVCHandyChartGraphicsColumn(QPointF position, QSizeF size, int indexFromRight,
                                const QList<CVCHandyChartGraphicsPatch*>& patches, int letterIndex);
    ~CVCHandyChartGraphicsColumn() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QGraphicsItem* GetNextItem() const { return m_next; }
    int GetLetterIndex() const { return m_letterIndex; }
    // The red frame around the selected strip; null while not selected.
    QGraphicsRectItem* GetFrame() const { return m_frame; }

public slots:
    void SetNextItem(QGraphicsItem* column) { m_next = column; }
    // When this column is one of `listItem`, it hands the selection to its next column.
    void SelectNextItem(QList<QGraphicsItem*> listItem);

signals:
    // The records live only for the emission: receivers copy what they keep.
    void SetPatchPosition(QList<VRSDK_PatchPosition*>& positions);
    void SetScanMode(bool scanMode);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    QRectF m_rect;
    int m_indexFromRight;
    int m_letterIndex;
    QList<CVCHandyChartGraphicsPatch*> m_patches;
    QGraphicsRectItem* m_frame = nullptr;  // a child item, made when selected and deleted when deselected
    QGraphicsItem* m_next = nullptr;
};

// The chart for a handheld instrument: the patches of each area in columns
// headed by letters (A is the rightmost column of the first area).  The user
// selects a column to scan it as a strip or a patch to read it as a spot;
// after each reading the selection moves on by itself, column by column (or
// patch by patch) in a ring.
//
// The position records sent with SetPatchPosition live only for the
// emission: receivers copy what they keep.
class CVCHandyChartGraphicsView : public CVCSingleGraphicsView
{
    Q_OBJECT

public:
    explicit CVCHandyChartGraphicsView(QWidget* parent);

    void SetPatch(const tChartDefinitionData& page, bool withImage) override;

public slots:
    // The instrument has read the selection: move on, and report when every
    // patch of the page is measured.
    void HandyMeasurementFinished();

signals:
    // Relayed from the selected item.
    void SetPatchPosition(QList<VRSDK_PatchPosition*>& positions);
    void SetScanMode(bool scanMode);
    // To every patch and column: the selected ones move on.
    void SelectNextItem(QList<QGraphicsItem*> items);
    void AllMeasurementFinished();

private:
    template <class Item>
    void ConnectSelectionItem(Item* item);
};
