// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes chosen calls of the C library fail, so that a test can see what every file
// operation does when the disk or the file system refuses a step.
//
// The library defines open, read, write, fsync, close, rename, link, unlink, ftruncate
// and their variants itself and passes each call on to the C library, unless an armed
// fault says that this call fails: then it returns -1 with the fault's errno instead
// (a failed close still closes, as Linux does). Only calls that touch a watched path
// count: a path argument containing the watched text, a relative name in a folder opened
// on such a path (openat, linkat, ...), or a descriptor opened on such a path. Link the test with
// it, or put it in LD_PRELOAD and arm it from the environment:
//   TUNEWREN_FAULT_CALL=write TUNEWREN_FAULT_NTH=3 TUNEWREN_FAULT_ERRNO=28
//   TUNEWREN_FAULT_PATH=/some/folder

#ifdef __cplusplus
extern "C" {
#endif

/// Fails every call of this family ("open", "read", "write", "fsync", "close", "rename",
/// "link", "unlink", "ftruncate").
#define FAULTINJECT_EVERY_CALL (-1)
/// As an errno for "write": the call writes half of what it is given (none of a single
/// byte) and reports that, as a nearly full disk does.
#define FAULTINJECT_SHORT_WRITE 0

/// Counts and fails only calls that touch a path containing @p pathPart; nullptr or ""
/// watches every path.
void faultinject_watch(const char *pathPart);
/// Adds a fault: the @p nth counted call of @p family (1 is the first after the last
/// reset) fails with @p error; FAULTINJECT_EVERY_CALL fails them all. Up to 4 at once.
void faultinject_arm(const char *family, int nth, int error);
/// Makes every open of a watched path whose flags hold all of @p flags fail with @p error,
/// uncounted: a file system without a feature, such as unnamed files (O_TMPFILE refused
/// with EOPNOTSUPP). 0 refuses none; faultinject_reset() too.
void faultinject_refuse_open_flags(int flags, int error);
/// Removes every fault and sets every count to 0. The watched path stays.
void faultinject_reset(void);
/// How many calls of @p family were counted since the last reset.
int faultinject_count(const char *family);
/// How many calls were made to fail since the last reset.
int faultinject_fired(void);

/// Makes the @p nth counted call of @p family wait, before it runs, until
/// faultinject_release(): a disk that stalls, for a test that must catch an operation in
/// the middle. One hold at a time; faultinject_reset() lets it go too, and no call is held
/// longer than 30 seconds.
void faultinject_hold(const char *family, int nth);
/// Lets the held call go on.
void faultinject_release(void);
/// Whether a call is waiting in the hold now.
int faultinject_holding(void);

#ifdef __cplusplus
}
#endif
