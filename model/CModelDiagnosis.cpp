// CModel: the conversions of the diagnosis tiles measured on the VR-8.

#include "CModel.h"

#include "CVR8SDKController.h"

// Passes the arguments to m_vr8 and returns its code unchanged. ErrorColorCondition is the one
// code reported through CheckError here; after another failure the caller has only the returned
// code to act on.
FuncRetCode CModel::CalculateColorFromPreRadTileMeasurement(float* lab, const float* raw,
                                                            MeasureConditionIndex condition,
                                                            ColorIlluminantIndex illuminant, ColorViewIndex observer)
{
    const FuncRetCode result = m_vr8->CalculateColorFromPreRadTileMeasurement(lab, raw, condition, illuminant,
                                                                              observer);
    if (result == CVR8SDKController::ErrorColorCondition)
        CheckError(result, 9);
    return result;
}

FuncRetCode CModel::CalculateMeasureSpectrumDataTileMeasurement(float* spectrum, const float* raw,
                                                                MeasureConditionIndex condition)
{
    const FuncRetCode result = m_vr8->CalculateMeasureSpectrumDataTileMeasurement(spectrum, raw, condition);
    // As with the colours above, one code is singled out for a message, here ErrorSpectrumOption.
    // Other failures leave this method without one.
    if (result == CVR8SDKController::ErrorSpectrumOption)
        CheckError(result, 9);
    return result;
}
