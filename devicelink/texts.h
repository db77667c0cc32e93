// Marks a source text for translation where no Qt header is included: lupdate
// still finds it, and the plain code keeps the text itself. The Qt edges
// translate it.
#pragma once

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif
