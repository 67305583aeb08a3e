/* A C caller that knows liblxcolor only through its public header passes the enumerated arguments
 * values outside their enumerations - any value a C caller can pass - and checks what each is
 * answered with.  Exit status 0 when all went well. */
#include "lxcolor.h"

#include <stdio.h>

static int failures = 0;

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

    for (i = 0; i < 36; ++i) flat[i] = 0.5f;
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
    return failures == 0 ? 0 : 1;
}
