// CVR8SDKController: colour calculation through the SDK: options, conditions, user illuminants, densities, spectra, colours, paper white.

#include "CVR8SDKController.h"

#include <QRecursiveMutex>

#include <algorithm>

#include "CIlluminantData.h"
#include "CModel.h"
#include "VR8SdkOptionLock.h"

// ---------------------------------------------------------------------------
// Colour calculation

FuncRetCode CVR8SDKController::SetOption(unsigned option, unsigned value)
{
    // The SDK takes both arguments by address, so the parameters' own copies are handed over. An
    // option stays set in the SDK until it is set again, and no lock is taken here: a caller that
    // calculates under the option must already hold SdkOptionLock.
    if (SdkFailed(VR8_SetOption(&option, &value), "VR8_SetOption")) {
        // m_model is null until a controller has been made; the failure is then only returned.
        if (m_model) {
            m_model->CheckError(ErrorOption, 9, false);
        }
        return ErrorOption;
    }
    return 0;
}

// Sets condition, illuminant and observer, but not the output option, which the caller sets before
// calculating. After a failure the options already set stay as they are, so nothing may be
// calculated then.
FuncRetCode CVR8SDKController::SetColorCondition(const tMeasureConditionSetting* setting,
                                                 MeasureConditionIndex condition)
{
    if (!setting) {
        return ErrorColorCondition;
    }
    // The lock must be recursive: the colour calculations hold it already when they arrive here.
    // It is released on return, so a caller that goes on to calculate needs a hold of its own
    // around both steps.
    QMutexLocker locker(&SdkOptionLock());
    unsigned illuminant = unsigned(setting->Illuminant);
    // An automatic illuminant follows the measuring condition, so one setting can give different
    // illuminants for different conditions. It is resolved before the mapping to an SDK value.
    if (IsObserverIlluminantAuto(illuminant)) {
        illuminant = unsigned(GetIlluminantAutoIndex(condition));
    }
    if (FuncFailed(SetOption(VR8_OPTION_CONDITION, unsigned(GetMeasureConditionSdkValue(condition))))
        || FuncFailed(SetOption(VR8_OPTION_ILLUMINANT, unsigned(GetObserverIlluminantSdkValue(illuminant))))
        || FuncFailed(SetOption(VR8_OPTION_OBSERVER, unsigned(GetColorViewSdkValue(unsigned(setting->Observer)))))) {
        return ErrorColorCondition;
    }
    return 0;
}

FuncRetCode CVR8SDKController::RegisterUserIlluminat(const tIlluminantData* illuminant)
{
    // The SDK takes the values on its wavelength scale: a record without a
    // step (kept in its slot all the same) has no usable spectrum.
    if (!illuminant || !IsIlluminantSpectrumUsable(*illuminant)) {
        return ErrorUserIlluminant;
    }
    // The registered illuminant is SDK-wide state like the options; the lock keeps it from
    // changing between another thread's registration and its calculation.
    QMutexLocker locker(&SdkOptionLock());
    return SdkFailed(VR8_RegisterUserIlluminant(illuminant->Spectrum), "VR8_RegisterUserIlluminant")
        ? ErrorUserIlluminant
        : 0;
}

FuncRetCode CVR8SDKController::RegisterUserIlluminantSlot(int slot)
{
    // The range test comes before the slot is used as an index into the display list. These
    // refusals are returned without a report to the model.
    if (!m_model || slot < 0 || slot >= ILLUMINANT_LIST_COUNT) {
        return ErrorUserIlluminant;
    }
    // The slot names a stored illuminant through the display list.
    const int index = m_model->GetIlluminantDataList().List[slot].Index;
    // A negative index marks a slot that names no stored illuminant.
    if (index < 0) {
        m_model->CheckError(ErrorUserIlluminant, 15, false);
        return ErrorUserIlluminant;
    }
    // The model's code is passed on unchanged, because the callers compare it with
    // CModel::ErrorIlluminantUnusable.
    return m_model->RegisterUserIlluminant(index);
}

// Registers the light of a user condition, sets condition and output, then calculates. The order
// matters, since the SDK calculates with whatever light and options are current.
FuncRetCode CVR8SDKController::CalculateDensity(float* out, unsigned outCount, const float* in, unsigned inCount,
                                                const tMeasureConditionSetting* setting,
                                                MeasureConditionIndex condition)
{
    if (!setting) {
        return ErrorDensity;
    }
    // Held from the registration to the calculation, so no other thread can change the light or an
    // option in between.
    QMutexLocker locker(&SdkOptionLock());
    FuncRetCode registered = 0;
    if (IsMeasureConditionUser(condition)) {
        registered = RegisterUserIlluminantSlot(GetMeasureConditionDataIndex(condition));
    }
    // Nothing is computed under the light registered before.
    if (registered == CModel::ErrorIlluminantUnusable) {
        return registered;
    }
    // The density status is chosen through the same output option that selects reflectance or
    // colour values elsewhere. Each calculation therefore sets the output anew and relies on
    // nothing left by the one before.
    if (FuncFailed(SetOption(VR8_OPTION_CONDITION, unsigned(GetMeasureConditionSdkValue(condition))))
        || FuncFailed(SetOption(VR8_OPTION_OUTPUT, unsigned(GetDensityStatusSdkValue(unsigned(setting->DensityStatus)))))) {
        return ErrorDensity;
    }
    // Both counts are passed by address but are this method's own copies, so a count changed by
    // the SDK does not reach the caller.
    if (SdkFailed(VR8_CalculateData(out, &outCount, in, &inCount), "VR8_CalculateData")) {
        return ErrorDensity;
    }
    // Not necessarily 0: a registration code other than ErrorIlluminantUnusable is handed back
    // here after the values were written.
    return registered;
}

FuncRetCode CVR8SDKController::CalculateSpectrum(float* out, unsigned outCount, const float* in, unsigned inCount,
                                                 const tMeasureConditionSetting* setting,
                                                 MeasureConditionIndex condition)
{
    // The spectrum depends on the measuring condition alone, so a null setting is accepted here,
    // unlike in the density and colour calculations.
    Q_UNUSED(setting);
    QMutexLocker locker(&SdkOptionLock());
    FuncRetCode registered = 0;
    if (IsMeasureConditionUser(condition)) {
        registered = RegisterUserIlluminantSlot(GetMeasureConditionDataIndex(condition));
    }
    if (registered == CModel::ErrorIlluminantUnusable) {
        return registered;
    }
    if (FuncFailed(SetOption(VR8_OPTION_CONDITION, unsigned(GetMeasureConditionSdkValue(condition))))) {
        return ErrorSpectrum;
    }
    if (FuncFailed(SetOption(VR8_OPTION_OUTPUT, VR8_OUTPUT_REFLECTANCE))) {
        return ErrorSpectrumOption;
    }
    if (SdkFailed(VR8_CalculateData(out, &outCount, in, &inCount), "VR8_CalculateData")) {
        return ErrorSpectrum;
    }
    return registered;
}

FuncRetCode CVR8SDKController::CalculateColorFromPreRad(float* out, const float* in,
                                                        const tMeasureConditionSetting* setting,
                                                        MeasureConditionIndex condition, DATA_TYPE type)
{
    if (!setting) {
        return ErrorColorCondition;
    }
    // The type is later handed to the SDK as the output option as it stands, so a value outside
    // the three would select some other output.
    if (type != DATA_TYPE_LAB && type != DATA_TYPE_LCH && type != DATA_TYPE_XYZ) {
        return ErrorColorType;
    }
    QMutexLocker locker(&SdkOptionLock());
    // The instrument knows one user illuminant at a time: the one that the
    // colours are computed under, or else the light of a user measuring
    // condition, must be the registered one.
    FuncRetCode registered = 0;
    // The colour illuminant goes before the condition's light. When both are user illuminants only
    // the first would be registered, which is why CalculateColor sends that case to
    // CalculateColorFromSpectrum.
    if (IsObserverIlluminantUser(unsigned(setting->Illuminant))) {
        registered = RegisterUserIlluminantSlot(GetObserverIlluminantDataIndex(unsigned(setting->Illuminant)));
    } else if (IsMeasureConditionUser(condition)) {
        registered = RegisterUserIlluminantSlot(GetMeasureConditionDataIndex(condition));
    }
    // Stricter than the density calculation: any failed registration ends the work before an
    // option is set.
    if (FuncFailed(registered)) {
        return registered;
    }
    return CalculateColorUnderCondition(out, in, VR8_BLOCK_VALUES, setting, condition, type, ErrorColor);
}

// Serves the case of two user illuminants with a single place in the SDK, in two passes: the
// reflectance is computed under the condition's light, then the colour illuminant replaces that
// light and the colour is computed from the reflectance.
FuncRetCode CVR8SDKController::CalculateColorFromSpectrum(float* out, const float* in,
                                                          const tMeasureConditionSetting* setting,
                                                          MeasureConditionIndex condition, DATA_TYPE type)
{
    if (!setting) {
        return ErrorColorCondition;
    }
    if (type != DATA_TYPE_LAB && type != DATA_TYPE_LCH && type != DATA_TYPE_XYZ) {
        return ErrorColorSpectrumType;
    }
    QMutexLocker locker(&SdkOptionLock());
    float reflectance[MEASURE_SPECTRUM_COUNT] = {};
    // CalculateSpectrum registers the condition's user illuminant itself.
    const FuncRetCode spectrum =
        CalculateSpectrum(reflectance, MEASURE_SPECTRUM_COUNT, in, VR8_BLOCK_VALUES, setting, condition);
    if (FuncFailed(spectrum)) {
        return spectrum;
    }
    // Must follow the reflectance pass, as it replaces the light used there. The illuminant is not
    // tested for being a user one; CalculateColor comes here only when it is.
    const FuncRetCode registered =
        RegisterUserIlluminantSlot(GetObserverIlluminantDataIndex(unsigned(setting->Illuminant)));
    if (FuncFailed(registered)) {
        return registered;
    }
    // The input is now the computed spectrum, so its length is MEASURE_SPECTRUM_COUNT and not
    // VR8_BLOCK_VALUES.
    return CalculateColorUnderCondition(out, reflectance, MEASURE_SPECTRUM_COUNT, setting, condition, type,
                                        ErrorColorSpectrum);
}

// Takes no lock itself: the caller must hold SdkOptionLock and have registered any user
// illuminant. A failed colour condition keeps its own code; the later steps return the caller's,
// so the two colour routes can be told apart.
FuncRetCode CVR8SDKController::CalculateColorUnderCondition(float* out, const float* in, unsigned inCount,
                                                            const tMeasureConditionSetting* setting,
                                                            MeasureConditionIndex condition, DATA_TYPE type,
                                                            FuncRetCode failure)
{
    const FuncRetCode conditionResult = SetColorCondition(setting, condition);
    if (FuncFailed(conditionResult)) {
        return conditionResult;
    }
    // No mapping takes place, so the DATA_TYPE values 0, 1 and 2 have to agree with the SDK's
    // output values.
    if (FuncFailed(SetOption(VR8_OPTION_OUTPUT, unsigned(type)))) {
        return failure;
    }
    // The room offered to the SDK; out must hold at least three floats.
    unsigned outCount = 3;
    if (SdkFailed(VR8_CalculateData(out, &outCount, in, &inCount), "VR8_CalculateData")) {
        return failure;
    }
    return 0;
}

// Takes the two-pass route only if both the condition's light and the colour illuminant are user
// ones. A null setting falls through to CalculateColorFromPreRad, which refuses it.
FuncRetCode CVR8SDKController::CalculateColor(float* out, const float* in, const tMeasureConditionSetting* setting,
                                              MeasureConditionIndex condition, DATA_TYPE type)
{
    if (setting && IsMeasureConditionUser(condition) && IsObserverIlluminantUser(unsigned(setting->Illuminant))) {
        return CalculateColorFromSpectrum(out, in, setting, condition, type);
    }
    return CalculateColorFromPreRad(out, in, setting, condition, type);
}

FuncRetCode CVR8SDKController::CalculateMeasureData(tMeasurementValue& value, const float* in,
                                                    const tMeasureConditionSetting* setting,
                                                    MeasureConditionIndex condition)
{
    if (!setting) {
        return ErrorDensity;
    }
    // One hold spans all the calculations, so the whole record is computed without another
    // thread's calculation in between; the calls below lock again inside it.
    QMutexLocker locker(&SdkOptionLock());
    FuncRetCode result = CalculateDensity(value.Density, 4, in, VR8_BLOCK_VALUES, setting, condition);
    if (FuncFailed(result)) {
        return result;
    }
    // Only the densities are made relative to paper; colours and spectrum stay as calculated.
    if (setting->DensityWhiteBase == 1) {
        CalculateWhiterBase(value, condition);
    }
    result = CalculateColor(value.Lab, in, setting, condition, DATA_TYPE_LAB);
    // The first failure skips the remaining steps. Fields filled before it keep their new values,
    // so a failed record can be partly written.
    if (FuncSucceeded(result)) {
        result = CalculateColor(value.LCh, in, setting, condition, DATA_TYPE_LCH);
    }
    if (FuncSucceeded(result)) {
        result = CalculateColor(value.XYZ, in, setting, condition, DATA_TYPE_XYZ);
    }
    if (FuncSucceeded(result)) {
        result = CalculateSpectrum(value.Spectrum, MEASURE_SPECTRUM_COUNT, in, VR8_BLOCK_VALUES, setting, condition);
    }
    return result;
}

