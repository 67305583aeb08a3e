#ifndef CVR8PAGE_H
#define CVR8PAGE_H

#include "CVR8PrintingModel.h"
#include "VR8SDK.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// One printed page lying in the sheet tray: the colours on it, the grey image the instrument's camera
// captures, and what the QR reader found.  A page is read once and not changed afterwards.
class CVR8Page
{
public:
    enum class Kind { Rgb, Inks };

    // Reads a page file (TIFF as the program writes it for printing, or a PNG/TIFF/JPEG scan).  Returns
    // false with a reason when the file is not an image that can be printed.
    bool Load(const QString& path, QString* reason);

    Kind ColourKind() const { return m_kind; }
    unsigned Channels() const { return m_channels; }
    unsigned Width() const { return m_width; }   // pixels at the page's own resolution
    unsigned Height() const { return m_height; }
    double Dpi() const { return m_dpi; }
    // Width and height of the page in 0.01 mm.
    int WidthUnits() const;
    int HeightUnits() const;

    // The capture: 8-bit grey at 300 dpi.
    unsigned GreyWidth() const { return m_greyWidth; }
    unsigned GreyHeight() const { return m_greyHeight; }
    const QByteArray& Grey() const { return m_grey; }

    bool BarcodeRead() const { return m_barcodeRead; }
    const tVR8_BarcodeData& Payload() const { return m_payload; }
    // The page lay upside down or on its side in the tray; it was turned for capturing.
    bool WasTurned() const { return m_turned; }
    // Nothing is printed on the page: every pixel is bare paper, and it carries no QR code.
    bool Blank() const { return m_blank; }

    // Mean colour values (RGB 0..255, tints 0..100) in a square of `side` 0.01 mm around a point given in
    // 0.01 mm; false when the square lies off the page.
    bool Sample(int x, int y, int side, float* values) const;
    // What the printing model makes of the colour at that point.
    bool Measure(int x, int y, int side, CVR8PrintingModel::tBlock& block) const;

    // Reliability bits of a recognition from the image (0: every grid clean).
    enum : unsigned {
        kUnevenPatch = 1,   // a patch is not one even colour, or a cell holds marks that are not a patch
        kIrregularGrid = 2  // patches off their places on the grid, of uneven sizes, or two in one cell
    };

    // Finds the printed patch grids without a coordinate.  `reference` numbers the areas: the chart
    // coordinate the program gave, or the QR code's grids (rows and columns without places); without one
    // the grids come in reading order.  With rows and columns (Matrix mode) the one grid of that size is
    // taken.  Returns a VR8_ePremeasurementError (0 found) and the reliability of what was found.
    unsigned FindGrids(const tVR8_ChartCoordinate* reference, int rows, int columns, tVR8_ChartCoordinate& found,
                       unsigned& reliability) const;
    // The printed pixels (1) and bare paper (0) at 300 dpi, GreyWidth x GreyHeight; the QR block counts
    // as paper.
    const std::vector<uint8_t>& Ink() const { return m_ink; }

private:
    bool LoadTiff(const QString& path, QString* reason, bool* tryOther);
    bool LoadQImage(const QString& path, QString* reason);
    // A page whose declared size, at 300 dpi, is wider or longer than a sheet: takes that size without
    // decoding the file and returns true.
    bool TakeOversize(unsigned width, unsigned height);
    void MakeGrey();
    void MakeInk();
    void ReadBarcode();
    void Turn(int quarters); // clockwise quarter turns
    void TurnQuarter(bool clockwise);
    // The ink mask with the boundaries between printed pixels of different colours as paper.
    std::vector<uint8_t> ColourBoundaries() const;
    // One even colour inside the middle half of a box given in pixels of the ink mask.
    bool EvenColour(int left, int top, int right, int bottom) const;
    double PixelsPerUnit() const { return m_dpi / 2540.0; }

    Kind m_kind = Kind::Rgb;
    unsigned m_channels = 3;
    unsigned m_width = 0, m_height = 0;
    double m_dpi = 300.0;
    std::vector<uint16_t> m_pixels; // channels per pixel; 0..65535 = 0..255 (RGB) or 0..100 % (inks)
    std::vector<CVR8PrintingModel::tSpectrum> m_extraInks;
    unsigned m_greyWidth = 0, m_greyHeight = 0;
    QByteArray m_grey;
    std::vector<uint8_t> m_ink;
    unsigned m_paperRgb[3] = {0, 0, 0}; // RGB values from these (of 65535) are paper
    bool m_barcodeRead = false;
    tVR8_BarcodeData m_payload{};
    bool m_turned = false;
    bool m_blank = false;
    bool m_oversize = false; // wider or longer than a sheet: not decoded, its capture size only
    int m_qrLeft = 0, m_qrTop = 0, m_qrRight = -1, m_qrBottom = -1; // pixels of the page, when read
};

#endif
