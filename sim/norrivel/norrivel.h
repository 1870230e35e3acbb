/* Norrivel: fiscal connection library (test stand-in). It owns a connection to the printer and
 * carries each exchange for the caller. */
#ifndef NORRIVEL_H
#define NORRIVEL_H

#if defined(_WIN32)
#define NORRIVEL_CALL __stdcall
#define NORRIVEL_API
#else
#define NORRIVEL_CALL
#define NORRIVEL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Connects to the device (COMn, or a device path). 1: connected; 0: the device cannot be opened.
 * Environment NORRIVEL_CONNECT=N forces the answer N; only for 1 and 3 is a connection made. */
NORRIVEL_API int NORRIVEL_CALL FiscalConnection(char* device);

/* Sends request (when not null; pending input is discarded first), then reads up to *reply_len
 * bytes: until that many arrived, 100 ms passed without a byte after the first, or timeout_s
 * seconds passed with nothing. *reply_len receives the count delivered. Returns 0, -101 when
 * nothing came in time, -100 without a connection or when the write fails.
 * Environment: NORRIVEL_PROCESS=N forces the answer N (the exchange still takes place);
 * NORRIVEL_SHORT=N delivers at most N bytes; NORRIVEL_POLL_WAIT_MS=N makes a poll (a null
 * request) wait at most N ms for its first byte, as a library that gives up early does. */
NORRIVEL_API int NORRIVEL_CALL ProcessFiscalCmd(const char* request, int request_len, char* reply,
                                                int* reply_len, int timeout_s, int flag);

/* Closes the connection. Returns 0, or NORRIVEL_CLOSE=N from the environment. */
NORRIVEL_API int NORRIVEL_CALL FechaPorta(void);

#ifdef __cplusplus
}
#endif

#endif /* NORRIVEL_H */
