// The exported hooks of the simulated VR-8 (VR8SDKSimulator.h).
#include "VR8SDKSimulator.h"

#include "CVR8BarcodeWriter.h"
#include "CVR8Instrument.h"
#include "CVR8PrintingModel.h"
#include "CVR8TileStrips.h"
#include "CVR8Tray.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {
// Gives the hooks below one shared way to reach the instrument singleton, so they all act on the
// same state. The built-in tile, state script and tile timing hooks go to CVR8TileStrips instead,
// and the sheet setters touch only the sheet they are given.
CVR8Instrument& Sim()
{
    return CVR8Instrument::Instance();
}
} // namespace

extern "C" {

void VR8Sim_Reset(void)
{
    Sim().Reset();
}

void VR8Sim_SetDevices(const tVR8_DeviceData* devices, unsigned int count)
{
    // A null list is passed on with a count of 0, whatever count the caller gave, so no entry is
    // read through the null pointer.
    Sim().SetDevices(devices, devices ? count : 0);
}

void VR8Sim_Unplug(void)
{
    Sim().Unplug();
}

void VR8Sim_SetCalibrationDue(int due)
{
    // The C interface carries flags as int; any non-zero value, negative ones included, counts as
    // true.
    Sim().SetCalibrationDue(due != 0);
}

void VR8Sim_SetContinueAfterError(int on)
{
    Sim().SetContinueAfterError(on != 0);
}

int VR8Sim_SetStatusWord(unsigned int offset, uint32_t value)
{
    return Sim().SetStatusWord(offset, value);
}

void VR8Sim_ClearStatusWords(void)
{
    Sim().ClearStatusWords();
}

void VR8Sim_SetCoverOpen(int open)
{
    Sim().SetCoverOpen(open != 0);
}

int VR8Sim_SetTileStrip(const float* blocks, unsigned int count)
{
    return Sim().SetTileStrip(blocks, count);
}

void VR8Sim_UseBuiltInTiles(void)
{
    CVR8TileStrips::Instance().UseBuiltIn();
}

int VR8Sim_BuiltInTileBlock(unsigned int tile, float block[VR8_BLOCK_VALUES])
{
    // Tiles are numbered 0 to 13. The check comes before the cast to int, so a huge unsigned
    // number cannot turn into a negative index.
    if (!block || tile > 13)
        return -1;
    CVR8TileStrips::BuiltInBlock(int(tile), block);
    return 0;
}

void VR8Sim_ScriptStates(const uint32_t* states, unsigned int count)
{
    CVR8TileStrips::Instance().ScriptStates(states, count);
}

void VR8Sim_SetTileMeasurementTime(unsigned int milliseconds)
{
    // Capped at 600000 ms, ten minutes, while still unsigned: 4000000000 becomes 600000 rather
    // than a negative int.
    CVR8TileStrips::Instance().SetDelay(int(std::min(milliseconds, 600000u)));
}

VR8Sim_Sheet* VR8Sim_SheetCreate(void)
{
    // The caller owns the sheet and must hand it back to VR8Sim_SheetFree, which uses the matching
    // delete. Freeing a null sheet does nothing.
    return new VR8Sim_Sheet;
}

void VR8Sim_SheetFree(VR8Sim_Sheet* sheet)
{
    delete sheet;
}

void VR8Sim_SheetSetJob(VR8Sim_Sheet* sheet, unsigned int jobId)
{
    if (sheet)
        sheet->JobId = jobId;
}

void VR8Sim_SheetSetBarcode(VR8Sim_Sheet* sheet, VR8_eBarcodeResult result, const tVR8_BarcodeData* payload)
{
    if (!sheet)
        return;
    sheet->BarcodeResult = result;
    // The payload is copied, so the caller's record may go away afterwards. Null stores an
    // all-zero payload, replacing one set earlier; the result is stored either way and is not
    // checked against the payload.
    sheet->Payload = payload ? *payload : tVR8_BarcodeData{};
}

int VR8Sim_SheetSetImage(VR8Sim_Sheet* sheet, const tVR8_Image* image)
{
    // Takes 8-bit images only, one byte per pixel. Every check runs before the sheet is changed,
    // so a refused image leaves the previous one in place.
    if (!sheet || !image || image->BitPerPixel != 8 || !image->pData || image->Width == 0 || image->Height == 0)
        return -1;
    // Widened before multiplying: 100000 x 100000 would not fit in 32 bits. The limit applies to
    // the area, not to each side, so a narrow image may be longer than the usual maximum height.
    const qint64 bytes = qint64(image->Width) * image->Height;
    if (bytes > qint64(VR8_IMAGE_MAX_WIDTH) * (VR8_IMAGE_MAX_HEIGHT + 1000))
        return -1;
    sheet->HasImage = true;
    sheet->ImageWidth = image->Width;
    sheet->ImageHeight = image->Height;
    // Makes a deep copy of Width x Height bytes. Rows must therefore follow each other without
    // padding.
    sheet->Pixels = QByteArray(reinterpret_cast<const char*>(image->pData), int(bytes));
    return 0;
}

int VR8Sim_SheetSetLayout(VR8Sim_Sheet* sheet, const tVR8_ChartCoordinate* layout,
                          const tVR8_PatchMeasurePoint* points, unsigned int count)
{
    // Points may be null only when count is 0, which stores a layout with an empty point list.
    if (!sheet || !layout || (count && !points))
        return -1;
    sheet->HasLayout = true;
    sheet->Layout = *layout;
    // The copied layout would otherwise still carry the caller's image pointer, which may not
    // outlive this call.
    sheet->Layout.Image = tVR8_Image{};
    sheet->Points.assign(points, points + count);
    return 0;
}

void VR8Sim_SheetSetReliability(VR8Sim_Sheet* sheet, const unsigned int* reliability, unsigned int count)
{
    if (!sheet)
        return;
    // Null gives an empty range whatever the count, so it clears the list.
    sheet->Reliability.assign(reliability, reliability ? reliability + count : reliability);
}

void VR8Sim_SheetSetPremeasurementError(VR8Sim_Sheet* sheet, unsigned int error)
{
    if (sheet)
        sheet->PremeasurementError = error;
}

int VR8Sim_SheetSetBlocks(VR8Sim_Sheet* sheet, const float* blocks, unsigned int count)
{
    if (!sheet || (count && !blocks))
        return -1;
    // Replaces the earlier blocks instead of adding to them; a count of 0 leaves the sheet with
    // none.
    sheet->Blocks.clear();
    for (unsigned i = 0; i < count; ++i) {
        tVR8Block b{};
        // Block i starts at value i * VR8_BLOCK_VALUES, so the input must hold count times that
        // many floats in a row. The index is widened first to keep the product from wrapping at 32
        // bits where size_t is wider.
        std::copy(blocks + size_t(i) * VR8_BLOCK_VALUES, blocks + size_t(i + 1) * VR8_BLOCK_VALUES, b.begin());
        sheet->Blocks.push_back(b);
    }
    return 0;
}

void VR8Sim_SheetSetPatchesPerEvent(VR8Sim_Sheet* sheet, unsigned int patches)
{
    if (sheet)
        sheet->PatchesPerEvent = std::max(1u, patches);
}

int VR8Sim_FeedSheet(const VR8Sim_Sheet* sheet)
{
    if (!sheet)
        return -1;
    return Sim().FeedSheet(*sheet);
}

unsigned int VR8Sim_FeederCount(void)
{
    return Sim().FeederCount();
}

int VR8Sim_FailCall(const char* function, int result, int times)
{
    return Sim().FailCall(function, result, times);
}

void VR8Sim_ClearFailures(void)
{
    Sim().ClearFailures();
}

void VR8Sim_RaiseEvent(unsigned int event, unsigned int jobId, unsigned int sheet, unsigned int count)
{
    Sim().RaiseEvent(event, jobId, sheet, count);
}

unsigned int VR8Sim_PendingEvents(void)
{
    return Sim().PendingEvents();
}

unsigned int VR8Sim_CallCount(const char* function)
{
    return Sim().CallCount(function);
}

unsigned int VR8Sim_CallLogSize(void)
{
    return Sim().CallLogSize();
}

const char* VR8Sim_CallLogAt(unsigned int index)
{
    return Sim().CallLogAt(index);
}

void VR8Sim_ClearCallLog(void)
{
    Sim().ClearCallLog();
}

int VR8Sim_GetJob(unsigned int jobId, char name[16], unsigned int* sheets)
{
    return Sim().GetJob(jobId, name, sheets);
}

unsigned int VR8Sim_JobCount(void)
{
    return Sim().JobCount();
}

void VR8Sim_SetNextJobId(unsigned int jobId)
{
    Sim().SetNextJobId(jobId);
}

int VR8Sim_GetClientName(char* buffer, unsigned int size)
{
    return Sim().GetClientName(buffer, size);
}

unsigned int VR8Sim_LastAreaCode(void)
{
    return Sim().LastAreaCode();
}

int VR8Sim_LastRecognitionMode(void)
{
    return Sim().LastRecognitionMode();
}

int VR8Sim_TrayFolder(char* buffer, unsigned int size)
{
    const QByteArray path = QFile::encodeName(CVR8Tray::Folder());
    // The extra 1 is room for the terminating zero: a 10-byte path needs a buffer of 11. A buffer
    // too small is left untouched, with no shortened path written.
    if (!buffer || unsigned(path.size()) + 1 > size)
        return -1;
    std::memcpy(buffer, path.constData(), size_t(path.size()) + 1);
    // The length in bytes of the encoded name, without the terminating zero.
    return path.size();
}

int VR8Sim_PrintedBlock(const float* values, unsigned int channels, const float* inkLabs,
                        float block[VR8_BLOCK_VALUES])
{
    // Accepts 0 channels (bare paper), 3 (RGB) or 4 to 8 (inks); 1 and 2 are refused. Values may
    // be null only for paper, which reads none.
    if (!block || (channels != 0 && channels != 3 && (channels < 4 || channels > 8)) || (channels && !values))
        return -1;
    CVR8PrintingModel::tBlock printed{};
    if (channels == 0) {
        printed = CVR8PrintingModel::Paper();
    } else if (channels == 3) {
        printed = CVR8PrintingModel::PrintRgb(values);
    } else {
        std::vector<CVR8PrintingModel::tSpectrum> extra;
        // The first four channels need no entry here; each one after them gets a density made from
        // its Lab triple. With 6 channels, k = 4 reads inkLabs[0..2] and k = 5 reads
        // inkLabs[3..5]. Without inkLabs every extra ink is a neutral grey of L 50.
        for (unsigned k = 4; k < channels; ++k) {
            const float grey[3] = {50.0f, 0.0f, 0.0f};
            extra.push_back(CVR8PrintingModel::SpotInkDensity(inkLabs ? inkLabs + 3 * (k - 4) : grey));
        }
        printed = CVR8PrintingModel::PrintInks(values, channels, extra);
    }
    std::copy(printed.begin(), printed.end(), block);
    return 0;
}

int VR8Sim_ParseBarcodeText(const char* text, tVR8_BarcodeData* payload)
{
    if (!text || !payload)
        return -1;
    // Turns the parser's true or false into the 0 or -1 that the other hooks return.
    return CVR8BarcodeWriter::ParseTextForm(QByteArray(text), *payload) ? 0 : -1;
}

} // extern "C"
