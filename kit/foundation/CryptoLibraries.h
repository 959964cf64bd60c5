#pragma once
// The crypto and TLS libraries, loaded when first needed rather than with
// the app (see CryptoOnDemand.cpp).

namespace kit::crypto {

// Loads both libraries now, if not yet loaded (any thread; the TLS set-up
// calls it on a worker so the loading runs beside Qt's own TLS start).
void loadLibraries();

} // namespace kit::crypto
