/*
 * Paints a white rectangle with a shared sample picture inset by a margin. The picture is decoded
 * on first use and shared by all items, while each item keeps its own pixmap scaled to its size.
 */
#include "CVCChartGraphicsBarcode.h"

#include "CanvasResources.h"
#include "common/Paths.h"

#include <QImageReader>
#include <QPainter>

CVCChartGraphicsBarcode::CVCChartGraphicsBarcode(QPointF position, QSizeF size, QSizeF margin)
    : m_position(position)
    , m_size(size)
    , m_margin(margin)
{
}

QRectF CVCChartGraphicsBarcode::boundingRect() const
{
    // The margin counts on both sides: a width of 100 with a margin of 20 gives 140.
    return QRectF(m_position, m_size + 2 * m_margin);
}

const QImage& CVCChartGraphicsBarcode::SampleImage()
{
    // Read once: every QR item of every canvas shows the same picture.
    static const QImage sample = [] {
        InitCanvasResources();
        QImageReader reader(QStringLiteral(":/CMervik/Resource/") + GetBarcodeImageFileName(), "TIFF");
        return reader.read();
    }();
    return sample;
}

void CVCChartGraphicsBarcode::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF bounds = boundingRect();
    painter->fillRect(bounds, QBrush(Qt::white, Qt::SolidPattern));

    const int width = qRound(m_size.width());
    const int height = qRound(m_size.height());
    const QImage& sample = SampleImage();
    // Without a readable picture, or with a size that rounds to zero, the white rectangle stands
    // alone.
    if (sample.isNull() || width <= 0 || height <= 0)
        return;
    // A null pixmap has width 0, so the first paint fills it; later paints reuse it.
    if (m_scaled.width() != width || m_scaled.height() != height)
        m_scaled = QPixmap::fromImage(sample.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    painter->drawPixmap(bounds.topLeft() + QPointF(m_margin.width(), m_margin.height()), m_scaled,
                        QRectF(0, 0, width, height));
}
