// The two engine switches the settings hand on at start and on change. The
// foundation does not link the engine: the application sets the engine's
// exports here before CSetting::Init (seam.setDDrawParam =
// &CLIPTURN_SetDDrawParam, seam.setVideoParam = &CLIPTURN_SetVideoParam);
// without them (tests) the calls go nowhere.
#pragma once

using EngineParamFunc = int (*)(int value);

struct EngineSettingsSeam {
    EngineParamFunc setDDrawParam = nullptr; // the engine's SetDDrawParam
    EngineParamFunc setVideoParam = nullptr; // the engine's SetVideoParam (watermark check)
};
