// The reference-tile strips of the simulated VR-8 and its scripted cover-check states.
#include "CVR8TileStrips.h"

#include "SpectralBlock.h"

#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

// A strip is tiles 0..6 or tiles 7..13. The number serves as the largest built-in count, as the
// first tile of strip 2 and as the distance in records between the two strips in the caller's
// buffer, so all three change together.
constexpr int TilesPerStrip = 7;

double Rise(double l, double edge, double width)
{
    // Climbs from 0 to 1 with growing wavelength and is 0.5 at the edge; one width past it, 1 / (1
    // + e^-1) gives about 0.73.
    return 1.0 / (1.0 + std::exp(-(l - edge) / width));
}

double Bump(double l, double centre, double width)
{
    const double x = (l - centre) / width;
    return std::exp(-0.5 * x * x);
}

// Smooth reflectances in the manner of ceramic reference tiles, tile order WHITE .. BLACK.
double TileReflectance(int tile, double l)
{
    // Each tile is a base level plus weighted steps and bumps. WHITE at 380 nm: the rise is 1 / (1
    // + e^2.5), about 0.076, so the result is 0.86 - 0.06 * 0.924, about 0.805. An index outside
    // 0..12 gives BLACK.
    switch (tile) {
    case 0: return 0.86 - 0.06 * (1.0 - Rise(l, 410.0, 12.0));          // WHITE
    case 1: return 0.58 - 0.03 * (1.0 - Rise(l, 420.0, 15.0));          // PALE GREY
    case 2: return 0.29 - 0.01 * (1.0 - Rise(l, 430.0, 20.0));          // MID GREY
    case 3: return 0.27 + 0.025 * Bump(l, 530.0, 60.0);                 // DIFF. GREY: a greenish near-grey
    case 4: return 0.095 + 0.004 * Rise(l, 600.0, 40.0);                // DEEP GREY
    case 5: return 0.07 + 0.62 * Rise(l, 595.0, 14.0) + 0.22 * Bump(l, 410.0, 28.0); // DEEP PINK
    case 6: return 0.045 + 0.78 * Rise(l, 605.0, 11.0);                 // RED
    case 7: return 0.05 + 0.80 * Rise(l, 572.0, 11.0);                  // ORANGE
    case 8: return 0.06 + 0.80 * Rise(l, 505.0, 12.0);                  // YELLOW
    case 9: return 0.05 + 0.38 * Bump(l, 522.0, 32.0);                  // GREEN
    case 10: return 0.06 + 0.36 * Bump(l, 528.0, 36.0);                 // DIFF. GREEN: a shade off GREEN
    case 11: return 0.05 + 0.55 * (1.0 - Rise(l, 565.0, 16.0)) * Rise(l, 405.0, 15.0); // CYAN
    case 12: return 0.04 + 0.30 * Bump(l, 445.0, 28.0) + 0.03 * Rise(l, 690.0, 15.0);  // DEEP BLUE
    default: return 0.028 + 0.004 * Rise(l, 650.0, 50.0);               // BLACK
    }
}

} // namespace

CVR8TileStrips& CVR8TileStrips::Instance()
{
    static CVR8TileStrips strips;
    return strips;
}

void CVR8TileStrips::Reset()
{
    QMutexLocker lock(&m_mutex);
    m_mode = Mode::BuiltIn;
    m_strip1Out = 0;
    m_laid.clear();
    m_states.clear();
    m_delay = 0;
}

void CVR8TileStrips::Connected()
{
    QMutexLocker lock(&m_mutex);
    // Without this, a new first measurement that happens to write 7 records past the old strip 1
    // would be taken for strip 2.
    m_strip1Out = 0;
}

int CVR8TileStrips::Lay(const float* blocks, unsigned count)
{
    // Null is accepted only with count 0, which still switches to Mode::Laid: the empty strip then
    // makes Measure report VR8_ERR_NO_TILES instead of falling back to the built-in tiles.
    if (!blocks && count)
        return -1;
    QMutexLocker lock(&m_mutex);
    m_mode = Mode::Laid;
    m_laid.assign(count, {});
    for (unsigned i = 0; i < count; ++i)
        std::copy(blocks + size_t(i) * VR8_BLOCK_VALUES, blocks + size_t(i + 1) * VR8_BLOCK_VALUES,
                  m_laid[i].begin());
    return 0;
}

void CVR8TileStrips::UseBuiltIn()
{
    QMutexLocker lock(&m_mutex);
    m_mode = Mode::BuiltIn;
    m_strip1Out = 0;
    m_laid.clear();
}

int CVR8TileStrips::Measure(float* out, int count)
{
    if (count <= 0)
        return VR8_ERR_ARGUMENT;
    int delay = 0;
    {
        QMutexLocker lock(&m_mutex);
        // Copied while locked, because the wait comes after the lock is released and SetDelay may
        // run meanwhile.
        delay = m_delay;
        if (m_mode == Mode::Laid) {
            // A laid strip may hold more blocks than asked for, in which case the first ones are
            // given; with fewer, nothing is written.
            if (m_laid.size() < size_t(count))
                return VR8_ERR_NO_TILES;
            for (int i = 0; i < count; ++i)
                std::copy(m_laid[size_t(i)].begin(), m_laid[size_t(i)].end(), out + size_t(i) * VR8_BLOCK_VALUES);
        } else {
            if (count > TilesPerStrip)
                return VR8_ERR_NO_TILES;
            const uintptr_t at = reinterpret_cast<uintptr_t>(out);
            // With strip 1 written at record 0, a call for record 7 is strip 2 and yields tiles 7
            // onwards; any other address starts a new strip 1.
            const bool strip2 = m_strip1Out != 0
                                && at == m_strip1Out + uintptr_t(TilesPerStrip) * VR8_BLOCK_VALUES * sizeof(float);
            // A strip 2 measurement leaves the mark alone, so repeating it into the same place
            // gives strip 2 again.
            if (!strip2)
                m_strip1Out = at;
            for (int i = 0; i < count; ++i)
                BuiltInBlock((strip2 ? TilesPerStrip : 0) + i, out + size_t(i) * VR8_BLOCK_VALUES);
        }
    }
    // Only a successful measurement waits; the error returns above come back at once.
    if (delay > 0)
        QThread::msleep(unsigned(delay));
    return VR8_OK;
}

void CVR8TileStrips::ScriptStates(const uint32_t* states, unsigned count)
{
    QMutexLocker lock(&m_mutex);
    m_states.clear();
    // A null list leaves the script empty, whatever the count.
    for (unsigned i = 0; states && i < count; ++i)
        m_states.push_back(states[i]);
}

void CVR8TileStrips::ApplyScriptedState(uint32_t& state)
{
    QMutexLocker lock(&m_mutex);
    if (m_states.empty())
        return;
    // Each scripted state is used once, in the order given; after the last one the caller's own
    // state stands.
    state = m_states.front();
    m_states.pop_front();
}

void CVR8TileStrips::SetDelay(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_delay = std::max(0, milliseconds);
}

void CVR8TileStrips::BuiltInBlock(int tile, float block[VR8_BLOCK_VALUES])
{
    float reflectance[SPECTRAL_BLOCK_REFLECTANCE_36];
    for (int i = 0; i < SPECTRAL_BLOCK_REFLECTANCE_36; ++i)
        reflectance[i] = float(TileReflectance(tile, 380.0 + 10.0 * i));
    // The array holds one value per 10 nm from 380 nm up; the helper builds the full block from
    // it, marked as coming from a tile.
    SpectralBlockFromReflectance36(block, reflectance, SPECTRAL_SOURCE_TILE);
}
