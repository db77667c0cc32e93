// Texts a person reads are marked where they are written, so that the
// catalogues find them, and translated where they are shown. The cores build
// without Qt (the browser page, the cores-only check), so the marker must not
// need it; with Qt it is Qt's own.
#pragma once

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif
