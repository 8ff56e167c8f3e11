/*
 * tabulo32: the header-list library and its one entry point, TABULO.
 *
 * A host program loads the library and calls TABULO with one command string, much as it
 * would start a command-line tool:
 *
 *     int code = TABULO("-tm -IMES00.LOG -OLIST.TXT");
 *
 * The command names an input file (-I), an output file (-O) and a job (-T): a header list of
 * a plain-layout log (m, the default) or of an H-layout log (h), inserting (a) or removing (d)
 * message terminator lines, a reply template (i) or scrambling a file (p). Settings given by
 * options stay in the loaded library until they are given again; files are opened and closed
 * within one call. The output is written aside and takes its name only when it is complete
 * and synced, before TABULO returns; a call that fails leaves it as it was. Messages go to the
 * standard error stream of the calling process.
 *
 * Return codes: 0 done (also when the input cannot be opened), 1 the output cannot be
 * created, is refused or cannot be written (or the input cannot be read), 2 an unknown option
 * letter, 3 an argument that does not begin with "-", 4 a type letter outside a, d, h, i, m, p.
 *
 * Type p scrambling is NOT encryption: it combines each byte with a fixed, documented
 * pseudo-random keystream (the C standard's example rand, seeded by -U, 1 by default). Anyone
 * can undo it; it only hides text from a casual look.
 *
 * The function is not safe to call from two threads at once: all state is one static set.
 */
#ifndef TABULO32_TABULO32_H
#define TABULO32_TABULO32_H

/* TABULO_CALL is the calling convention of the entry (the Windows one for functions exported
 * from libraries), TABULO_API marks it exported; on other systems the convention is the
 * platform's own and the export is by symbol visibility. */
#if defined(_WIN32)
#define TABULO_CALL __stdcall
#if defined(TABULO32_BUILDING)
#define TABULO_API __declspec(dllexport)
#else
#define TABULO_API __declspec(dllimport)
#endif
#else
#define TABULO_CALL
#define TABULO_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Runs one command string (zero-terminated, Shift-JIS bytes) and returns its code. A null
 * pointer is taken as an empty command string. */
TABULO_API int TABULO_CALL TABULO(const char* command);

#ifdef __cplusplus
}
#endif

#endif /* TABULO32_TABULO32_H */
