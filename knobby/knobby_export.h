/*
 * Exports the library's symbols when KNOBBY_LIBRARY is defined, and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(KNOBBY_LIBRARY)
#define KNOBBY_EXPORT Q_DECL_EXPORT
#else
#define KNOBBY_EXPORT Q_DECL_IMPORT
#endif
