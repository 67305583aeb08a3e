// The "Scramble" tab: the scrambled copy of the pages (vertical neighbours made to differ clearly) and the switch between the tabs.
#include "CVCCreateChart.h"
#include "CVCCreateChartLimits.h"

#include "CModel.h"
#include "ShuffleGrid.h"
#include "common/ColorConversion.h"
#include "ui_CreateChartDialog.h"

#include <QScrollBar>
#include <QTableWidget>
#include <QTreeWidget>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {
// Looks for an order of the patches in each area in which vertical neighbours differ clearly in
// colour. The tab handler makes a fresh copy of the pages when the scramble tab is opened and runs
// ShufflePatch on it. That wraps an area's patches as Lab entries and tries up to three seeds,
// keeping the first order that is good enough. Within a try, the entry with the smallest
// difference is exchanged with a fitting partner, over and over, until none fits. Differences stay
// squared until the result is returned.
constexpr float kAcceptedDe = 18.0f;       // smallest vertical difference of an accepted area
constexpr float kAllFarApartSqDe = 2500.0f; // every vertical neighbour more than dE 50 apart
// Squared like the values it is compared with: 5 * 5 = 25. A difference of exactly 5 passes, since
// only smaller values are refused.
constexpr float kMinSqDLStar = 25.0f;       // lightness must differ by 5
constexpr float kNoNeighbourDe = 100.0f;
constexpr int kAttempts = 3;
}  // namespace

// An order is written back only when it reaches kAcceptedDe; if all three tries fall short, the
// area keeps the order it had. The fixed seeds make the result repeatable for the same patches and
// the same rand().
void CVCCreateChart::ShufflePatch()
{
    // One seed per attempt, in this order.
    static const unsigned seed[kAttempts] = { 20261217u, 7919u, 104729u };
    const QList<tSetting::Channel> channels = m_model->GetSetting().Channels;
    for (tChartData& page : CurrentList()) {
        for (tChartData::tPatchArea& area : page.PatchArea) {
            const int n = area.PatchCount;
            // The loops below read n patches with at(), so a list shorter than PatchCount must not
            // get past here.
            if (n < 1 || area.Patch.size() < n || area.Rows < 1 || area.Columns < 1)
                continue;
            for (int k = 0; k < kAttempts; ++k) {
                // Built anew for each try, because a try reorders the list and leaves the entries
                // with gaps from its own pool.
                Array<ColorEntry*> entries;
                entries.init(static_cast<unsigned long long>(n));
                PointerPool<ColorEntry> pool;
                pool.init(static_cast<unsigned long long>(n));
                for (int j = 0; j < n; ++j) {
                    ColorEntry* entry = pool.take();
                    entries[j] = entry;
                    entry->source = j;
                    entry->initGaps();
                    float rgb[3] = { 255.0f, 255.0f, 255.0f };
                    const float* color = area.Patch.at(j).Color;
                    if (m_colorSystem >= 3 && m_colorSystem <= 6) {
                        CalculateTONEtoSRGB(rgb, static_cast<unsigned>(m_colorSystem), color, channels);
                    } else if (m_colorSystem == 1) {
                        rgb[0] = color[0];
                        rgb[1] = color[1];
                        rgb[2] = color[2];
                    } else if (m_colorSystem == 2) {
                        CalculateCMYKtoSRGB(rgb, color);
                    }
                    float lab[3];
                    CalculateSRGBtoLAB(lab, rgb);
                    entry->init(lab);
                }
                const float reached =
                    ShuffleColorEntry(entries, IntSize { area.Columns, area.Rows }, static_cast<int>(seed[k]));
                if (reached >= kAcceptedDe) {
                    QVector<tPatch> scrambled;
                    scrambled.reserve(n);
                    // source is the old index of the entry that ended at place j: if
                    // entries[0]->source is 7, the old patch 7 becomes the first.
                    for (int j = 0; j < n; ++j)
                        scrambled.append(area.Patch.at(entries[j]->source));
                    // Patches beyond PatchCount took no part and keep their places.
                    for (int j = n; j < area.Patch.size(); ++j)
                        scrambled.append(area.Patch.at(j));
                    area.Patch = scrambled;
                    break;
                }
            }
        }
    }
}

