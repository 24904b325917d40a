// The two engine switches the settings hand on at start and on change. The
// engine library is bound by the application at start-up; until then (and in
// tests) the calls go nowhere. Both take the value and return the engine's
// result code, like the engine exports they stand for.
#pragma once

using EngineParamFunc = int (*)(int value);

struct EngineSettingsSeam {
    EngineParamFunc setDDrawParam = nullptr; // the engine's SetDDrawParam
    EngineParamFunc setVideoParam = nullptr; // the engine's SetVideoParam (watermark check)
};
