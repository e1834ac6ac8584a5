/* Build configuration of the Oniguruma sources, shared by the native and the WebAssembly build.
   The copy shipped with the sources describes a 64-bit host; wasm32 has 4-byte longs, and the
   regex engine aligns its compiled code by that size. */
#ifndef LUMATRACE_ONIG_CONFIG_H
#define LUMATRACE_ONIG_CONFIG_H

#define HAVE_ALLOCA 1
#define HAVE_ALLOCA_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_MEMORY_H 1
#define HAVE_PROTOTYPES 1
#define HAVE_STDARG_PROTOTYPES 1
#define HAVE_STDINT_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRINGS_H 1
#define HAVE_STRING_H 1
#define HAVE_SYS_STAT_H 1
#define HAVE_SYS_TIMES_H 1
#define HAVE_SYS_TIME_H 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_UNISTD_H 1
#define STDC_HEADERS 1
#define TIME_WITH_SYS_TIME 1

#define PACKAGE "onig"
#define PACKAGE_NAME "onig"
#define PACKAGE_TARNAME "onig"
#define PACKAGE_VERSION "5.9.6"
#define PACKAGE_STRING "onig 5.9.6"
#define PACKAGE_BUGREPORT ""
#define PACKAGE_URL ""
#define VERSION "5.9.6"

#define SIZEOF_INT 4
#define SIZEOF_SHORT 2
#if defined(__wasm32__)
#define SIZEOF_LONG 4
#elif defined(__SIZEOF_LONG__)
#define SIZEOF_LONG __SIZEOF_LONG__
#else
#define SIZEOF_LONG 8
#endif

#endif
