#ifndef CVR8BARCODEWRITER_H
#define CVR8BARCODEWRITER_H

#include "VR8SDK.h"

#include <QByteArray>

// The QR symbol of a chart's payload.
class CVR8BarcodeWriter
{
public:
    // The payload's text form: "VR-8:0000" + chart id, then sheet count, sheet number, patch count, area
    // count, rows/columns/patches of each area, the four codes in hexadecimal and the free text, ":" apart.
    // A printer's code (type "011") has a form of its own: "VR-8:011", the kind character, ":" and the
    // free text ("<print ID> <printer address>").
    static QByteArray TextForm(const tVR8_BarcodeData& payload);
    // The reverse of TextForm; false when the text is not such a form.
    static bool ParseTextForm(const QByteArray& text, tVR8_BarcodeData& payload);
    // Writes the symbol as an 8-bit grey image at 300 dpi; a VR8_RESULT code.
    static int Write(const char* path, const tVR8_BarcodeData& payload, int level, int pixelsPerModule);
};

#endif