// Returns the smallest vertical difference as a plain dE: a squared value of 400 gives 20, which
// ShufflePatch accepts, while 300 gives about 17.3, which it does not. The 100 returned when
// nothing needs improving counts as accepted too.
float CVCCreateChart::ShuffleColorEntry(Array<ColorEntry*>& entries, IntSize size, int seed)
{
    const int width = size.width;
    const int height = size.height;
    const unsigned long long n = entries.size();
    if (n == 0 || width < 1 || height < 1)
        return kNoNeighbourDe;

    std::srand(static_cast<unsigned>(seed));
    for (unsigned long long i = 0; i < n; ++i) {
        auto k = static_cast<unsigned long long>(std::rand() * static_cast<double>(n) / 2147483647.0);
        // With n = 10 and rand() at 2147483647 the quotient is 10, one past the last index.
        if (k >= n)
            k = n - 1;
        std::swap(entries[i], entries[k]);
    }
    for (unsigned long long i = 0; i < n; ++i)
        entries[i]->position = static_cast<int>(i);

    PointerPool<ColorGap> gaps;
    // Room for every cell edge, the outer border included: 3 columns by 2 rows need 3 * 3
    // horizontal and 4 * 2 vertical edges, 17 in all. The pool ends with this call, so the caller
    // must not follow an entry's gaps afterwards.
    gaps.init(static_cast<unsigned long long>(height + 1) * width + static_cast<unsigned long long>(width + 1) * height);
    const IntRect rect { 0, 0, width, height };
    for (int x = width - 1; x >= 0; --x) {
        for (int y = height - 1; y >= 0; --y) {
            const unsigned long long index = static_cast<unsigned long long>(x) + static_cast<unsigned long long>(width) * y;
            // The last row may be short, so cells past the final entry are skipped.
            if (index < n) {
                entries[index]->renewGaps(&gaps, IntPos { x, y }, rect, entries);
                entries[index]->recomputeDe(true, false);
            }
        }
    }

    MinBackHeap<ColorEntry*, float> heap(n);
    for (unsigned long long i = 0; i < n; ++i) {
        ColorEntry* entry = entries[i];
        if (entry->getStatus() != ColorEntry::StatusFixedWhite && entry->getStatus() != ColorEntry::StatusExcluded)
            heap.insert(entry->de, entry, &entry->heapIndex);
    }
    if (heap.size() == 0)
        return kNoNeighbourDe;

    for (;;) {
        ColorEntry* top = heap.top().value;
        if (top->de > kAllFarApartSqDe)
            return kNoNeighbourDe;
        const float threshold = heap.top().key;
        bool exchanged = false;
        for (unsigned long long i = 0; i < n; ++i) {
            ColorEntry* partner = entries[i];
            // Each of the two must do better than the present worst in the other's place. Entries
            // directly above one another fail, because top would then be compared with itself.
            if (CheckShuffleColorEntry(top, partner, true, false, threshold)
                && CheckShuffleColorEntry(partner, top, true, false, threshold)) {
                ExchangeShuffleColorEntry(entries, top, partner);
                RevisitShuffleColorEntry(top, true, false, heap);
                RevisitShuffleColorEntry(partner, true, false, heap);
                exchanged = true;
                break;
            }
        }
        if (!exchanged)
            return std::sqrt(top->de);
    }
}

// Tells whether entry could stand where at stands now, judged by the neighbours of at. The result
// of getNeighbor() is used without a null test, so it must be an entry even at the edge of the
// grid.
bool CVCCreateChart::CheckShuffleColorEntry(ColorEntry* entry, ColorEntry* at, bool vertical, bool horizontal,
                                            float threshold)
{
    auto fits = [entry, threshold](const ColorEntry* neighbour) {
        return ColorEntry::computeSqDe(entry->lab, neighbour->lab) > threshold
            && !(ColorEntry::computeSqDLStar(entry->lab, neighbour->lab) < kMinSqDLStar);
    };
    if (vertical && (!fits(at->getNeighbor(PositionUp)) || !fits(at->getNeighbor(PositionDown))))
        return false;
    if (horizontal && (!fits(at->getNeighbor(PositionRight)) || !fits(at->getNeighbor(PositionLeft))))
        return false;
    return true;
}

