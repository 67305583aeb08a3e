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

    // Back to the state after loading: the built-in strips, no scripted states, no delay.
    void Reset();
    // After a connection the next measurement of the built-in strips is strip 1's.
    void Connected();
    // A strip laid by the hook (count blocks); count 0 takes every strip out.
    int Lay(const float* blocks, unsigned count);
    // The built-in strips again.
    void UseBuiltIn();
    // Measures the strip that lies: VR8_OK, VR8_ERR_NO_TILES or VR8_ERR_ARGUMENT.  Of the built-in strips
    // the person lays the one the tile dialog asks for: strip 2 when the records go 7 records past where
    // the last strip 1 went (the dialog keeps both strips in one buffer, strip 1 first), else strip 1.
    // Blocks for the time set with SetDelay, outside every lock.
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
    uintptr_t m_strip1Out = 0; // where the last strip 1 of the built-in tiles was written; 0 none since
    std::vector<std::array<float, VR8_BLOCK_VALUES>> m_laid;
    std::deque<uint32_t> m_states;
    int m_delay = 0;
};

#endif // CVR8TILESTRIPS_H
