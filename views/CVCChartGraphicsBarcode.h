#pragma once

#include <QGraphicsObject>
#include <QPixmap>

// The QR-code item of a chart page: a white square with the fixed QR sample
// picture inset by the margin on every side.  The QR code carrying the
// chart's data is made only for printing.
class CVCChartGraphicsBarcode : public QGraphicsObject
{
    Q_OBJECT

public:
    CVCChartGraphicsBarcode(QPointF position, QSizeF size, QSizeF margin);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The QR sample picture among the program's resources (null when it
    // cannot be read).
    static const QImage& SampleImage();

protected:
    QPointF m_position;
    QSizeF m_size;
    QSizeF m_margin;

private:
    QPixmap m_scaled;  // the sample at the picture's size, made on first paint
};