void CVCCreateChart::ExchangeShuffleColorEntry(Array<ColorEntry*>& entries, ColorEntry* a, ColorEntry* b)
{
    // Both writes need the old positions, so they come before the positions are swapped.
    entries[static_cast<unsigned long long>(b->position)] = a;
    entries[static_cast<unsigned long long>(a->position)] = b;
    std::swap(a->position, b->position);
    for (int d = 0; d < 4; ++d)
        std::swap(a->gaps[d], b->gaps[d]);
    // The first end of a gap is the entry above or to the left, the second the one below or to the
    // right.
    for (ColorEntry* e : { a, b }) {
        if (e->gaps[PositionUp])
            e->gaps[PositionUp]->second = e;
        if (e->gaps[PositionRight])
            e->gaps[PositionRight]->first = e;
        if (e->gaps[PositionDown])
            e->gaps[PositionDown]->first = e;
        if (e->gaps[PositionLeft])
            e->gaps[PositionLeft]->second = e;
    }
    // A separate pass, because entries side by side share a gap, which can be computed only once
    // both its ends are set.
    for (ColorEntry* e : { a, b }) {
        for (ColorGap* gap : e->gaps) {
            if (gap)
                gap->compute();
        }
    }
}

// Needed for both entries after an exchange, since the neighbours' differences change with the
// entry that moved in. Each value is recomputed before its heap place is renewed.
void CVCCreateChart::RevisitShuffleColorEntry(ColorEntry* entry, bool vertical, bool horizontal,
                                              MinBackHeap<ColorEntry*, float>& heap)
{
    for (int d = PositionUp; d <= PositionLeft; ++d) {
        ColorEntry* neighbour = entry->getNeighbor(static_cast<RelativePosition>(d));
        neighbour->recomputeDe(vertical, horizontal);
        neighbour->reenterHeap(&heap);
    }
    entry->recomputeDe(vertical, horizontal);
    entry->reenterHeap(&heap);
}

void CVCCreateChart::tabChartCanvasCurrentChanged(int index)
{
    if (index == m_currentTab || index < 0 || index > 1)
        return;
    // Set before the copy and the shuffle, because ShufflePatch works on the current list.
    m_currentTab = index;
    if (index == ListScramble) {
        m_savedTreeItem = ui->treeLayout->currentItem();
        m_savedTreeScroll = ui->treeLayout->verticalScrollBar()->value();
        m_savedTableRow = ui->tablePatch->currentRow();
        m_savedTableColumn = ui->tablePatch->currentColumn();
        m_savedTableScroll = ui->tablePatch->verticalScrollBar()->value();
        {
            DesignerWaitCursor wait(this);
            CopyChartData();
            ShufflePatch();
        }
        m_currentPage[ListScramble] = m_currentPage[ListOriginal];
        ui->pushScrambleColor->setChecked(ui->pushOriginalColor->isChecked());
        pageCountChanged();
    } else {
        m_currentPage[ListOriginal] = m_currentPage[ListScramble];
        ui->pushOriginalColor->setChecked(ui->pushScrambleColor->isChecked());
        pageCountChanged();
        if (m_savedTreeItem)
            ui->treeLayout->setCurrentItem(m_savedTreeItem);
        // Scrolling comes after the selection, since making an item current may itself scroll the
        // view.
        ui->treeLayout->verticalScrollBar()->setValue(m_savedTreeScroll);
        if (m_savedTableRow >= 0 && m_savedTableColumn >= 0)
            ui->tablePatch->setCurrentCell(m_savedTableRow, m_savedTableColumn);
        ui->tablePatch->verticalScrollBar()->setValue(m_savedTableScroll);
    }
}