void CVR8SDKController::CalculateWhiterBase(tMeasurementValue& value, MeasureConditionIndex condition) const
{
    if (int(condition) < 0 || int(condition) >= MEASURE_CONDITION_COUNT) {
        return;
    }
    // Subtracts in place, so it may run only once per record. With a paper white of 0.08, a
    // density of 1.50 becomes 1.42 and one of 0.05 becomes -0.03; nothing is clamped at zero.
    for (int i = 0; i < 4; ++i) {
        value.Density[i] -= m_paperWhiteDensity[condition][i];
    }
}

FuncRetCode CVR8SDKController::SetPaperWhiteBase(const float* in, const tMeasureConditionSetting* setting,
                                                 const QVector<MeasureConditionIndex>& conditions)
{
    // Without densities relative to paper there is nothing to prepare: this counts as success and
    // leaves the stored paper whites untouched.
    if (!setting || setting->DensityEnable != 1 || setting->DensityWhiteBase != 1) {
        return 0;
    }
    FuncRetCode result = 0;
    for (MeasureConditionIndex condition : conditions) {
        if (int(condition) < 0 || int(condition) >= MEASURE_CONDITION_COUNT) {
            continue;
        }
        float density[4] = {};
        // Calls CalculateDensity and not CalculateMeasureData, which would subtract the previous
        // paper white from the new one.
        const FuncRetCode computed = CalculateDensity(density, 4, in, VR8_BLOCK_VALUES, setting, condition);
        // The local buffer lets a failed calculation leave the condition's earlier paper white in
        // place.
        if (FuncSucceeded(computed)) {
            std::copy(density, density + 4, m_paperWhiteDensity[condition]);
        }
        // A user illuminant that cannot be used keeps only its own condition
        // from a paper white; the others have theirs.
        if (computed != CModel::ErrorIlluminantUnusable) {
            result = computed;
        }
    }
    return result;
}

// Works like CalculateSpectrum, but registers no user illuminant and has no setting.
FuncRetCode CVR8SDKController::CalculateSpectrumTileMeasurement(float* out, unsigned outCount, const float* in,
                                                                unsigned inCount, MeasureConditionIndex condition)
{
    QMutexLocker locker(&SdkOptionLock());
    if (FuncFailed(SetOption(VR8_OPTION_CONDITION, unsigned(GetMeasureConditionSdkValue(condition))))) {
        return ErrorSpectrum;
    }
    if (FuncFailed(SetOption(VR8_OPTION_OUTPUT, VR8_OUTPUT_REFLECTANCE))) {
        return ErrorSpectrumOption;
    }
    if (SdkFailed(VR8_CalculateData(out, &outCount, in, &inCount), "VR8_CalculateData")) {
        return ErrorSpectrum;
    }
    return 0;
}

FuncRetCode CVR8SDKController::CalculateMeasureSpectrumDataTileMeasurement(float* out, const float* in,
                                                                           MeasureConditionIndex condition)
{
    return CalculateSpectrumTileMeasurement(out, MEASURE_SPECTRUM_COUNT, in, VR8_BLOCK_VALUES, condition);
}

// Illuminant and observer come straight from the caller. An automatic illuminant is not resolved
// here as in SetColorCondition, so the caller has to name a definite one.
FuncRetCode CVR8SDKController::CalculateColorFromPreRadTileMeasurement(float* out, const float* in,
                                                                       MeasureConditionIndex condition,
                                                                       ColorIlluminantIndex illuminant,
                                                                       ColorViewIndex observer)
{
    QMutexLocker locker(&SdkOptionLock());
    if (FuncFailed(SetOption(VR8_OPTION_CONDITION, unsigned(GetMeasureConditionSdkValue(condition))))
        || FuncFailed(SetOption(VR8_OPTION_ILLUMINANT, unsigned(GetObserverIlluminantSdkValue(unsigned(illuminant)))))
        || FuncFailed(SetOption(VR8_OPTION_OBSERVER, unsigned(GetColorViewSdkValue(unsigned(observer)))))) {
        return ErrorColorCondition;
    }
    // The output is fixed to Lab, so out receives three values.
    if (FuncFailed(SetOption(VR8_OPTION_OUTPUT, VR8_OUTPUT_LAB))) {
        return ErrorColor;
    }
    unsigned outCount = 3;
    unsigned inCount = VR8_BLOCK_VALUES;
    if (SdkFailed(VR8_CalculateData(out, &outCount, in, &inCount), "VR8_CalculateData")) {
        return ErrorColor;
    }
    return 0;
}

FuncRetCode CVR8SDKController::CalculateColorTileMeasurement(float* out, const float* in,
                                                             MeasureConditionIndex condition,
                                                             ColorIlluminantIndex illuminant, ColorViewIndex observer)
{
    // Tile colours take the direct route for every condition, without the choice that
    // CalculateColor makes.
    return CalculateColorFromPreRadTileMeasurement(out, in, condition, illuminant, observer);
}
