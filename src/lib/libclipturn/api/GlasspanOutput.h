// Points the engine's output table at the real output library.
#pragma once

void BindGlasspanOutput();
