// The patch scramble's grid: entries, the gaps between neighbours and their colour differences.
#include "ShuffleGrid.h"

#include "common/ColorConversion.h"

// Set up at program start; the colour conversions it uses need no other static data.
ColorEntry ColorEntry::whitePatch = [] {
    ColorEntry entry;
    entry.initAsWhite(true);
    return entry;
}();

void ColorEntry::getWhite(float* out)
{
    const float rgb[3] = { 255.0f, 255.0f, 255.0f };
    CalculateSRGBtoLAB(out, rgb);
}

// Sets status and colour only; the gap pointers stay as they were, unlike in initAsWhite, which
// clears them.
void ColorEntry::init(const float* value)
{
    status = StatusColor;
    for (int i = 0; i < 3; ++i)
        lab[i] = value[i];
    CalculateLABtoSRGB(srgb, lab);
}

void ColorEntry::initAsWhite(bool fixed)
{
    status = fixed ? StatusFixedWhite : StatusWhite;
    getWhite(lab);
    CalculateLABtoSRGB(srgb, lab);
    initGaps();
}

void ColorEntry::initGaps()
{
    for (ColorGap*& gap : gaps)
        gap = nullptr;
}

ColorEntry* ColorEntry::getColorEntry(IntPos pos, IntRect rect, const Array<ColorEntry*>& entries)
{
    // kUndefinedInt is INT_MIN, so it has to be caught before the subtractions below, which could
    // overflow on it.
    for (int value : { pos.x, pos.y, rect.x, rect.y, rect.width, rect.height }) {
        if (value == kUndefinedInt)
            return nullptr;
    }
    if (pos.x < rect.x || pos.x - rect.x >= rect.width || pos.y < rect.y || pos.y - rect.y >= rect.height)
        return nullptr;
    // Row-major index inside rect: for rect { 2, 1, 4, 3 } the cell (3, 2) gives 1 + 4 * 1 = 5. A
    // last row that is only partly filled ends in null through the size check.
    const unsigned long long index =
        static_cast<unsigned long long>(pos.x - rect.x) + static_cast<unsigned long long>(rect.width) * (pos.y - rect.y);
    return index < entries.size() ? entries[index] : nullptr;
}

// Two neighbours share one gap: the first cell to run takes it from the pool, and the other finds
// it on this cell's opposite side when its own call comes. With cleared gaps, one pass over a full
// 3 by 2 grid takes 3 * 3 + 2 * 4 = 17 gaps, those facing the paper included.
void ColorEntry::renewGaps(PointerPool<ColorGap>* pool, IntPos pos, IntRect rect, const Array<ColorEntry*>& entries)
{
    static const int dx[4] = { 0, 1, 0, -1 };
    static const int dy[4] = { -1, 0, 1, 0 };
    for (int direction = PositionUp; direction <= PositionLeft; ++direction) {
        const IntPos cell { pos.x + dx[direction], pos.y + dy[direction] };
        ColorEntry* found = getColorEntry(cell, rect, entries);
        ColorEntry* neighbour = found ? found : &whitePatch;
        const int opposite = (direction + 2) % 4;
        ColorGap* gap = found && found->gaps[opposite] ? found->gaps[opposite] : pool->take();
        if (!gap)
            continue;
        // first is the upper or left cell whichever side renews the gap; getNeighbor relies on
        // this order.
        const bool before = direction == PositionUp || direction == PositionLeft;
        gap->first = before ? neighbour : this;
        gap->second = before ? this : neighbour;
        gap->vertical = direction == PositionUp || direction == PositionDown ? 1 : 0;
        gap->compute();
        gaps[direction] = gap;
    }
}

void ColorEntry::recomputeDe(bool vertical, bool horizontal)
{
    // Fixed white and excluded entries keep the de they have.
    if (status > StatusWhite)
        return;
    // Stays the result when no gap in the chosen directions is smaller.
    de = 100000.0f;
    for (int direction = PositionUp; direction <= PositionLeft; ++direction) {
        const bool upDown = direction == PositionUp || direction == PositionDown;
        if ((upDown ? vertical : horizontal) && gaps[direction] && gaps[direction]->sqDe < de)
            de = gaps[direction]->sqDe;
    }
}

void ColorEntry::reenterHeap(MinBackHeap<ColorEntry*, float>* heap)
{
    // The heap is 1-based, so index 0 means the entry is in no heap. Call recomputeDe first, as
    // the key is taken from de.
    if (heapIndex != 0)
        heap->updateKey(heapIndex, de);
}

ColorEntry* ColorEntry::getNeighbor(RelativePosition direction) const
{
    const ColorGap* gap = gaps[direction];
    if (!gap)
        return &whitePatch;
    return direction == PositionUp || direction == PositionLeft ? gap->first : gap->second;
}

// Left squared, which keeps the order of distances without a root: differences of 3, 4 and 0 give
// 25 for a distance of 5.
float ColorEntry::computeSqDe(const float* lab1, const float* lab2)
{
    const float l = lab1[0] - lab2[0];
    const float a = lab1[1] - lab2[1];
    const float b = lab1[2] - lab2[2];
    return l * l + a * a + b * b;
}

float ColorEntry::computeSqDLStar(const float* lab1, const float* lab2)
{
    const float l = lab1[0] - lab2[0];
    return l * l;
}

void ColorGap::compute()
{
    const ColorEntry* a = first ? first : &ColorEntry::whitePatch;
    const ColorEntry* b = second ? second : &ColorEntry::whitePatch;
    sqDe = ColorEntry::computeSqDe(a->lab, b->lab);
}
