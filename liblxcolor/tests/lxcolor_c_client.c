/* A C caller that knows liblxcolor only through its public header passes the enumerated arguments
 * values outside their enumerations - any value a C caller can pass - and checks what each is
 * answered with.  Exit status 0 when all went well. */
#include "lxcolor.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

/* Calls the library from plain C, first with enumerators in and out of range, then with NaN and
   both infinities in otherwise ordinary inputs. Each answer goes through expect, which counts
   mismatches in this variable, and main turns the count into the exit status. */
static int failures = 0;

/* A mismatch is printed and counted but does not stop the run, so one run shows every failing row. */
static void expect(const char* row, int got, int wanted)
{
    if (got != wanted) {
        fprintf(stderr, "%s: %d, expected %d\n", row, got, wanted);
        ++failures;
    }
}

int main(void)
{
    const void* weights = NULL;
    const double* white = NULL;
    float flat[36];
    tDENSITY densities;
    int i;
    /* NaN and infinity as a C caller writes them: each refused as an argument, nothing written. */
    const float bad[3] = {NAN, INFINITY, -INFINITY};
    const char* badName[3] = {"NaN", "infinity", "negative infinity"};

    for (i = 0; i < 36; ++i) flat[i] = 0.5f;
    /* The valid call comes first: it shows that the other arguments are good, so the refusals
       after it come from the one value changed. */
    expect("GetWeightFunction D65 2 degree", GetWeightFunction(ILLUMINANT_D65, OBSERVER_2, &weights, &white), 1);
    expect("GetWeightFunction observer 2", GetWeightFunction(ILLUMINANT_D65, (tOBSERVER)2, &weights, &white), 0);
    expect("GetWeightFunction observer -1", GetWeightFunction(ILLUMINANT_D65, (tOBSERVER)-1, &weights, &white), 0);
    expect("GetWeightFunction illuminant -1", GetWeightFunction((tILLUMINANTS)-1, OBSERVER_2, &weights, &white), 0);
    expect("GetWeightFunction illuminant 1000",
           GetWeightFunction((tILLUMINANTS)1000, OBSERVER_10, &weights, &white), 0);
    expect("SpectrumToDensity status T", SpectrumToDensity(flat, 36, &densities, DENSITY_STATUS_T), 0);
    expect("SpectrumToDensity status 5", SpectrumToDensity(flat, 36, &densities, (eDENSITYSTATUS)5),
           CALCOLOR_ERR_ARGUMENT);
    expect("SpectrumToDensity status -1", SpectrumToDensity(flat, 36, &densities, (eDENSITYSTATUS)-1),
           CALCOLOR_ERR_ARGUMENT);
    for (i = 0; i < 3; ++i) {
        char row[96];
        tCOLOR from, to, before;
        const tDENSITY paper = {0.1f, 0.1f, 0.1f, 0.1f}, tint = {0.6f, 0.6f, 0.6f, 0.6f};
        tDENSITY sample = {1.2f, 0.5f, 0.3f, 0.8f}, solid = {1.5f, 1.5f, 1.5f, 1.5f};
        /* The outputs start at -1 so that a write by a refused call shows up in the checks below. */
        float area = -1.0f, hue = -1.0f, grey = -1.0f;
        int filter = -1;
        memset(&from, 0, sizeof(from));
        from.colorSpace = COLORSPACE_XYZ;
        from.illuminant = ILLUMINANT_D65;
        from.values[0] = bad[i];
        from.values[1] = 21.0f;
        from.values[2] = 18.0f;
        /* The copy gives both records the same illuminant and observer, leaving the bad value as
           the reason to refuse. */
        to = from;
        to.colorSpace = COLORSPACE_LAB;
        to.values[0] = to.values[1] = to.values[2] = 7.0f;
        /* Snapshot of the target, compared as a whole after the call, so a change to any field
           counts and not only one to the values. */
        before = to;
        snprintf(row, sizeof(row), "ConvertColor XYZ (%s, 21, 18) to L*a*b*", badName[i]);
        expect(row, ConvertColor(&from, &to), CALCOLOR_ERR_ARGUMENT);
        expect(row, memcmp(&to, &before, sizeof(to)) == 0, 1);
        /* Only green is spoiled; the other channels stay ordinary numbers, so a check that looked
           at just one of those would be caught. */
        sample.green = bad[i];
        snprintf(row, sizeof(row), "CalcDenHG green %s", badName[i]);
        expect(row, CalcDenHG(&hue, &grey, &sample, &paper), CALCOLOR_ERR_ARGUMENT);
        expect(row, hue == -1.0f && grey == -1.0f, 1);
        snprintf(row, sizeof(row), "EvaluateDenFilter green %s", badName[i]);
        expect(row, EvaluateDenFilter(&filter, &sample, &paper), CALCOLOR_ERR_ARGUMENT);
        expect(row, filter, -1);
        /* sample is still spoiled here but is not passed on; tint and paper are good, so solid
           alone is under test. */
        solid.green = bad[i];
        snprintf(row, sizeof(row), "CalcDotArea solid %s", badName[i]);
        expect(row, CalcDotArea(&area, &tint, &paper, &solid, DENFILTER_GREEN, 1.0f), CALCOLOR_ERR_ARGUMENT);
        expect(row, area == -1.0f, 1);
    }
    /* The count itself is not returned, because systems that keep only eight bits of the status
       would show 256 failures as 0. */
    return failures == 0 ? 0 : 1;
}
