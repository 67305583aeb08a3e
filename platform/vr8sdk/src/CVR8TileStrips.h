#ifndef CVR8TILESTRIPS_H
#define CVR8TILESTRIPS_H

// The strips of reference tiles that lie in the simulated VR-8 for JIG_TileMeasurement, and the
// scripted instrument states that a cover check reads.

#include "VR8SDK.h"

#include <QMutex>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

class CVR8TileStrips
{
public:
    static CVR8TileStrips& Instance();

    // Back to the state after loading: the built-in strips, strip 1 lying, no scripted states, no delay.
    void Reset();
    // After a connection the built-in strip 1 lies in the instrument again.
    void Connected();
    // A strip laid by the hook (count blocks); count 0 takes every strip out.
    int Lay(const float* blocks, unsigned count);
    // The built-in strips again, strip 1 lying.
    void UseBuiltIn();
    // Measures the strip that lies: VR8_OK, VR8_ERR_NO_TILES or VR8_ERR_ARGUMENT.  A measured built-in
    // strip is swapped for the other one.  Blocks for the time set with SetDelay, outside every lock.
    int Measure(float* out, int count);

    void ScriptStates(const uint32_t* states, unsigned count);
    // Replaces state with the next scripted state, if any.
    void ApplyScriptedState(uint32_t& state);
    void SetDelay(int milliseconds);

    // The built-in block of tile 0..13 (a non-fluorescent sample, source "tile").
    static void BuiltInBlock(int tile, float block[VR8_BLOCK_VALUES]);

private:
    enum class Mode { BuiltIn, Laid };
    QMutex m_mutex;
    Mode m_mode = Mode::BuiltIn;
    int m_builtInStrip = 0; // 0 strip 1 (tiles 0..6), 1 strip 2 (tiles 7..13)
    std::vector<std::array<float, VR8_BLOCK_VALUES>> m_laid;
    std::deque<uint32_t> m_states;
    int m_delay = 0;
};

#endif // CVR8TILESTRIPS_H
