/* QR payload record exchanged with the VR-8 SDK.
 *
 * 1172 bytes in the processor's byte order; text fields are bytes in the
 * local 8-bit encoding.  The layout is part of the SDK interface: do not
 * reorder or resize fields. */
#ifndef VR8_BARCODE_DATA_H
#define VR8_BARCODE_DATA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VR8_BARCODE_AREA_MAX 50
#define VR8_BARCODE_CODE_COUNT 4
#define VR8_BARCODE_CHARTID_SIZE 16
#define VR8_BARCODE_TEXT_SIZE 512

/* Layout of one patch area of a sheet. */
typedef struct tVR8_BarcodeAreaLayout
{
    int32_t RowCount;
    int32_t ColumnCount;
    int32_t PatchCount;
} tVR8_BarcodeAreaLayout;

typedef struct tVR8_BarcodeData
{
    char Instrument[4];                        /* "VR-8", not terminated */
    char Type[3];                              /* "000" own chart, "011" printer density chart */
    char Kind;                                 /* kind of printer code (type "011") */
    char ChartId[VR8_BARCODE_CHARTID_SIZE];    /* start of the chart name, zero-filled */
    int32_t SheetCount;
    int32_t SheetNumber;                       /* counted from 1 */
    int32_t PatchCount;                        /* patches of this sheet */
    int32_t AreaCount;                         /* at most 50 */
    tVR8_BarcodeAreaLayout AreaLayout[VR8_BARCODE_AREA_MAX];
    int32_t Codes[VR8_BARCODE_CODE_COUNT];
    int32_t Extra;                             /* unused */
    char Text[VR8_BARCODE_TEXT_SIZE];          /* zero-terminated when shorter */
} tVR8_BarcodeData;

#if defined(__cplusplus)
#define VR8_STATIC_ASSERT static_assert
#else
#define VR8_STATIC_ASSERT _Static_assert
#endif
VR8_STATIC_ASSERT(sizeof(tVR8_BarcodeAreaLayout) == 12, "area layout is 12 bytes");
VR8_STATIC_ASSERT(offsetof(tVR8_BarcodeData, Type) == 4, "Type at 4");
VR8_STATIC_ASSERT(offsetof(tVR8_BarcodeData, Kind) == 7, "Kind at 7");
VR8_STATIC_ASSERT(offsetof(tVR8_BarcodeData, ChartId) == 8, "ChartId at 8");
VR8_STATIC_ASSERT(offsetof(tVR8_BarcodeData, SheetCount) == 24, "SheetCount at 24");
VR8_STATIC_ASSERT(offsetof(tVR8_BarcodeData, SheetNumber) == 28, "SheetNumber at 28");
VR8_STATIC_ASSERT(offsetof(tVR8_BarcodeData, PatchCount) == 32, "PatchCount at 32");
VR8_STATIC_ASSERT(offsetof(tVR8_BarcodeData, AreaCount) == 36, "AreaCount at 36");
VR8_STATIC_ASSERT(offsetof(tVR8_BarcodeData, AreaLayout) == 40, "AreaLayout at 40");
VR8_STATIC_ASSERT(offsetof(tVR8_BarcodeData, Codes) == 640, "Codes at 640");
VR8_STATIC_ASSERT(offsetof(tVR8_BarcodeData, Extra) == 656, "Extra at 656");
VR8_STATIC_ASSERT(offsetof(tVR8_BarcodeData, Text) == 660, "Text at 660");
VR8_STATIC_ASSERT(sizeof(tVR8_BarcodeData) == 1172, "QR payload is 1172 bytes");
#undef VR8_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif
