// Marks a source text for translation where Qt is not included: lupdate still
// finds it, and the plain code hands the untranslated text on.
#pragma once

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif
