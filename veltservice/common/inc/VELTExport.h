// What the shared library exports: the library is built with hidden symbols,
// and VELT_API marks the classes, records and functions of its public API.
// VELT_LOCAL keeps a member of an exported class inside the library.
#ifndef VELT_COMMON_EXPORT_H
#define VELT_COMMON_EXPORT_H

#define VELT_API __attribute__((visibility("default")))
#define VELT_LOCAL __attribute__((visibility("hidden")))

#endif
