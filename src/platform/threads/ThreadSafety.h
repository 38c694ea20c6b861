// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The locking rules, written where the compiler can check them: Clang's -Wthread-safety
// refuses a read of a GUARDED_BY member without its lock, a call of a REQUIRES function
// without the lock it names, and a lock taken twice or never let go. Other compilers see
// nothing, so the annotations cost nothing there.

#if defined(__clang__)
#define TW_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TW_THREAD_ANNOTATION(x)
#endif

// A type whose objects are locks (or lock-like: a device's lock, a role).
#define CAPABILITY(kind) TW_THREAD_ANNOTATION(capability(kind))
// A type whose objects hold a lock for as long as they live.
#define SCOPED_CAPABILITY TW_THREAD_ANNOTATION(scoped_lockable)
// The member is read and written only with the lock held.
#define GUARDED_BY(lock) TW_THREAD_ANNOTATION(guarded_by(lock))
// What the pointer member points to is read and written only with the lock held.
#define PT_GUARDED_BY(lock) TW_THREAD_ANNOTATION(pt_guarded_by(lock))
// The function is called with the lock(s) held, and leaves them held.
#define REQUIRES(...) TW_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// The function takes the lock(s) itself, so the caller must not hold them.
#define EXCLUDES(...) TW_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// The function returns with the lock(s) held that it did not hold on entry.
#define ACQUIRE(...) TW_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
// The function returns with the lock(s) let go that were held on entry.
#define RELEASE(...) TW_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// The function returns a reference to the lock named: the analysis takes a lock through
// it as that lock, so a part can be locked through the object that holds it.
#define RETURN_CAPABILITY(lock) TW_THREAD_ANNOTATION(lock_returned(lock))
// The caller holds the lock from here on, though the analysis did not see it taken: for
// code that a library calls with its own lock held.
#define ASSERT_CAPABILITY(...) TW_THREAD_ANNOTATION(assert_capability(__VA_ARGS__))
// The function is not checked: the locks themselves, and the few places whose safety
// rests on an order the analysis cannot see (each says which).
#define NO_THREAD_SAFETY_ANALYSIS TW_THREAD_ANNOTATION(no_thread_safety_analysis)
