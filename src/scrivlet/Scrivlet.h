/* Scrivlet: one daily log file per process.
 *
 * Call Scriv_Init once with a file-name prefix (a path prefix is allowed), then log
 * printf-style at four levels. Lines go to "<prefix>_YYYY-MM-DD.log" and the file
 * changes when the local date does. Every call is serialised by the library, so
 * threads may log while another thread calls Scriv_Init. */
#ifndef SCRIVLET_H
#define SCRIVLET_H

#if defined(__GNUC__)
#define SCRIV_API __attribute__((visibility("default")))
#define SCRIV_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define SCRIV_API
#define SCRIV_PRINTF(fmt, args)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* 0 on success; -1 when the prefix is null or 256 bytes or longer (nothing changes),
 * or when the day's file cannot be opened (lines then go to standard error). */
SCRIV_API int Scriv_Init(const char* prefix);

/* Each writes one line and returns the file's flush result (0 or -1), or, with no
 * file open, the result of writing the line to standard error. Messages longer than
 * 1023 bytes are cut; a null format gives an empty message. */
SCRIV_API int Scriv_Debug(const char* format, ...) SCRIV_PRINTF(1, 2);
SCRIV_API int Scriv_Info(const char* format, ...) SCRIV_PRINTF(1, 2);
SCRIV_API int Scriv_Warn(const char* format, ...) SCRIV_PRINTF(1, 2);
SCRIV_API int Scriv_Error(const char* format, ...) SCRIV_PRINTF(1, 2);

/* Writes the line as Scriv_Error does, then abort(). */
SCRIV_API void Scriv_ErrorAndAbort(const char* format, ...) SCRIV_PRINTF(1, 2)
#if defined(__GNUC__)
    __attribute__((noreturn))
#endif
    ;

#ifdef __cplusplus
}
#endif

#endif /* SCRIVLET_H */
